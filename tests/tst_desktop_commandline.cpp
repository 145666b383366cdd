// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the parsed request for each form of arguments, and the real program's
// answers to --version, --help and an unknown option.
#include "main/commandline.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using commandline::Action;

class DesktopCommandLineTest : public QObject {
    Q_OBJECT
    // A runtime folder of the program's own, so the toolkit writes no warning to stderr.
    QTemporaryDir m_runtime;

    // Started as on a console or over ssh: no display of any kind, and no platform chosen by
    // the environment; only the arguments can name one.
    void startWithoutDisplay(QProcess &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAPESTREL_BINARY), arguments);
    }

    // Starts the program with its window on the X display, in the folder given. With
    // displayByOption the display is named by the toolkit's -display option instead of $DISPLAY.
    void startOnDisplay(QProcess &program, const QString &display, QStringList arguments,
                        const QString &folder = QString(), bool displayByOption = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (displayByOption) {
            environment.remove(QStringLiteral("DISPLAY"));
            arguments = QStringList{QStringLiteral("-display"), display} + arguments;
        } else {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        program.setProcessEnvironment(environment);
        if (!folder.isEmpty())
            program.setWorkingDirectory(folder);
        program.start(QStringLiteral(TAPESTREL_BINARY), arguments);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // The program is started with SIGXFSZ at its default, whatever this test inherited.
        std::signal(SIGXFSZ, SIG_DFL);
    }
    void parseGivesRequest_data();
    void parseGivesRequest();
    void programAnswersWithoutWindow_data();
    void programAnswersWithoutWindow();
    void helpAllListsTheToolkitOptions();
    void programWithoutOptionKeepsRunning_data();
    void programWithoutOptionKeepsRunning();
    void programOpensTheNamedFile_data();
    void programOpensTheNamedFile();
    void programOpensANameThatIsNoUtf8_data();
    void programOpensANameThatIsNoUtf8();
};

namespace {

const char versionText[] =
    "tapestrel 2.0\n"
    "Copyright (C) 2026 The Tapestrel developers\n"
    "License GPL-3.0-or-later: GNU General Public License, version 3 or later\n"
    "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const char helpText[] =
    "Usage: tapestrel [OPTION]... [--] [FILE]\n"
    "An editor for writing HTML pages by hand.\n"
    "\n"
    "FILE is opened as File > Open would open it. A FILE whose name begins with '-'\n"
    "goes after '--'.\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this help and end\n"
    "      --help-all  show this help and the toolkit's options, and end\n"
    "  -v, --version   show the version and the licence, and end\n"
    "      --recover   list kept unsaved texts, newest first; --recover N opens one\n"
    "      --          take every argument after it as the file\n"
    "\n"
    "Exit status: 0 once the editor is closed or the help or version is shown;\n"
    "1 when the command line cannot be used.\n"
    "\n"
    "The manual page tapestrel(1) tells what the editor keeps of a file, byte for byte,\n"
    "and what it adds when it saves one.\n";

QString refusal(const char *reason)
{
    return QStringLiteral("tapestrel: %1\nTry 'tapestrel --help' for more information.\n")
        .arg(QLatin1String(reason));
}

} // namespace

void DesktopCommandLineTest::parseGivesRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("toolkit");

    const auto start = int(Action::Start);
    const auto refuse = int(Action::Refuse);
    const auto version = int(Action::PrintVersion);
    const QList<int> none;
    QTest::newRow("no argument") << QStringList() << start << QString() << QString() << none;
    QTest::newRow("relative file")
        << QStringList{"page.htm"} << start << "/home/ann/site/page.htm" << QString() << none;
    QTest::newRow("file in a subfolder") << QStringList{"parts/../top/index.html"} << start
                                         << "/home/ann/site/top/index.html" << QString() << none;
    QTest::newRow("absolute file")
        << QStringList{"/tmp/My Page.HTM"} << start << "/tmp/My Page.HTM" << QString() << none;
    // The file need not exist: opening it then fails as Open does.
    QTest::newRow("missing file") << QStringList{"/nowhere/missing.htm"} << start
                                  << "/nowhere/missing.htm" << QString() << none;
    QTest::newRow("file named like an option after --")
        << QStringList{"--", "--version"} << start << "/home/ann/site/--version" << QString()
        << none;
    QTest::newRow("file named with a dash after --")
        << QStringList{"--", "-x.html"} << start << "/home/ann/site/-x.html" << QString() << none;
    QTest::newRow("file named like a toolkit option after --")
        << QStringList{"-style", "fusion", "--", "-reverse"} << start << "/home/ann/site/-reverse"
        << QString() << QList<int>{1, 2};
    QTest::newRow("empty file name") << QStringList{""} << start << QString() << QString() << none;
    QTest::newRow("toolkit option and its value before the file")
        << QStringList{"-platform", "offscreen", "page.htm"} << start << "/home/ann/site/page.htm"
        << QString() << QList<int>{1, 2};
    QTest::newRow("toolkit options with two dashes, after the file")
        << QStringList{"page.htm", "--session", "1234_5", "--reverse"} << start
        << "/home/ann/site/page.htm" << QString() << QList<int>{2, 3, 4};
    QTest::newRow("toolkit option with its value after =")
        << QStringList{"-style=fusion"} << start << QString() << QString() << QList<int>{1};
    QTest::newRow("--version") << QStringList{"--version"} << version << QString()
                               << QString::fromLatin1(versionText) << none;
    QTest::newRow("-v") << QStringList{"-v"} << version << QString()
                        << QString::fromLatin1(versionText) << none;
    QTest::newRow("--help after a file")
        << QStringList{"page.htm", "--help"} << int(Action::PrintHelp) << QString()
        << QString::fromLatin1(helpText) << none;
    QTest::newRow("-h") << QStringList{"-h"} << int(Action::PrintHelp) << QString()
                        << QString::fromLatin1(helpText) << none;
    QTest::newRow("unknown long option") << QStringList{"--frobnicate"} << refuse << QString()
                                         << refusal("Unknown option 'frobnicate'.") << none;
    QTest::newRow("unknown single-dash word") << QStringList{"-frobnicate"} << refuse << QString()
                                              << refusal("Unknown option 'frobnicate'.") << none;
    QTest::newRow("unknown short option") << QStringList{"-x", "page.htm"} << refuse << QString()
                                          << refusal("Unknown option 'x'.") << none;
    QTest::newRow("value given to --help") << QStringList{"--help=all"} << refuse << QString()
                                           << refusal("Unexpected value after '--help'.") << none;
    QTest::newRow("toolkit option without its value")
        << QStringList{"page.htm", "-session"} << refuse << QString()
        << refusal("Missing value after '-session'.") << none;
    QTest::newRow("toolkit value after = where the toolkit reads none")
        << QStringList{"-platform=xcb"} << refuse << QString()
        << refusal("The value of '-platform' goes in the next argument, not after '='.") << none;
    QTest::newRow("two files") << QStringList{"a.htm", "b.htm"} << refuse << QString()
                               << refusal("Only one file can be opened at a time.") << none;
}

void DesktopCommandLineTest::parseGivesRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QList<int>, toolkit);

    const commandline::Request request = commandline::parse(
        QStringList{QStringLiteral("tapestrel")} + arguments, QStringLiteral("/home/ann/site"));
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.file, file);
    QCOMPARE(request.text, text);
    QCOMPARE(request.toolkitArguments, toolkit);
}

void DesktopCommandLineTest::programAnswersWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0 << QString::fromLatin1(versionText)
                               << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QString::fromLatin1(helpText)
                            << QString();
    QTest::newRow("--help with a toolkit option") << QStringList{"-platform", "xcb", "--help"} << 0
                                                  << QString::fromLatin1(helpText) << QString();
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 1 << QString() << refusal("Unknown option 'frobnicate'.");
    QTest::newRow("two files") << QStringList{"a.htm", "b.htm"} << 1 << QString()
                               << refusal("Only one file can be opened at a time.");
}

// The program answers and ends by itself without any display: had it opened its window, or
// tried to, it would still be running or have ended with the toolkit's abort.
void DesktopCommandLineTest::programAnswersWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    startWithoutDisplay(program, arguments);
    QVERIFY(program.waitForStarted());
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        QFAIL("the program did not end by itself");
    }
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
    QCOMPARE(program.exitCode(), exitCode);
}

// --help-all adds the toolkit's options, each of which the program hands on to the toolkit.
void DesktopCommandLineTest::helpAllListsTheToolkitOptions()
{
    QProcess program;
    startWithoutDisplay(program, {QStringLiteral("--help-all")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(out.startsWith(QLatin1String(helpText)), qPrintable(out));
    const QStringList toolkit = out.mid(qsizetype(qstrlen(helpText))).split(QLatin1Char('\n'));
    QCOMPARE(toolkit.value(1),
             QStringLiteral("Toolkit options (read by Qt; also with two dashes):"));
    for (const char *line :
         {"  -platform NAME[:OPTIONS]   the window system plug-in (xcb, wayland, offscreen)",
          "  -session ID                the session to restore, as the session manager passes it",
          "  -reverse                   lay the windows out from right to left"}) {
        QVERIFY2(toolkit.contains(QLatin1String(line)), line);
    }
    for (const QString &line : toolkit.mid(2, toolkit.size() - 3)) {
        // "  -name VALUE   description" or "  -name   description"
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY2(words.size() >= 2, qPrintable(line));
        QStringList arguments{QStringLiteral("tapestrel"), words.at(0)};
        QList<int> expected{1};
        if (words.at(1) == words.at(1).toUpper()) {
            arguments.append(QStringLiteral("value"));
            expected.append(2);
        }
        arguments.append(QStringLiteral("page.htm"));
        const commandline::Request request = commandline::parse(arguments, QStringLiteral("/site"));
        QVERIFY2(request.action == Action::Start, qPrintable(line));
        QCOMPARE(request.file, QStringLiteral("/site/page.htm"));
        QCOMPARE(request.toolkitArguments, expected);
    }
}

void DesktopCommandLineTest::programWithoutOptionKeepsRunning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no argument") << QStringList();
    QTest::newRow("missing file") << QStringList{"/nowhere/missing.htm"};
}

namespace {

// Whether the process ignores SIGXFSZ, from the SigIgn mask in /proc/<pid>/status.
bool ignoresFileSizeSignal(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1;
    }
    return false;
}

// The captions of the windows that process shows on display.
QStringList windowNames(const QString &display, qint64 pid)
{
    QProcess search;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(environment);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid),
                  QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"),
                  QStringLiteral("%@")});
    if (!search.waitForFinished(20000))
        return {};
    return QString::fromUtf8(search.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Waits until the process shows a window of that caption on the display, or has ended.
// Each look is a fresh xdotool run: one may fail while another program's window on the
// same display goes away under it, so the looks go on until the wall-clock deadline (a
// check against hanging, not a timing).
bool waitForCaption(const QString &display, const QProcess &program, const QString &caption)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (program.state() != QProcess::Running)
            return false;
        if (windowNames(display, program.processId()).contains(caption))
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

// With no option the window opens and the program waits for the user, also when the file
// to open is missing (Open ends silently then). It ignores SIGXFSZ, so a save past the
// user's file size limit fails with a warning instead of ending the program.
void DesktopCommandLineTest::programWithoutOptionKeepsRunning()
{
    QFETCH(QStringList, arguments);
    const QString display = qEnvironmentVariable("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/test.sh provides (TAPESTREL_TEST_DISPLAY)");
    QProcess program;
    startOnDisplay(program, display, arguments);
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
    QVERIFY2(waitForCaption(display, program, caption),
             qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
    // The window is up and the program still runs, waiting for the user.
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QTRY_VERIFY(ignoresFileSizeSignal(program.processId()));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

void DesktopCommandLineTest::programOpensTheNamedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("displayOption");

    QTest::newRow("name with a space")
        << "named page.htm" << QStringList{"named page.htm"} << false;
    QTest::newRow("name beginning with a dash, after --")
        << "-x.html" << QStringList{"--", "-x.html"} << false;
    QTest::newRow("display named by the toolkit's option")
        << "named page.htm" << QStringList{"named page.htm"} << true;
}

// On a real display: "tapestrel page.htm" started in the file's folder shows the file's full
// path in the caption, as Open does.
void DesktopCommandLineTest::programOpensTheNamedFile()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(bool, displayOption);
    const QString display = qEnvironmentVariable("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/test.sh provides (TAPESTREL_TEST_DISPLAY)");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<HTML>\r\n<P>named on the command line\r\n</HTML>\r\n");
    file.close();

    QProcess program;
    startOnDisplay(program, display, arguments, dir.path(), displayOption);
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - ") + path;
    QVERIFY2(waitForCaption(display, program, caption),
             qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

namespace {

// The bytes of a shell word that printf makes of them, octal escapes for every byte that is
// no ASCII letter or digit, so the shell hands them on exactly.
QByteArray printfWord(const QByteArray &bytes)
{
    QByteArray escaped;
    for (const char c : bytes)
        escaped += QByteArray::number(uchar(c), 8).rightJustified(3, '0').prepend('\\');
    return "\"$(printf '" + escaped + "')\"";
}

bool writeNamed(const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The one file in folder, by its name's bytes, and what it holds.
QPair<QByteArray, QByteArray> onlyFile(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                names.append(entry->d_name);
        ::closedir(dir);
    }
    if (names.size() != 1)
        return {names.join(' '), QByteArray()};
    QFile file(QString::fromUtf8(folder + '/' + names.first()));
    return {names.first(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()};
}

} // namespace

void DesktopCommandLineTest::programOpensANameThatIsNoUtf8_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("folder"); // where the program starts, under a new folder
    QTest::newRow("UTF-8 locale") << QByteArray("C.UTF-8") << QByteArray("site");
    QTest::newRow("POSIX locale") << QByteArray("C") << QByteArray("site");
    QTest::newRow("POSIX locale, the folder's name no UTF-8 either")
        << QByteArray("C") << QByteArray("d\xfc");
}

// "tapestrel caf\xe9.htm", the name written under a Latin-1 locale, opens that file in every
// locale: the caption shows the byte as U+FFFD, and the text is the file's. Its bytes are
// seen from outside: the file is changed on disk, and the editor ended by SIGTERM keeps
// the text it opened.
void DesktopCommandLineTest::programOpensANameThatIsNoUtf8()
{
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, folder);
    const QString display = qEnvironmentVariable("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/test.sh provides (TAPESTREL_TEST_DISPLAY)");
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const QByteArray start = base + '/' + folder;
    const QByteArray file = start + "/caf\xe9.htm";
    QCOMPARE(::mkdir(start.constData(), 0755), 0);
    // QTemporaryDir would leave names that are no UTF-8: Qt lists none.
    const auto remove = qScopeGuard([&] {
        ::unlink(file.constData());
        ::rmdir(start.constData());
    });
    const QByteArray content = "<HTML>\r\n<P>caf\xe9 \xff\r\n</HTML>\r\n";
    QVERIFY(writeNamed(file, content));
    QTemporaryDir state;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("LANG"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    program.setProcessEnvironment(environment);
    // QProcess would pass the name and the folder through UTF-8; the shell passes bytes.
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QString::fromLatin1("cd " + printfWord(start) + " && exec \"$0\" " +
                                       printfWord("caf\xe9.htm")),
                   QStringLiteral(TAPESTREL_BINARY)});
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - ") + dir.path() +
                            QLatin1Char('/') + QString::fromUtf8(folder) +
                            QStringLiteral("/caf\uFFFD.htm");
    const bool shown = waitForCaption(display, program, caption);
    QVERIFY(writeNamed(file, "changed on disk"));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    QVERIFY2(shown, qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
    const auto [kept, text] = onlyFile(QFile::encodeName(state.path()) + "/tapestrel/recovery");
    QVERIFY2(kept.startsWith("caf\xef\xbf\xbd.htm.unsaved."), kept.constData());
    QCOMPARE(text, content);
}

QTEST_MAIN(DesktopCommandLineTest)
#include "tst_desktop_commandline.moc"
