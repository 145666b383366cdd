// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the editor from outside keeps the unsaved text: a signal (SIGTERM, SIGHUP, SIGINT)
// or a broken display connection writes it, byte for byte, to the recovery folder, and
// `tapestrel --recover` lists the kept texts and opens one. Each case runs the editor in a
// child process that really receives the signal or loses its display.
#include "buffer/documentbuffer.h"
#include "commands/finder.h"
#include "document/emergencysave.h"
#include "fileio/fileio.h"
#include "fileio/journal.h"
#include "fileio/recoveryfolder.h"
#include "fixtures.h"
#include "main/commandline.h"
#include "privatedisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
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

// What the editor holds when it is ended.
enum class Held {
    Untitled,       // an untitled text
    Changed,        // an opened file, changed
    Unchanged,      // an opened file as it was read
    Empty,          // nothing
    ReplacedByNew,  // New over an untitled text, which Undo would bring back
    ReplacedByOpen, // Open of an unchanged file over a changed one, which Undo would bring back
    Replacing,      // an untitled text in the middle of a long Replace All
};

// A folder in the place of the state folder's recovery folder that no text may go to.
enum class Unsafe {
    LinkToShared,       // a symbolic link to a folder everybody may write in
    ProgramFolderLink,  // tapestrel/ itself is such a link
    OthersMayEnter,     // the user's own, mode 0755
    AnotherUsersFolder, // mode 0700, but nobody's
};

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void signalKeepsExactlyTheUnsavedText_data();
    void signalKeepsExactlyTheUnsavedText();
    void lostDisplayKeepsTheUnsavedText();
    void fullStateFolderKeepsTheTextInTheNextPlace();
    void unsafeFolderIsNeitherChangedNorUsed_data();
    void unsafeFolderIsNeitherChangedNorUsed();
    void recoverListsEveryPlace();
    void recoverOptionIsRead_data();
    void recoverOptionIsRead();
    void recoverListsNewestFirst();
    void recoverOpensTheChosenText();
    void killedWhileTypingLosesAtMostTheLastSecond_data();
    void killedWhileTypingLosesAtMostTheLastSecond();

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
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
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
    QTest::addColumn<Held>("held");
    QTest::addColumn<QString>("kept");
    QTest::newRow("SIGTERM, untitled text")
        << int(SIGTERM) << Held::Untitled << "Untitled.unsaved.";
    QTest::newRow("SIGHUP, opened file changed")
        << int(SIGHUP) << Held::Changed << "page.htm.unsaved.";
    QTest::newRow("SIGINT, untitled text") << int(SIGINT) << Held::Untitled << "Untitled.unsaved.";
    // Nothing to keep: the text is the file's.
    QTest::newRow("SIGTERM, opened file unchanged") << int(SIGTERM) << Held::Unchanged << "";
    QTest::newRow("SIGTERM, empty and untitled") << int(SIGTERM) << Held::Empty << "";
    // The text on show is nothing to keep, but the one Undo would bring back is.
    QTest::newRow("SIGTERM, text replaced by New")
        << int(SIGTERM) << Held::ReplacedByNew << "Untitled.unsaved.";
    QTest::newRow("SIGTERM, changed file replaced by Open")
        << int(SIGTERM) << Held::ReplacedByOpen << "page.htm.unsaved.";
    // The text as it was before the Replace All, never a half-replaced one.
    QTest::newRow("SIGTERM during a long Replace All")
        << int(SIGTERM) << Held::Replacing << "Untitled.unsaved.";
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
    QFETCH(Held, held);
    QFETCH(QString, kept);
    const QString page = qEnvironmentVariable("TAPESTREL_TEST_PAGE");
    if (isChild()) {
        fixtures::ScriptedEditor e;
        QVERIFY(e.showExposed());
        const bool replacing = held == Held::Replacing;
        switch (held) {
        case Held::Replacing:
            QVERIFY(fixtures::setBytes(e.text(), slowToReplace()));
            break;
        case Held::Untitled:
        case Held::ReplacedByNew:
            QVERIFY(fixtures::setBytes(e.text(), everyKindOfByte));
            break;
        case Held::Changed:
        case Held::ReplacedByOpen:
            e.open(page);
            e.edit("<P>");
            break;
        case Held::Unchanged:
            e.open(page);
            break;
        case Held::Empty:
            break;
        }
        if (held == Held::ReplacedByNew)
            e.run(QStringLiteral("New"));
        if (held == Held::ReplacedByOpen)
            e.open(page + QLatin1String(".other"));
        if (held == Held::ReplacedByNew || held == Held::ReplacedByOpen)
            QVERIFY(e.text().isUndoAvailable());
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
    QVERIFY(writeFile(pageFile + QLatin1String(".other"), "other"));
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
    const bool changed = held == Held::Changed || held == Held::ReplacedByOpen;
    const QByteArray expected = changed                   ? everyKindOfByte + "<P>"
                                : held == Held::Replacing ? slowToReplace()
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
        QVERIFY(fixtures::setBytes(e.text(), everyKindOfByte));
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

// The state folder is on a disk that is full: the text goes to the cache folder instead.
// The child runs in a mount namespace of its own with a small, filled file system mounted
// on the state folder.
void RecoveryTest::fullStateFolderKeepsTheTextInTheNextPlace()
{
    if (isChild()) {
        fixtures::ScriptedEditor e;
        QVERIFY(e.showExposed());
        QVERIFY(fixtures::setBytes(e.text(), everyKindOfByte));
        EmergencySave emergency(&e.text(), e.window.files());
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        QTest::qWait(60000);
        QFAIL("the signal should have ended the program");
    }
    const QString state = path(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state));
    int canMount = -1;
    fixtures::runProgram(QStringLiteral("unshare"),
                         {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\""), state},
                         &canMount);
    if (canMount != 0)
        QSKIP("needs a mount namespace of its own (unshare -m, as root)");

    const QString cache = path(QStringLiteral("cache"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAPESTREL_TEST_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The recovery folder is there and usable; only its disk has no room left.
    const QString fill = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$0\" && mkdir -m 700 -p \"$0/tapestrel/recovery\" "
        "&& { head -c 1048576 /dev/zero > \"$0/fill\"; exec \"$@\"; }");
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), fill, state,
                 QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(QTest::currentTestFunction())});
    QVERIFY(child.waitForFinished(-1));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString next = cache + QStringLiteral("/tapestrel/recovery");
    const QStringList entries = QDir(next).entryList(QDir::Files);
    QCOMPARE(entries.size(), 1);
    const QString file = next + QLatin1Char('/') + entries.first();
    QVERIFY(readFile(file) == everyKindOfByte);
    QVERIFY2(errors.contains(QStringLiteral("tapestrel: ended by SIGTERM; the unsaved text is kept "
                                            "in %1\n")
                                 .arg(file)),
             qPrintable(errors));
}

void RecoveryTest::unsafeFolderIsNeitherChangedNorUsed_data()
{
    QTest::addColumn<Unsafe>("unsafe");
    QTest::newRow("recovery folder is a link to a shared folder") << Unsafe::LinkToShared;
    QTest::newRow("program folder is a link to a shared folder") << Unsafe::ProgramFolderLink;
    QTest::newRow("recovery folder others may enter") << Unsafe::OthersMayEnter;
    QTest::newRow("recovery folder of another user") << Unsafe::AnotherUsersFolder;
}

// Where the state folder's place cannot be trusted, the text goes to the next place and the
// untrusted folder keeps its mode and gets nothing.
void RecoveryTest::unsafeFolderIsNeitherChangedNorUsed()
{
    QFETCH(Unsafe, unsafe);
    const QString program = path(QStringLiteral("state/tapestrel"));
    const QString recovery = program + QStringLiteral("/recovery");
    const QString shared = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    QString watched = recovery;
    mode_t mode = 0700;
    switch (unsafe) {
    case Unsafe::LinkToShared:
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::link(shared, recovery));
        watched = shared;
        mode = 01777;
        break;
    case Unsafe::ProgramFolderLink:
        QVERIFY(QDir().mkpath(path(QStringLiteral("state"))));
        QVERIFY(QFile::link(shared, program));
        watched = shared;
        mode = 01777;
        break;
    case Unsafe::OthersMayEnter:
        QVERIFY(QDir().mkpath(recovery));
        mode = 0755;
        QVERIFY(::chmod(QFile::encodeName(recovery).constData(), mode) == 0);
        break;
    case Unsafe::AnotherUsersFolder:
        if (::geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        QVERIFY(QDir().mkpath(recovery));
        QVERIFY(::chmod(QFile::encodeName(recovery).constData(), mode) == 0);
        QVERIFY(::chown(QFile::encodeName(recovery).constData(), 65534, 65534) == 0);
        break;
    }

    int fd = -1;
    const QString file =
        fileio::createRecoveryFile(QStringLiteral("/site/page.htm"), QStringLiteral("unsaved"), fd);
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(QFileInfo(file).absolutePath(), path(QStringLiteral("cache/tapestrel/recovery")));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(watched).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode);
    QCOMPARE(QDir(watched).entryList(QDir::Files | QDir::Hidden), QStringList());
    // tapestrel --recover lists only what is in the trusted place.
    QCOMPARE(fileio::recoveryFiles().size(), 1);
    QCOMPARE(fileio::recoveryFiles().first().path, file);
}

// A text kept in the cache folder because the state folder could not be made is listed,
// and opened by its number.
void RecoveryTest::recoverListsEveryPlace()
{
    if (isChild())
        QSKIP("runs the program itself");
    // A file where the state folder should be: nothing can be made under it.
    QVERIFY(writeFile(path(QStringLiteral("state")), "not a folder"));
    int fd = -1;
    const QString file =
        fileio::createRecoveryFile(QStringLiteral("/site/page.htm"), QStringLiteral("unsaved"), fd);
    QVERIFY(file.startsWith(path(QStringLiteral("cache/"))));
    QVERIFY(fileio::writeAll(fd, "kept", 4));
    ::close(fd);

    QProcess program;
    program.start(QStringLiteral(TAPESTREL_BINARY), {QStringLiteral("--recover")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(
        QString::fromLocal8Bit(program.readAllStandardOutput()),
        QStringLiteral("Unsaved texts kept when the editor was ended, newest first:\n"
                       "%1  %2  %3 bytes  %4\n"
                       "Open one with: tapestrel --recover N\n")
            .arg(1, 3)
            .arg(QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(4, 10)
            .arg(file));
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
    // Too large for any number type: still a number, not a file of that name.
    QTest::newRow("a number out of range")
        << QStringList{"--recover", "99999999999"} << recover << QStringLiteral("99999999999");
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

    for (const QString &number : {QStringLiteral("4"), QStringLiteral("99999999999")}) {
        program.start(QStringLiteral(TAPESTREL_BINARY), {QStringLiteral("--recover"), number});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()),
                 QStringLiteral("tapestrel: there is no kept text %1; 'tapestrel --recover' lists "
                                "them\n")
                     .arg(number));
    }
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

namespace {

// Runs xdotool on the display; its output, trimmed.
QString xdotool(const QProcessEnvironment &env, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(60000))
        p.kill();
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Waits until the process shows a window whose name matches; its id.
QString waitForWindow(const QProcessEnvironment &env, const QProcess &program,
                      const QString &pattern)
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        const QString found =
            xdotool(env, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(program.processId()),
                          QStringLiteral("--name"), pattern})
                .section(QLatin1Char('\n'), 0, 0);
        if (!found.isEmpty())
            return found;
        QTest::qWait(100);
    }
    return QString();
}

} // namespace

void RecoveryTest::killedWhileTypingLosesAtMostTheLastSecond_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("new document") << false;
    QTest::newRow("opened file") << true;
}

// The real program on the test display: keys typed as the window system delivers them, a
// SIGKILL at a random moment while they come, and a new start that offers the text back.
// What was typed up to a second before the kill is all there, byte for byte, and nothing
// that was not typed.
void RecoveryTest::killedWhileTypingLosesAtMostTheLastSecond()
{
    QFETCH(bool, opened);
    if (isChild())
        QSKIP("runs the program itself");
    if (qEnvironmentVariableIsEmpty("TAPESTREL_TEST_DISPLAY") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs the X tools that the test script provides");
    // A display of its own: the keys typed here go to whatever window has the focus, and on
    // the shared test display that may be another test's editor.
    PrivateDisplay display;
    if (const QString notRun = display.start(); !notRun.isEmpty())
        QFAIL(qPrintable(notRun));
    if (const QString notRun = display.startWindowManager(); !notRun.isEmpty())
        QFAIL(qPrintable(notRun));
    QProcessEnvironment env = display.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    const QString page = path(QStringLiteral("page.htm"));
    const QByteArray original("<HTML>\r\n</HTML>\r\n");
    QVERIFY(writeFile(page, original));
    const QString name = opened ? page : QStringLiteral("Untitled");
    const QString caption =
        QRegularExpression::escape(QStringLiteral("HTML Tapestrel 2.0 - ") + name);

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TAPESTREL_BINARY), opened ? QStringList{page} : QStringList());
    QVERIFY(program.waitForStarted());
    const QString window =
        waitForWindow(env, program, QLatin1Char('^') + caption + QLatin1Char('$'));
    QVERIFY2(!window.isEmpty(), "the editor did not show its window");
    xdotool(env, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // Ctrl+End: typing goes after the file's own text.
    xdotool(env, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                  QStringLiteral("ctrl+End")});

    // Killed between one and a half and four seconds into the typing.
    const int killAfter = 1500 + int(QRandomGenerator::global()->bounded(2500));
    QElapsedTimer clock;
    clock.start();
    QProcess killer;
    killer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("sleep %1; kill -KILL %2")
                                            .arg(killAfter / 1000.0, 0, 'f', 3)
                                            .arg(program.processId())});
    QVERIFY(killer.waitForStarted());
    QByteArray typed;
    QByteArray sureToBeIn;
    const QByteArray words[] = {"<P>", "word ", "Tapestrel ", "<B>bold</B> ", "x"};
    for (int i = 0; program.state() == QProcess::Running && clock.elapsed() < 60000; ++i) {
        const QByteArray chunk = words[i % 5];
        xdotool(env, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                      QString::fromLatin1(chunk)});
        if (program.state() != QProcess::Running)
            break;
        typed += chunk;
        // Delivered a second or more before the kill, at the latest.
        if (clock.elapsed() <= killAfter - 1000)
            sureToBeIn = typed;
        QCoreApplication::processEvents();
    }
    killer.waitForFinished(60000);
    program.waitForFinished(60000);
    QCOMPARE(killer.exitCode(), 0);
    QCOMPARE(program.state(), QProcess::NotRunning);
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QVERIFY2(!sureToBeIn.isEmpty(), "nothing was typed a second before the kill");
    // What the journal left holds, to tell in a failure.
    QString left;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles()) {
        const fileio::journal::Rebuilt r = fileio::journal::rebuild(f.path);
        left += QStringLiteral("\n%1: %2 bytes, outcome %3, rebuilt %4 bytes")
                    .arg(f.path)
                    .arg(f.size)
                    .arg(int(r.outcome))
                    .arg(r.text.size());
    }

    // The new start asks once; Enter answers Yes.
    program.start(QStringLiteral(TAPESTREL_BINARY), QStringList());
    QVERIFY(program.waitForStarted());
    const QString box = waitForWindow(env, program, QStringLiteral("^Tapestrel$"));
    QVERIFY2(!box.isEmpty(), "the new start asked nothing");
    xdotool(env, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    xdotool(env,
            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    QVERIFY2(!waitForWindow(env, program, QLatin1Char('^') + caption + QLatin1Char('$')).isEmpty(),
             "the text was not shown with the caption of its file");
    // Ended by SIGTERM, it keeps the text it shows: what the offer brought back.
    program.terminate();
    program.waitForFinished(60000);
    QCOMPARE(program.state(), QProcess::NotRunning);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    const QRegularExpressionMatch kept =
        QRegularExpression(QStringLiteral("the unsaved text is kept in (\\S+)\n")).match(errors);
    QString after;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles())
        after += QStringLiteral("\n%1: %2 bytes").arg(f.path).arg(f.size);
    QVERIFY2(kept.hasMatch(),
             qPrintable(QStringLiteral("ended by signal %1\n").arg(program.exitCode()) + errors +
                        QStringLiteral("\nbefore the new start:") + left +
                        QStringLiteral("\nafter it:") + after));
    const QByteArray shown = readFile(kept.captured(1));
    const QByteArray base = opened ? original : QByteArray();
    QVERIFY2(shown.startsWith(base + sureToBeIn) && (base + typed).startsWith(shown),
             qPrintable(QStringLiteral("typed %1 bytes, %2 a second before the kill; %3 came "
                                       "back")
                            .arg(typed.size())
                            .arg(sureToBeIn.size())
                            .arg(shown.size() - base.size()) +
                        QStringLiteral("\ntyped: ") + QString::fromLatin1(typed) +
                        QStringLiteral("\nback:  ") + QString::fromLatin1(shown.mid(base.size()))));
    qInfo("typed %lld bytes, killed after %d ms; %lld came back, %lld were sure to",
          qint64(typed.size()), killAfter, qint64(shown.size() - base.size()),
          qint64(sureToBeIn.size()));
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
