// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the editor from outside keeps the unsaved text: a signal (SIGTERM, SIGHUP, SIGINT)
// or a broken display connection writes it, byte for byte, to the recovery folder, and
// `tapestrel --recover` lists the kept texts and opens one. Each case runs the editor in a
// child process that really receives the signal or loses its display.
#include "buffer/documentbuffer.h"
#include "commands/finder.h"
#include "document/emergencysave.h"
#include "fileio/fileio.h"
#include "fileio/recoveryfolder.h"
#include "fixtures.h"
#include "main/commandline.h"
#include "privatedisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

using fixtures::readFile;
using fixtures::writeFile;

namespace {

const char everyKind[] = "<H1>CR LF</H1>\r\nLF\nCR\rNUL\0 \xff\xfe\xc3\x28 no line end";
const QByteArray everyKindOfByte(everyKind, sizeof everyKind - 1);

bool isChild()
{
    return qEnvironmentVariableIsSet("TAPESTREL_TEST_CHILD");
}

QStringList recoveryEntries()
{
    return QDir(fileio::recoveryFolder(false)).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void signalKeepsExactlyTheUnsavedText_data();
    void signalKeepsExactlyTheUnsavedText();
    void lostDisplayKeepsTheUnsavedText();
    void recoverOptionIsRead_data();
    void recoverOptionIsRead();
    void recoverListsNewestFirst();
    void recoverOpensTheChosenText();

private:
    // Runs the current test case again in a child with the extra environment; its
    // standard error.
    QString runChild(QProcess &child, const QProcessEnvironment &extra);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void RecoveryTest::init()
{
    if (isChild())
        return;
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state"))));
}

QString RecoveryTest::runChild(QProcess &child, const QProcessEnvironment &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAPESTREL_TEST_CHILD"), QStringLiteral("1"));
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    child.setProcessEnvironment(env);
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        function += QLatin1Char(':') + QString::fromLatin1(tag);
    child.start(QCoreApplication::applicationFilePath(), {function});
    if (!child.waitForStarted())
        return QString();
    child.waitForFinished(-1);
    return QString::fromLocal8Bit(child.readAllStandardError());
}

void RecoveryTest::signalKeepsExactlyTheUnsavedText_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("kept");
    QTest::newRow("SIGTERM, untitled text") << int(SIGTERM) << "untitled"
                                            << "Untitled.unsaved.";
    QTest::newRow("SIGHUP, opened file changed") << int(SIGHUP) << "changed"
                                                 << "page.htm.unsaved.";
    QTest::newRow("SIGINT, untitled text") << int(SIGINT) << "untitled"
                                           << "Untitled.unsaved.";
    // Nothing to keep: the text is the file's.
    QTest::newRow("SIGTERM, opened file unchanged") << int(SIGTERM) << "unchanged"
                                                    << "";
    QTest::newRow("SIGTERM, empty and untitled") << int(SIGTERM) << "empty"
                                                 << "";
    // The text as it was before the Replace All, never a half-replaced one.
    QTest::newRow("SIGTERM during a long Replace All") << int(SIGTERM) << "replacing"
                                                       << "Untitled.unsaved.";
}

namespace {

// One long line on which every place takes thousands of steps of the expression, and
// every m is a match: seconds of Replace All, finding matches all the while.
QByteArray slowToReplace()
{
    QByteArray text;
    while (text.size() < (4 << 20))
        text += "lorem ipsum ";
    return text;
}

} // namespace

void RecoveryTest::signalKeepsExactlyTheUnsavedText()
{
    QFETCH(int, signal);
    QFETCH(QString, document);
    QFETCH(QString, kept);
    const QString page = qEnvironmentVariable("TAPESTREL_TEST_PAGE");
    if (isChild()) {
        fixtures::ScriptedEditor e;
        QVERIFY(e.showExposed());
        const bool replacing = document == QLatin1String("replacing");
        if (document == QLatin1String("untitled"))
            QVERIFY(e.text().setWholeText(everyKindOfByte));
        if (replacing)
            QVERIFY(e.text().setWholeText(slowToReplace()));
        if (document == QLatin1String("unchanged") || document == QLatin1String("changed"))
            e.open(page);
        if (document == QLatin1String("changed"))
            e.edit("<P>");
        EmergencySave emergency(&e.text(), e.window.files());
        QTimer::singleShot(replacing ? 300 : 0, [signal] { ::kill(::getpid(), signal); });
        if (replacing) {
            finder::Query query;
            query.text = QStringLiteral("[a-z ]{0,2000}?\\d|m");
            query.replacement = QStringLiteral("M");
            query.options.regex = true;
            query.options.matchCase = true;
            finder::replaceAll(e.text(), query);
        }
        QTest::qWait(60000);
        QFAIL("the signal should have ended the program");
    }

    const QString pageFile = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(pageFile, everyKindOfByte));
    QProcess child;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("TAPESTREL_TEST_PAGE"), pageFile);
    const QString errors = runChild(child, extra);
    // Ended by the signal itself, as whoever sent it expects.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList entries = recoveryEntries();
    if (kept.isEmpty()) {
        QCOMPARE(entries, QStringList());
        QVERIFY2(!errors.contains(QLatin1String("tapestrel:")), qPrintable(errors));
        return;
    }
    QCOMPARE(entries.size(), 1);
    QVERIFY2(entries.first().startsWith(kept), qPrintable(entries.first()));
    const QString file = fileio::recoveryFolder(false) + QLatin1Char('/') + entries.first();
    const QByteArray expected = document == QLatin1String("changed")     ? everyKindOfByte + "<P>"
                                : document == QLatin1String("replacing") ? slowToReplace()
                                                                         : everyKindOfByte;
    QVERIFY(readFile(file) == expected);
    const QString name = QStringLiteral("SIG") + QLatin1String(sigabbrev_np(signal));
    QVERIFY2(errors.contains(QStringLiteral("tapestrel: ended by %1; the unsaved text is kept in "
                                            "%2\n(tapestrel --recover lists the kept texts and "
                                            "opens one)\n")
                                 .arg(name, file)),
             qPrintable(errors));
}

// The display server goes away under the running editor.
void RecoveryTest::lostDisplayKeepsTheUnsavedText()
{
    if (isChild()) {
        fixtures::ScriptedEditor e;
        QVERIFY(e.showExposed());
        QVERIFY(e.text().setWholeText(everyKindOfByte));
        EmergencySave emergency(&e.text(), e.window.files());
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QTest::qWait(60000);
        QFAIL("losing the display should have ended the program");
    }
    // A display of its own, so that taking it away harms nothing else.
    PrivateDisplay display;
    if (const QString notRun = display.start(); !notRun.isEmpty())
        QSKIP(qPrintable(notRun));
    QProcess child;
    display.startChild(child);
    QVERIFY(child.waitForStarted());
    // The child's test log comes first on its output.
    QDeadlineTimer ready(60000);
    bool isReady = false;
    while (!isReady && child.state() == QProcess::Running && !ready.hasExpired()) {
        if (!child.canReadLine())
            child.waitForReadyRead(100);
        while (child.canReadLine())
            isReady = isReady || child.readLine() == "ready\n";
    }
    QVERIFY2(isReady, "the editor did not come up on its display");

    display.stop();
    QVERIFY(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    const QStringList entries = recoveryEntries();
    QCOMPARE(entries.size(), 1);
    const QString file = fileio::recoveryFolder(false) + QLatin1Char('/') + entries.first();
    QVERIFY(readFile(file) == everyKindOfByte);
    QVERIFY2(errors.contains(QStringLiteral("tapestrel: the connection to the display broke; the "
                                            "unsaved text is kept in %1\n")
                                 .arg(file)),
             qPrintable(errors));
}

void RecoveryTest::recoverOptionIsRead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("recover");
    const int recover = int(commandline::Action::Recover);
    QTest::newRow("list") << QStringList{"--recover"} << recover << QString();
    QTest::newRow("the second") << QStringList{"--recover", "2"} << recover << QStringLiteral("2");
    QTest::newRow("a path") << QStringList{"--recover", "kept/page.htm"} << recover
                            << QStringLiteral("/home/ann/kept/page.htm");
    QTest::newRow("two choices") << QStringList{"--recover", "1", "2"}
                                 << int(commandline::Action::Refuse) << QString();
}

void RecoveryTest::recoverOptionIsRead()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, recover);
    const commandline::Request request = commandline::parse(
        QStringList{QStringLiteral("tapestrel")} + arguments, QStringLiteral("/home/ann"));
    QCOMPARE(int(request.action), action);
    QCOMPARE(request.recover, recover);
}

void RecoveryTest::recoverListsNewestFirst()
{
    if (isChild())
        QSKIP("runs the program itself");
    QProcess program;
    program.start(QStringLiteral(TAPESTREL_BINARY), {QStringLiteral("--recover")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(
        QString::fromLocal8Bit(program.readAllStandardOutput()),
        QStringLiteral("No unsaved texts are kept in %1.\n").arg(fileio::recoveryFolder(false)));

    QStringList made;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i) {
        int fd = -1;
        const QString file = fileio::createRecoveryFile(
            i == 1 ? QString() : QStringLiteral("/site/page%1.htm").arg(i),
            QStringLiteral("unsaved"), fd);
        QVERIFY(!file.isEmpty());
        // Sizes that tell the files apart: "text" once, twice, three times.
        const QByteArray text = QByteArray("text").repeated(i + 1);
        QVERIFY(fileio::writeAll(fd, text.constData(), text.size()));
        ::close(fd);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The second made is the newest, the first the oldest.
        QVERIFY(f.setFileTime(now.addSecs(i == 1   ? 0
                                          : i == 2 ? -60
                                                   : -120),
                              QFileDevice::FileModificationTime));
        made << file;
    }
    program.start(QStringLiteral(TAPESTREL_BINARY), {QStringLiteral("--recover")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    auto line = [&](int n, int index) {
        return QStringLiteral("%1  %2  %3 bytes  %4\n")
            .arg(n, 3)
            .arg(QFileInfo(made[index])
                     .lastModified()
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(4 * (index + 1), 10)
            .arg(made[index]);
    };
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()),
             QStringLiteral("Unsaved texts kept when the editor was ended, newest first:\n") +
                 line(1, 1) + line(2, 2) + line(3, 0) +
                 QStringLiteral("Open one with: tapestrel --recover N\n"));

    program.start(QStringLiteral(TAPESTREL_BINARY),
                  {QStringLiteral("--recover"), QStringLiteral("4")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(
        QString::fromLocal8Bit(program.readAllStandardError()),
        QStringLiteral("tapestrel: there is no kept text 4; 'tapestrel --recover' lists them\n"));
}

// `tapestrel --recover N` opens the Nth text as File > Open would: the caption names it.
void RecoveryTest::recoverOpensTheChosenText()
{
    if (isChild())
        QSKIP("runs the program itself");
    const QByteArray display = qgetenv("TAPESTREL_TEST_DISPLAY");
    if (display.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs the X display and xdotool that the test script provides");
    int fd = -1;
    const QString file =
        fileio::createRecoveryFile(QStringLiteral("/site/page.htm"), QStringLiteral("unsaved"), fd);
    QVERIFY(fileio::writeAll(fd, "kept", 4));
    ::close(fd);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TAPESTREL_BINARY),
                  {QStringLiteral("--recover"), QStringLiteral("1")});
    QVERIFY(program.waitForStarted());
    const QString caption = QStringLiteral("HTML Tapestrel 2.0 - ") + file;
    QString found;
    QDeadlineTimer deadline(60000);
    while (found.isEmpty() && !deadline.hasExpired() && program.state() == QProcess::Running) {
        QProcess search;
        search.setProcessEnvironment(env);
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--pid"),
                      QString::number(program.processId()), QStringLiteral("--name"),
                      QRegularExpression::escape(caption)});
        search.waitForFinished(60000);
        found = QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed();
        if (found.isEmpty())
            QTest::qWait(100);
    }
    program.terminate();
    program.waitForFinished(60000);
    QVERIFY2(!found.isEmpty(), qPrintable(caption));
    // Its text is that file's: ending it keeps nothing new.
    QCOMPARE(recoveryEntries(), QStringList{QFileInfo(file).fileName()});
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
