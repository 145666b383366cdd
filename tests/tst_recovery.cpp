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
#include <optional>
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
    void killedDuringASaveOrALoadLosesNothing_data();
    void killedDuringASaveOrALoadLosesNothing();
    void offerAtStartIsAnsweredInTheWindow_data();
    void offerAtStartIsAnsweredInTheWindow();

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
                      const QString &pattern, int timeout = 60000)
{
    QDeadlineTimer deadline(timeout);
    const QRegularExpression name(pattern);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        const QStringList found =
            xdotool(env, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(program.processId()),
                          QStringLiteral("--name"), pattern})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The search also matches a window by an older name it no longer shows (the main
        // window is "Tapestrel" for a moment before its caption): the name it has now.
        for (const QString &id : found) {
            if (name.match(xdotool(env, {QStringLiteral("getwindowname"), id})).hasMatch())
                return id;
        }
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

namespace {

// What the editor is doing when it is killed.
enum class During { Save, LargeLoad };

// What becomes of the journal a kill left, and how the next start's question is answered.
enum class Offer { CutMidRecordYes, WholeNo };

// The real program on a private display with a window manager, driven as a user drives it.
class Session {
public:
    // Empty when the display is up; otherwise why not.
    QString startDisplay(const QString &state, const QString &cache)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            return QStringLiteral("xdotool is not installed");
        if (QString notRun = m_display.start(); !notRun.isEmpty())
            return notRun;
        if (QString notRun = m_display.startWindowManager(); !notRun.isEmpty())
            return notRun;
        m_env = m_display.environment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        return QString();
    }
    QProcessEnvironment &environment() { return m_env; }
    QProcess &program() { return m_program; }
    bool start(const QStringList &arguments)
    {
        m_program.setProcessEnvironment(m_env);
        m_program.start(QStringLiteral(TAPESTREL_BINARY), arguments);
        return m_program.waitForStarted();
    }
    // The id of the program's window of exactly that name, once it shows and is active.
    QString activate(const QString &name)
    {
        const QString id =
            waitForWindow(m_env, m_program,
                          QLatin1Char('^') + QRegularExpression::escape(name) + QLatin1Char('$'));
        if (!id.isEmpty())
            xdotool(m_env, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        return id;
    }
    // Waits until the program has used no processor time for a while: a window that shows
    // its caption may still be taking in its document, and drops keys meanwhile.
    void waitUntilIdle()
    {
        auto used = [this] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_program.processId()));
            if (!stat.open(QIODevice::ReadOnly))
                return QByteArray();
            // utime and stime, the 14th and 15th fields, after the name in parentheses.
            const QList<QByteArray> fields = stat.readAll().split(')').last().split(' ');
            return fields.size() > 13 ? fields[12] + ' ' + fields[13] : QByteArray();
        };
        QByteArray last = used();
        QDeadlineTimer deadline(60000);
        for (int still = 0; still < 5 && !deadline.hasExpired();) {
            QTest::qWait(100);
            const QByteArray now = used();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }
    void key(const QString &keys)
    {
        xdotool(m_env, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    }
    void type(const QString &text)
    {
        xdotool(m_env,
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
    }
    // A SIGKILL to the program after the given time, from a process of its own.
    void killAfter(int ms)
    {
        m_killer.start(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("sleep %1; kill -KILL %2")
                                                  .arg(ms / 1000.0, 0, 'f', 3)
                                                  .arg(m_program.processId())});
        m_killer.waitForStarted();
    }
    bool waitForKill()
    {
        m_killer.waitForFinished(60000);
        m_program.waitForFinished(60000);
        return m_program.state() == QProcess::NotRunning &&
               m_program.exitStatus() == QProcess::CrashExit;
    }
    // Ends the program with SIGTERM, which keeps the unsaved text on show; that text, or
    // nothing when nothing was unsaved.
    std::optional<QByteArray> endKeepingTheText()
    {
        m_program.terminate();
        m_program.waitForFinished(60000);
        m_errors = QString::fromLocal8Bit(m_program.readAllStandardError());
        const QRegularExpressionMatch kept =
            QRegularExpression(QStringLiteral("the unsaved text is kept in (\\S+)\n"))
                .match(m_errors);
        if (!kept.hasMatch())
            return std::nullopt;
        return readFile(kept.captured(1));
    }
    QString errors() const { return m_errors; }

private:
    PrivateDisplay m_display;
    QProcessEnvironment m_env;
    QProcess m_program;
    QProcess m_killer;
    QString m_errors;
};

// Lines of a page, about size bytes.
QByteArray largePage(qint64 size)
{
    QByteArray page;
    page.reserve(size + 64);
    for (int n = 0; page.size() < size; ++n)
        page += "<P>line " + QByteArray::number(n) + " of a large page, in CR LF lines</P>\r\n";
    return page;
}

} // namespace

void RecoveryTest::killedDuringASaveOrALoadLosesNothing_data()
{
    QTest::addColumn<During>("during");
    QTest::newRow("killed during a save") << During::Save;
    QTest::newRow("killed during a large load") << During::LargeLoad;
}

// SIGKILL at a random moment while the real program saves a large document over its file,
// or loads a large file over a typed one. Whatever the moment, nothing is worse than before:
// the file is the old one, intact, or the new one, whole; and the text typed before is
// saved or offered back at the next start, byte for byte.
void RecoveryTest::killedDuringASaveOrALoadLosesNothing()
{
    QFETCH(During, during);
    if (isChild())
        QSKIP("runs the program itself");
    if (qEnvironmentVariableIsEmpty("TAPESTREL_TEST_DISPLAY"))
        QSKIP("needs the X tools that the test script provides");
    Session s;
    if (const QString notRun =
            s.startDisplay(path(QStringLiteral("state")), path(QStringLiteral("cache")));
        !notRun.isEmpty())
        QFAIL(qPrintable(notRun));
    const QString page = path(QStringLiteral("large.htm"));
    const QByteArray original = largePage(48 << 20);
    QVERIFY(writeFile(page, original));
    const QString pageCaption = QStringLiteral("HTML Tapestrel 2.0 - ") + page;
    const QString untitledCaption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
    const bool saving = during == During::Save;

    QVERIFY(s.start(saving ? QStringList{page} : QStringList()));
    QVERIFY2(!s.activate(saving ? pageCaption : untitledCaption).isEmpty(),
             "the editor did not show its window");
    s.waitUntilIdle();
    const QByteArray typed = saving ? "<P>typed before the save" : "<P>typed before the load";
    s.key(QStringLiteral("ctrl+End"));
    s.type(QString::fromLatin1(typed));
    // On the disk by now: what follows is about the save or the load, not the last second.
    QTest::qWait(1500);
    // File > Save As... or File > Open... by their access keys, then the file's path.
    s.key(QStringLiteral("alt+f"));
    QTest::qWait(300);
    s.key(saving ? QStringLiteral("a") : QStringLiteral("o"));
    QVERIFY2(!s.activate(saving ? QStringLiteral("Save As") : QStringLiteral("Open")).isEmpty(),
             "the file dialog did not open");
    s.key(QStringLiteral("ctrl+a"));
    s.type(page);
    if (saving) {
        s.key(QStringLiteral("Return"));
        QVERIFY2(!s.activate(QStringLiteral("Tapestrel")).isEmpty(),
                 "Save As did not ask before replacing the file");
    }
    // Somewhere in the write or the read of 48 MB (a fifth of a second to a second), or
    // just after it.
    const int killAfter = int(QRandomGenerator::global()->bounded(saving ? 400 : 1200));
    s.killAfter(killAfter);
    s.key(QStringLiteral("Return"));
    QVERIFY(s.waitForKill());

    const QByteArray onDisk = readFile(page);
    const bool saved = saving && onDisk == original + typed + fileio::savedTail();
    QVERIFY2(
        saved || onDisk == original,
        qPrintable(QStringLiteral("the file is neither the old one nor the new one whole: "
                                  "%1 bytes, ending in %2")
                       .arg(onDisk.size())
                       .arg(QString::fromLatin1(onDisk.mid(original.size()).toPercentEncoding()))));
    // A temporary file of the save left beside the file tells the kill came during the write.
    const QStringList leftBeside =
        QDir(m_dir->path()).entryList({QStringLiteral(".large.htm.*")}, QDir::Files | QDir::Hidden);

    // What the kill left, to tell in a failure.
    QString left;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles()) {
        const fileio::journal::Rebuilt r = fileio::journal::rebuild(f.path);
        left += QStringLiteral("\n%1: %2 bytes, outcome %3, rebuilt %4 bytes")
                    .arg(f.path)
                    .arg(f.size)
                    .arg(int(r.outcome))
                    .arg(r.text.size());
    }
    qInfo("%s", qPrintable(left));
    QVERIFY(s.start(QStringList()));
    const QString box =
        waitForWindow(s.environment(), s.program(), QStringLiteral("^Tapestrel$"), 5000);
    // Whatever the save left beside the file is gone with the start that followed.
    QCOMPARE(
        QDir(m_dir->path()).entryList({QStringLiteral(".large.htm.*")}, QDir::Files | QDir::Hidden),
        QStringList());
    if (saved) {
        // The typed text is in the file: the save marked the journal before its rename, so
        // a kill before the journal went leaves nothing to ask about.
        QVERIFY2(box.isEmpty(), "the new start asked about a text its save had put on the disk");
        QVERIFY(!s.activate(untitledCaption).isEmpty());
        const std::optional<QByteArray> kept = s.endKeepingTheText();
        QVERIFY2(!kept, qPrintable(s.errors() + QString::number(kept ? kept->size() : -1)));
    } else {
        QVERIFY2(!box.isEmpty(), "the new start offered nothing");
        xdotool(s.environment(), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
        s.key(QStringLiteral("Return"));
        QVERIFY2(!s.activate(saving ? pageCaption : untitledCaption).isEmpty(),
                 "the text was not shown with the caption of its file");
        const std::optional<QByteArray> shown = s.endKeepingTheText();
        QVERIFY2(shown.has_value(), qPrintable(s.errors()));
        const QByteArray expected = saving ? original + typed : typed;
        QVERIFY2(*shown == expected, qPrintable(QStringLiteral("%1 bytes came back, %2 expected, "
                                                               "ending in: %3")
                                                    .arg(shown->size())
                                                    .arg(expected.size())
                                                    .arg(QString::fromLatin1(shown->right(60)))));
    }
    qInfo("killed %d ms after the %s began: %s%s", killAfter, saving ? "save" : "load",
          saving ? (saved ? "the new file is whole" : "the old file is intact") : "file untouched",
          leftBeside.isEmpty() ? "" : ", its temporary file left until the next start");
}

void RecoveryTest::offerAtStartIsAnsweredInTheWindow_data()
{
    QTest::addColumn<Offer>("offer");
    QTest::newRow("journal cut in its last record, Yes") << Offer::CutMidRecordYes;
    QTest::newRow("whole journal, No") << Offer::WholeNo;
}

// A journal the real program left when it was killed, its last record cut in two as a kill
// in the middle of a write leaves it, or whole. Yes brings back everything up to the last
// whole record; No opens nothing, asks nothing at the start after, and leaves the text for
// tapestrel --recover.
void RecoveryTest::offerAtStartIsAnsweredInTheWindow()
{
    QFETCH(Offer, offer);
    if (isChild())
        QSKIP("runs the program itself");
    if (qEnvironmentVariableIsEmpty("TAPESTREL_TEST_DISPLAY"))
        QSKIP("needs the X tools that the test script provides");
    Session s;
    if (const QString notRun =
            s.startDisplay(path(QStringLiteral("state")), path(QStringLiteral("cache")));
        !notRun.isEmpty())
        QFAIL(qPrintable(notRun));
    const QString untitledCaption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
    QVERIFY(s.start(QStringList()));
    QVERIFY(!s.activate(untitledCaption).isEmpty());
    const QByteArray typed = "<P>kept through a kill";
    s.type(QString::fromLatin1(typed));
    QTest::qWait(1500);
    s.killAfter(0);
    QVERIFY(s.waitForKill());

    const QList<fileio::RecoveryFile> left = fileio::recoveryFiles();
    QCOMPARE(left.size(), 1);
    const QString journal = left.first().path;
    QByteArray bytes = readFile(journal);
    QVERIFY(bytes.startsWith(fileio::journal::magic));
    // Each record is its length, its body and a checksum of four bytes.
    qsizetype last = 0;
    for (qsizetype at = qsizetype(sizeof fileio::journal::magic - 1); at + 4 <= bytes.size();) {
        last = at;
        const quint32 n = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8 |
                          quint8(bytes[at + 2]) << 16 | quint32(quint8(bytes[at + 3])) << 24;
        at += 8 + qsizetype(n);
        QVERIFY(at <= bytes.size());
    }
    // An edit's body: 'E', position and length deleted (8 bytes each), the bytes inserted.
    const QByteArray lastInserted = bytes.mid(last + 4 + 17).chopped(4);
    QVERIFY(!lastInserted.isEmpty());
    QVERIFY(typed.endsWith(lastInserted));
    QByteArray expected = typed;
    if (offer == Offer::CutMidRecordYes) {
        bytes.truncate(last + 4 + 10);
        QVERIFY(writeFile(journal, bytes));
        expected.chop(lastInserted.size());
    }

    QVERIFY(s.start(QStringList()));
    QVERIFY2(!s.activate(QStringLiteral("Tapestrel")).isEmpty(), "the new start asked nothing");
    if (offer == Offer::CutMidRecordYes) {
        s.key(QStringLiteral("Return"));
        QVERIFY(!s.activate(untitledCaption).isEmpty());
        const std::optional<QByteArray> shown = s.endKeepingTheText();
        QVERIFY2(shown.has_value(), qPrintable(s.errors()));
        QCOMPARE(*shown, expected);
        return;
    }
    s.key(QStringLiteral("alt+n"));
    QVERIFY(!s.activate(untitledCaption).isEmpty());
    QCOMPARE(s.endKeepingTheText(), std::nullopt);
    QCOMPARE(readFile(journal), bytes);
    // Asked once: the next start shows its window and nothing more.
    QVERIFY(s.start(QStringList()));
    const QString main = s.activate(untitledCaption);
    QVERIFY(!main.isEmpty());
    QTest::qWait(3000);
    QCOMPARE(
        xdotool(s.environment(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(s.program().processId()),
                                  QStringLiteral("--name"), QStringLiteral(".")}),
        main);
    QCOMPARE(s.endKeepingTheText(), std::nullopt);
    QProcess list;
    list.setProcessEnvironment(s.environment());
    list.start(QStringLiteral(TAPESTREL_BINARY), {QStringLiteral("--recover")});
    QVERIFY(list.waitForFinished(60000));
    QVERIFY(QString::fromLocal8Bit(list.readAllStandardOutput()).contains(journal));
    QVERIFY(fileio::journal::rebuild(journal).text == typed);
}

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
