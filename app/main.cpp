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

int main(int argc, char *argv[])
{
    // A write past the user's file size limit (ulimit -f) must fail with an error the save
    // can report, not end the program and lose the unsaved text.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QLatin1String(commandline::programName));
    QApplication::setApplicationVersion(QLatin1String(commandline::programVersion));
    QApplication::setDesktopFileName(QStringLiteral("org.tapestrel.Tapestrel"));

    const commandline::Request request =
        commandline::parse(QApplication::arguments(), QDir::currentPath());
    switch (request.action) {
    case commandline::Action::PrintHelp:
    case commandline::Action::PrintVersion:
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
        return EXIT_SUCCESS;
    case commandline::Action::Refuse:
        std::fputs(request.text.toLocal8Bit().constData(), stderr);
        return EXIT_FAILURE;
    case commandline::Action::Start:
        break;
    }

    QtPlatform platform;
    MainWindow window(platform);
    window.show();
    // Opened once the window is up, as if File > Open had been given the path.
    if (!request.file.isEmpty())
        QTimer::singleShot(0, &window,
                           [&window, &request] { window.files()->openPath(request.file); });
    return app.exec();
}
