// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/documentfiles.h"
#include "main/commandline.h"
#include "main/mainwindow.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char *argv[])
{
    // A write past the user's file size limit (ulimit -f) must fail with an error the save
    // can report, not end the program and lose the unsaved text.
    std::signal(SIGXFSZ, SIG_IGN);

    // The command line is read before the toolkit opens its display: --help, --version and a
    // mistake are answered on a console, over ssh or in a packaging script as well.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const commandline::Request request = commandline::parse(arguments, QDir::currentPath());
    switch (request.action) {
    case commandline::Action::PrintHelp:
    case commandline::Action::PrintHelpAll:
    case commandline::Action::PrintVersion:
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
    case commandline::Action::Refuse:
        std::fputs(request.text.toLocal8Bit().constData(), stderr);
        return EXIT_FAILURE;
    case commandline::Action::Start:
        break;
    }

    // The toolkit sees its own options and nothing else: not the file, and nothing after "--".
    std::vector<char *> toolkitArgv{argv[0]};
    for (const int i : request.toolkitArguments)
        toolkitArgv.push_back(argv[i]);
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(toolkitArgv.size()) - 1;
    QApplication app(toolkitArgc, toolkitArgv.data());
    QApplication::setApplicationName(QLatin1String(commandline::programName));
    QApplication::setApplicationVersion(QLatin1String(commandline::programVersion));
    QApplication::setDesktopFileName(QStringLiteral("org.tapestrel.Tapestrel"));

    QtPlatform platform;
    MainWindow window(platform);
    window.show();
    // Opened once the window is up, as if File > Open had been given the path.
    if (!request.file.isEmpty())
        QTimer::singleShot(0, &window,
                           [&window, &request] { window.files()->openPath(request.file); });
    return app.exec();
}
