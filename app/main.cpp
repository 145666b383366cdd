// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/documentbuffer.h"
#include "buffer/earlyload.h"
#include "document/documentfiles.h"
#include "document/documentjournal.h"
#include "document/emergencysave.h"
#include "document/recoveryoffer.h"
#include "fileio/filenames.h"
#include "fileio/recoveryfolder.h"
#include "main/commandline.h"
#include "main/mainwindow.h"
#include "platform/qtplatform.h"
#include "widgets/paintthreads.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// What `tapestrel --recover` prints: the kept texts, newest first, numbered for
// `tapestrel --recover N`.
QString recoveryList()
{
    const QList<fileio::RecoveryFile> files = fileio::recoveryFiles();
    if (files.isEmpty())
        return QStringLiteral("No unsaved texts are kept in %1.\n")
            .arg(fileio::recoveryFolder(false));
    QString text = QStringLiteral("Unsaved texts kept when the editor was ended, newest first:\n");
    for (int i = 0; i < files.size(); ++i)
        text += QStringLiteral("%1  %2  %3 bytes  %4\n")
                    .arg(i + 1, 3)
                    .arg(files[i].modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                    .arg(files[i].size, 10)
                    .arg(files[i].path);
    text += QStringLiteral("Open one with: tapestrel --recover N\n");
    return text;
}

// The file `tapestrel --recover N` or `--recover PATH` opens; empty when there is none.
QString recoveryChoice(const QString &choice)
{
    if (!commandline::isKeptTextNumber(choice))
        return choice;
    // A number too large for any list is no kept text either.
    bool inRange = false;
    const qlonglong n = choice.toLongLong(&inRange);
    const QList<fileio::RecoveryFile> files = fileio::recoveryFiles();
    return inRange && n >= 1 && n <= files.size() ? files[n - 1].path : QString();
}

// The working directory by its bytes, for a relative FILE; QDir::currentPath() would
// change a byte of it that is no UTF-8.
QString workingDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? fileio::decodeName(cwd.get()) : QDir::currentPath();
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the user's file size limit (ulimit -f) must fail with an error the save
    // can report, not end the program and lose the unsaved text.
    std::signal(SIGXFSZ, SIG_IGN);

    // The command line is read before the toolkit opens its display: --help, --version and a
    // mistake are answered on a console, over ssh or in a packaging script as well.
    // File names are bytes: one that is no UTF-8 is kept as it is, so "caf\xe9.htm" opens
    // that file rather than none (QString::fromLocal8Bit would turn the byte into U+FFFD).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(fileio::decodeName(argv[i]));
    const commandline::Request request = commandline::parse(arguments, workingDirectory());
    switch (request.action) {
    case commandline::Action::PrintHelp:
    case commandline::Action::PrintHelpAll:
    case commandline::Action::PrintVersion:
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
    case commandline::Action::Refuse:
        std::fputs(request.text.toLocal8Bit().constData(), stderr);
        return EXIT_FAILURE;
    case commandline::Action::Recover:
        if (request.recover.isEmpty()) {
            std::fputs(recoveryList().toLocal8Bit().constData(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        break;
    case commandline::Action::Start:
        break;
    }
    QString file = request.file;
    if (request.action == commandline::Action::Recover) {
        file = recoveryChoice(request.recover);
        if (file.isEmpty()) {
            std::fprintf(stderr,
                         "tapestrel: there is no kept text %s; 'tapestrel --recover' lists them\n",
                         fileio::encodeName(request.recover).constData());
            return EXIT_FAILURE;
        }
    }

    // A large file named to be opened is read from now on, beside the toolkit's start and
    // the window's making; the open below takes the document when it is ready.
    std::unique_ptr<EarlyLoad> early;
    if (request.action == commandline::Action::Start)
        early = EarlyLoad::start(file, DocumentBuffer::maximumLength());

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
    // Before the first paint: no later paint may need a thread the system will not start.
    paintthreads::keepReady();

    QtPlatform platform;
    MainWindow window(platform);
    // SIGTERM, SIGHUP, SIGINT and a lost display keep the unsaved text before the end.
    EmergencySave emergency(window.buffer(), window.files());
    // Whatever ends it, SIGKILL included, the unsaved changes are journalled.
    DocumentJournal journal(window.buffer(), window.files());
    emergency.setJournal(&journal);
    // What an earlier run left behind is offered back.
    RecoveryOffer offer(&window, window.buffer(), window.files(), &journal, platform);
    window.files()->setBeforeRead(
        [&offer](const QString &path) { return offer.offerBeforeOpening(path); });
    window.files()->setEarlyLoad(std::move(early));
    window.show();
    const bool recovering = request.action == commandline::Action::Recover;
    // Opened once the window is up, as if File > Open had been given the path; a journal
    // chosen with --recover is rebuilt.
    QTimer::singleShot(0, &window, [&window, &offer, &file, recovering] {
        if (recovering && file.contains(QLatin1String(".journal."))) {
            offer.showJournal(file);
            return;
        }
        if (!recovering)
            offer.offerAtStart(file);
        if (!file.isEmpty())
            window.files()->openPath(file);
    });
    return app.exec();
}
