// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace commandline {

namespace {

Request refuse(const QString &reason)
{
    const QString name = QLatin1String(programName);
    return {Action::Refuse, QString(),
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, reason)};
}

} // namespace

Request parse(const QStringList &arguments, const QString &workingDirectory)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("commandline", "An editor for writing HTML pages by hand."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("commandline", "The file to open, as File > Open would."),
        QStringLiteral("[FILE]"));

    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // --help-all comes with the help option; the toolkit's options it would add are the
    // same for every program and documented with it.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))
        return {Action::PrintHelp, QString(), parser.helpText()};
    if (parser.isSet(version))
        return {Action::PrintVersion, QString(),
                QStringLiteral("%1 %2\n").arg(QLatin1String(programName),
                                              QLatin1String(programVersion))};

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(
            QCoreApplication::translate("commandline", "Only one file can be opened at a time."));
    Request start;
    if (!files.isEmpty() && !files.first().isEmpty())
        start.file = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(files.first()));
    return start;
}

} // namespace commandline
