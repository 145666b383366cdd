// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <iterator>

namespace commandline {

namespace {

// The program's own options, in the order --help lists them.
constexpr Option options[] = {
    {'h', "help", nullptr, QT_TRANSLATE_NOOP("commandline", "show this help and end"),
     Action::PrintHelp},
    {'\0', "help-all", nullptr,
     QT_TRANSLATE_NOOP("commandline", "show this help and the toolkit's options, and end"),
     Action::PrintHelpAll},
    {'v', "version", nullptr,
     QT_TRANSLATE_NOOP("commandline", "show the version and the licence, and end"),
     Action::PrintVersion},
    {'\0', "recover", nullptr,
     QT_TRANSLATE_NOOP("commandline",
                       "list kept unsaved texts, newest first; --recover N opens one"),
     Action::Recover},
};

// The options that QApplication reads itself. They are set aside before the program's own
// options are parsed and handed to QApplication alone, so that an option the program does not
// know is refused without opening a display, and nothing after "--" reaches the toolkit.
struct ToolkitOption {
    const char *name;      // also accepted with two leading dashes, as the toolkit does
    const char *valueName; // nullptr: no value; otherwise the value is the next argument
    bool valueAfterEquals; // the value may also follow "=" in the same argument
    const char *description;
};

constexpr ToolkitOption toolkitOptions[] = {
    {"platform", "NAME[:OPTIONS]", false, "the window system plug-in (xcb, wayland, offscreen)"},
    {"platformpluginpath", "PATH", false, "a folder to look for window system plug-ins in"},
    {"platformtheme", "NAME", false, "the platform theme plug-in"},
    {"plugin", "NAME", false, "load an input plug-in"},
    {"display", "DISPLAY", false, "the X display to use instead of $DISPLAY"},
    {"qwindowgeometry", "GEOMETRY", false, "the main window's place and size (WxH+X+Y)"},
    {"geometry", "GEOMETRY", false, "the same as -qwindowgeometry on X"},
    {"qwindowtitle", "TITLE", false, "the title of the first window"},
    {"title", "TITLE", false, "the same as -qwindowtitle on X"},
    {"qwindowicon", "ICON", false, "the icon of the first window"},
    {"icon", "ICON", false, "the same as -qwindowicon on X"},
    {"name", "NAME", false, "the application name the X resources use"},
    {"session", "ID", false, "the session to restore, as the session manager passes it"},
    {"style", "STYLE", true, "the widget style (Fusion, Windows)"},
    {"stylesheet", "FILE", true, "a style sheet for the widgets"},
    {"reverse", nullptr, false, "lay the windows out from right to left"},
    {"widgetcount", nullptr, false, "report the widgets left at the end"},
    {"nograb", nullptr, false, "never grab the pointer or the keyboard"},
    {"dograb", nullptr, false, "grab also when running under a debugger"},
    {"visual", "ID", false, "the X visual to draw the windows with"},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("commandline", text);
}

Request refuse(const QString &reason)
{
    const QString name = QLatin1String(programName);
    return {Action::Refuse,
            QString(),
            QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(name, reason),
            {},
            {}};
}

// The option name of an argument that looks like an option ("-style=x" gives "style"), or an
// empty string.
QString optionName(const QString &argument)
{
    if (argument.size() < 2 || argument.front() != QLatin1Char('-') ||
        argument == QLatin1String("--"))
        return {};
    const int start = argument.startsWith(QLatin1String("--")) ? 2 : 1;
    const int equals = argument.indexOf(QLatin1Char('='), start);
    return argument.mid(start, equals < 0 ? -1 : equals - start);
}

const Option *ownLongOption(const QString &argument)
{
    if (!argument.startsWith(QLatin1String("--")))
        return nullptr;
    const QString name = optionName(argument);
    const auto found = std::find_if(std::begin(options), std::end(options), [&](const Option &o) {
        return name == QLatin1String(o.longName);
    });
    return found == std::end(options) ? nullptr : found;
}

const ToolkitOption *toolkitOption(const QString &argument)
{
    const QString name = optionName(argument);
    if (name.isEmpty())
        return nullptr;
    const auto found =
        std::find_if(std::begin(toolkitOptions), std::end(toolkitOptions),
                     [&](const ToolkitOption &o) { return name == QLatin1String(o.name); });
    return found == std::end(toolkitOptions) ? nullptr : found;
}

// "  -h, --help" or "      --help-all", and " VALUE" after it when there is one.
QString optionColumn(const Option &o)
{
    QString column = o.shortName ? QStringLiteral("  -%1, ").arg(QLatin1Char(o.shortName))
                                 : QStringLiteral("      ");
    column += QLatin1String("--") + QLatin1String(o.longName);
    if (o.valueName)
        column += QLatin1Char(' ') + QLatin1String(o.valueName);
    return column;
}

QString toolkitColumn(const ToolkitOption &o)
{
    QString column = QLatin1String("  -") + QLatin1String(o.name);
    if (o.valueName)
        column += QLatin1Char(' ') + QLatin1String(o.valueName);
    return column;
}

// Lines of a left column and its description, the descriptions lined up.
QString table(const QList<QPair<QString, QString>> &rows)
{
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &row : rows)
        text += row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

} // namespace

QString helpText()
{
    QList<QPair<QString, QString>> rows;
    for (const Option &o : options)
        rows.append({optionColumn(o), tr(o.description)});
    rows.append({QStringLiteral("      --"), tr("take every argument after it as the file")});
    const QString name = QLatin1String(programName);
    return tr("Usage: %1 [OPTION]... [--] [FILE]\n"
              "An editor for writing HTML pages by hand.\n"
              "\n"
              "FILE is opened as File > Open would open it. A FILE whose name begins with '-'\n"
              "goes after '--'.\n"
              "\n"
              "Options:\n")
               .arg(name) +
           table(rows) +
           tr("\n"
              "Exit status: 0 once the editor is closed or the help or version is shown;\n"
              "1 when the command line cannot be used.\n"
              "\n"
              "The manual page %1(1) tells what the editor keeps of a file, byte for byte,\n"
              "and what it adds when it saves one.\n")
               .arg(name);
}

QString helpAllText()
{
    QList<QPair<QString, QString>> rows;
    for (const ToolkitOption &o : toolkitOptions)
        rows.append({toolkitColumn(o), QLatin1String(o.description)});
    return helpText() + tr("\nToolkit options (read by Qt; also with two dashes):\n") + table(rows);
}

QString versionText()
{
    return QStringLiteral("%1 %2\n").arg(QLatin1String(programName),
                                         QLatin1String(programVersion)) +
           tr("Copyright (C) 2026 The Tapestrel developers\n"
              "License GPL-3.0-or-later: GNU General Public License, version 3 or later\n"
              "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

bool isKeptTextNumber(const QString &choice)
{
    // Digits, after a sign perhaps; how many of them does not matter.
    qsizetype i = choice.startsWith(QLatin1Char('+')) || choice.startsWith(QLatin1Char('-'));
    if (i == choice.size())
        return false;
    for (; i < choice.size(); ++i) {
        if (choice.at(i) < QLatin1Char('0') || choice.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

namespace {

// The arguments with the toolkit's options set aside.
struct SplitArguments {
    // The program itself first, then its own options, the file, and everything from "--" on.
    QStringList own;
    // The positions in the arguments of the toolkit's options and their values, in order.
    QList<int> toolkit;
    // Why the toolkit's options cannot be used as given; empty when they can.
    QString refusal;
};

// Sets the toolkit's options aside; the program's own go to the parser, and everything from
// "--" on stays with the program.
SplitArguments splitToolkitArguments(const QStringList &arguments)
{
    SplitArguments split{{arguments.value(0)}, {}, {}};
    int i = 1;
    for (; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (const Option *o = ownLongOption(argument)) {
            split.own.append(argument);
            if (o->valueName && !argument.contains(QLatin1Char('=')) && i + 1 < arguments.size())
                split.own.append(arguments.at(++i));
            continue;
        }
        if (const ToolkitOption *o = toolkitOption(argument)) {
            const bool equals = argument.contains(QLatin1Char('='));
            // The toolkit leaves "-platform=xcb" unread; saying so beats ignoring it.
            if (equals && !o->valueAfterEquals) {
                split.refusal = tr("The value of '-%1' goes in the next argument, not after '='.")
                                    .arg(QLatin1String(o->name));
                return split;
            }
            split.toolkit.append(i);
            if (o->valueName && !equals) {
                if (i + 1 == arguments.size()) {
                    split.refusal = tr("Missing value after '%1'.").arg(argument);
                    return split;
                }
                split.toolkit.append(++i);
            }
            continue;
        }
        split.own.append(argument);
    }
    split.own += arguments.mid(i);
    return split;
}

// A parser that knows the program's own options, from the table.
void addOwnOptions(QCommandLineParser &parser)
{
    // "-frobnicate" is reported as the option it looks like, not as nine short ones.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &o : options) {
        QStringList names;
        if (o.shortName)
            names.append(QString(QLatin1Char(o.shortName)));
        names.append(QLatin1String(o.longName));
        parser.addOption(
            o.valueName ? QCommandLineOption(names, tr(o.description), QLatin1String(o.valueName))
                        : QCommandLineOption(names, tr(o.description)));
    }
}

// A path from the command line as a clean absolute path; a relative one is taken from the
// working directory.
QString absolutePath(const QString &path, const QString &workingDirectory)
{
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
}

// What the parsed options and the file ask for: the first option set, in table order,
// decides; without one the editor starts.
Request requestFor(const QCommandLineParser &parser, const QList<int> &toolkit,
                   const QString &workingDirectory)
{
    for (const Option &o : options) {
        if (!parser.isSet(QLatin1String(o.longName)))
            continue;
        switch (o.action) {
        case Action::PrintHelp:
            return {Action::PrintHelp, QString(), helpText(), {}, {}};
        case Action::PrintHelpAll:
            return {Action::PrintHelpAll, QString(), helpAllText(), {}, {}};
        case Action::PrintVersion:
            return {Action::PrintVersion, QString(), versionText(), {}, {}};
        case Action::Recover: {
            const QStringList chosen = parser.positionalArguments();
            if (chosen.size() > 1)
                return refuse(tr("Only one file can be opened at a time."));
            Request recover{Action::Recover, QString(), QString(), toolkit, chosen.value(0)};
            if (!isKeptTextNumber(recover.recover) && !recover.recover.isEmpty())
                recover.recover = absolutePath(recover.recover, workingDirectory);
            return recover;
        }
        case Action::Start:
        case Action::Refuse:
            break;
        }
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(tr("Only one file can be opened at a time."));
    Request start;
    start.toolkitArguments = toolkit;
    if (!files.isEmpty() && !files.first().isEmpty())
        start.file = absolutePath(files.first(), workingDirectory);
    return start;
}

} // namespace

Request parse(const QStringList &arguments, const QString &workingDirectory)
{
    const SplitArguments split = splitToolkitArguments(arguments);
    if (!split.refusal.isEmpty())
        return refuse(split.refusal);
    QCommandLineParser parser;
    addOwnOptions(parser);
    if (!parser.parse(split.own))
        return refuse(parser.errorText());
    return requestFor(parser, split.toolkit, workingDirectory);
}

} // namespace commandline
