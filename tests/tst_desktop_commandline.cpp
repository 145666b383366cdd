// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: the parsed request for each form of arguments, and the real program's
// answers to --version, --help and an unknown option.
#include "main/commandline.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using commandline::Action;

class TestCommandLine : public QObject {
    Q_OBJECT
    // A runtime folder of the program's own, so the toolkit writes no warning to stderr.
    QTemporaryDir m_runtime;

    void startProgram(QProcess &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAPESTREL_BINARY), arguments);
    }

    // Starts the program with its window on the X display, in the folder given.
    void startOnDisplay(QProcess &program, const QString &display, const QStringList &arguments,
                        const QString &folder = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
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
    void programWithoutOptionKeepsRunning_data();
    void programWithoutOptionKeepsRunning();
    void programOpensTheNamedFile();
};

void TestCommandLine::parseGivesRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");

    const auto start = int(Action::Start);
    const auto refuse = int(Action::Refuse);
    QTest::newRow("no argument") << QStringList() << start << QString() << QString();
    QTest::newRow("relative file")
        << QStringList{"page.htm"} << start << "/home/ann/site/page.htm" << QString();
    QTest::newRow("file in a subfolder") << QStringList{"parts/../top/index.html"} << start
                                         << "/home/ann/site/top/index.html" << QString();
    QTest::newRow("absolute file")
        << QStringList{"/tmp/My Page.HTM"} << start << "/tmp/My Page.HTM" << QString();
    // The file need not exist: opening it then fails as Open does.
    QTest::newRow("missing file") << QStringList{"/nowhere/missing.htm"} << start
                                  << "/nowhere/missing.htm" << QString();
    QTest::newRow("file named like an option after --")
        << QStringList{"--", "--version"} << start << "/home/ann/site/--version" << QString();
    QTest::newRow("empty file name") << QStringList{""} << start << QString() << QString();
    QTest::newRow("--version") << QStringList{"--version"} << int(Action::PrintVersion) << QString()
                               << "tapestrel 2.0\n";
    QTest::newRow("-v") << QStringList{"-v"} << int(Action::PrintVersion) << QString()
                        << "tapestrel 2.0\n";
    QTest::newRow("unknown long option")
        << QStringList{"--frobnicate"} << refuse << QString()
        << "tapestrel: Unknown option 'frobnicate'.\nTry 'tapestrel --help' for more "
           "information.\n";
    QTest::newRow("unknown short option")
        << QStringList{"-x", "page.htm"} << refuse << QString()
        << "tapestrel: Unknown option 'x'.\nTry 'tapestrel --help' for more information.\n";
    QTest::newRow("two files")
        << QStringList{"a.htm", "b.htm"} << refuse << QString()
        << "tapestrel: Only one file can be opened at a time.\nTry 'tapestrel --help' for "
           "more information.\n";
}

void TestCommandLine::parseGivesRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, text);

    const commandline::Request request = commandline::parse(
        QStringList{QStringLiteral("tapestrel")} + arguments, QStringLiteral("/home/ann/site"));
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.file, file);
    QCOMPARE(request.text, text);
}

void TestCommandLine::programAnswersWithoutWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--version") << QStringList{"--version"} << 0 << "tapestrel 2.0\n" << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--help" << QString();
    QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << "--help" << QString();
    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << 1 << QString()
        << "tapestrel: Unknown option 'frobnicate'.\nTry 'tapestrel --help' for more "
           "information.\n";
    QTest::newRow("two files") << QStringList{"a.htm", "b.htm"} << 1 << QString()
                               << "tapestrel: Only one file can be opened at a time.\n";
}

// The program answers and ends by itself: had it opened its window, it would still be
// running when the wait ends.
void TestCommandLine::programAnswersWithoutWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess program;
    startProgram(program, arguments);
    QVERIFY(program.waitForStarted());
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        QFAIL("the program did not end by itself");
    }
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    if (QByteArray(QTest::currentDataTag()).startsWith("--help")) {
        QVERIFY2(stdOut.startsWith(QLatin1String("Usage: ")), qPrintable(stdOut));
        for (const char *part : {"[FILE]", "--help", "--version"})
            QVERIFY2(stdOut.contains(QLatin1String(part)), part);
    } else {
        QCOMPARE(stdOut, out);
    }
    if (err.isEmpty())
        QCOMPARE(stdErr, QString());
    else
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
}

void TestCommandLine::programWithoutOptionKeepsRunning_data()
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

} // namespace

// With no option the window opens and the program waits for the user, also when the file
// to open is missing (Open ends silently then). It ignores SIGXFSZ, so a save past the
// user's file size limit fails with a warning instead of ending the program.
void TestCommandLine::programWithoutOptionKeepsRunning()
{
    QFETCH(QStringList, arguments);
    const QString display = qEnvironmentVariable("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/test.sh provides (TAPESTREL_TEST_DISPLAY)");
    QProcess program;
    startOnDisplay(program, display, arguments);
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
    QTRY_VERIFY2_WITH_TIMEOUT(windowNames(display, program.processId()).contains(caption) ||
                                  program.state() != QProcess::Running,
                              "no window came up", 30000);
    // The window is up and the program still runs, waiting for the user.
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(QString::fromLocal8Bit(program.readAllStandardError())));
    QVERIFY(windowNames(display, program.processId()).contains(caption));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QVERIFY(ignoresFileSizeSignal(program.processId()));
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

// On a real display: "tapestrel page.htm" started in the file's folder shows the file's full
// path in the caption, as Open does.
void TestCommandLine::programOpensTheNamedFile()
{
    const QString display = qEnvironmentVariable("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty())
        QSKIP("needs the X display that scripts/test.sh provides (TAPESTREL_TEST_DISPLAY)");
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("named page.htm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<HTML>\r\n<P>named on the command line\r\n</HTML>\r\n");
    file.close();

    QProcess program;
    startOnDisplay(program, display, {QStringLiteral("named page.htm")}, dir.path());
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - ") + path;
    QTRY_VERIFY_WITH_TIMEOUT(windowNames(display, program.processId()).contains(caption), 30000);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

QTEST_MAIN(TestCommandLine)
#include "tst_desktop_commandline.moc"
