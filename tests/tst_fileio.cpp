// SPDX-License-Identifier: GPL-3.0-or-later
// The file module: reading a whole file (never blocking on FIFOs or devices) and the
// saved-document write, which keeps the old file whole on failure, keeps its permissions,
// writes through links and falls back to writing in place.
#include "asnobody.h"
#include "fileio/fileio.h"
#include "fileio/filenames.h"
#include "fileio/recoveryfolder.h"
#include "fixtures.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

const char everyKind[] = "<H1>CR LF</H1>\r\nLF\nCR\rNUL\0end \xff\xfe\xc3\x28 notice\r\n";
const QByteArray everyKindOfByte(everyKind, sizeof everyKind - 1);

using fixtures::readFile;
using fixtures::writeFile;

// What the file a test reads or writes is.
enum class Source {
    EveryKindOfByte,
    EmptyFile,
    Link,
    Missing,
    EmptyName,
    NulName,
    Directory,
    Fifo,
    EndlessDevice, // /dev/zero
    ReadError,     // /proc/self/mem: regular, says size 0, fails with EIO on the first read
};

// Why the existing file a save goes to may not be written, or, for root, may.
enum class Unwritable {
    ReadOnlyMode,        // mode 0444, the folder writable
    ReadOnlyModeViaLink, // the same, named through a symbolic link
    Immutable,           // chattr +i
    ReadOnlyMount,       // a file system mounted read-only
    ReadOnlyModeAsRoot,  // mode 0444 saved by root, who may write it as with any program
};

// Everything readPieces hands out, in order; nothing when it failed, or when a piece
// reached take before inspect had seen it.
std::optional<QByteArray> readThrough(fileio::ReadableFile &file, bool readAhead)
{
    QByteArray read;
    // inspect runs on the thread that reads ahead, beside take.
    std::mutex mutex;
    QByteArray inspected;
    bool inOrder = true;
    const bool ok = file.readPieces(
        [&](const char *data, qint64 n) {
            {
                std::lock_guard lock(mutex);
                inOrder = inOrder && inspected.mid(read.size(), n) == QByteArrayView(data, n);
            }
            read.append(data, n);
            return true;
        },
        readAhead,
        [&](const char *data, qint64 n) {
            std::lock_guard lock(mutex);
            inspected.append(data, n);
        });
    if (!ok || !inOrder || inspected != read)
        return std::nullopt;
    return read;
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What the recovery folder holds, by name.
QStringList recoveryFolderEntries()
{
    return QDir(fileio::recoveryFolder(false)).entryList(QDir::Files | QDir::Hidden);
}

// A small file system mounted for one test and taken away again.
class SmallMount {
public:
    ~SmallMount()
    {
        if (!m_folder.isEmpty())
            ::umount(QFile::encodeName(m_folder).constData());
    }
    // type "tmpfs" or "ext2" (a loop-mounted image: ext2 cannot reserve blocks ahead).
    QString mount(const QString &type, const QString &folder, const QString &image)
    {
        if (!QDir().mkpath(folder))
            return QStringLiteral("cannot make %1").arg(folder);
        int rc = -1;
        if (type == QLatin1String("tmpfs")) {
            rc = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k");
        } else {
            QFile f(image);
            if (!f.open(QIODevice::WriteOnly) || !f.resize(1 << 20))
                return QStringLiteral("cannot make the image");
            f.close();
            fixtures::runProgram(QStringLiteral("mkfs.ext2"),
                                 {QStringLiteral("-q"), QStringLiteral("-F"), image}, &rc);
            if (rc != 0)
                return QStringLiteral("mkfs.ext2 failed");
            fixtures::runProgram(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("loop"), image, folder},
                                 &rc);
        }
        if (rc != 0)
            return QStringLiteral("this machine does not let a small %1 be mounted").arg(type);
        m_folder = folder;
        return QString();
    }

private:
    QString m_folder;
};

} // namespace

class FileIoTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    void namesKeepEveryByte_data();
    void namesKeepEveryByte();
    void readsWholeRegularFilesOnly_data();
    void readsWholeRegularFilesOnly();

    void writesTextThenTheSavedTail_data();
    void writesTextThenTheSavedTail();
    void noticeIsOnePlainLineNamingProgramAndVersion();
    void replacingKeepsPermissionsAndLeavesNoTemporaryFile();
    void writesThroughSymbolicLinkToItsTarget();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void readOnlyFolderWritesInPlaceOnlyWhereTheFileAllows();
    void fileTheUserMayNotWriteKeepsItsBytes_data();
    void fileTheUserMayNotWriteKeepsItsBytes();
    void readsLargeFileWhereNoThreadCanStart();
    void syncTakesAFileSystemThatCannotSync_data();
    void syncTakesAFileSystemThatCannotSync();
    void privateFileIsTheUsersAloneWhateverTheUmask();

    void savingKeepsOwnerGroupAndMode();
    void hardLinkedFileIsWrittenInPlaceForEveryName();
    void failedWriteInPlaceKeepsOldBytesAndSaysWhy_data();
    void failedWriteInPlaceKeepsOldBytesAndSaysWhy();
    void killDuringWriteInPlaceLeavesTheNamedCopy();
    void recoveryFilesAreListedNewestFirst();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void FileIoTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Copies of old content go under this test's own folder, or the one a parent named.
    qputenv("XDG_STATE_HOME",
            QFile::encodeName(qEnvironmentVariable("TAPESTREL_TEST_STATE", path("state"))));
}

void FileIoTest::namesKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("ASCII") << QByteArray("/site/page.htm") << QStringLiteral("/site/page.htm");
    QTest::newRow("UTF-8") << QByteArray("/K\xc3\xb6ln/\xe2\x82\xac.htm")
                           << QStringLiteral("/Köln/€.htm");
    QTest::newRow("outside the BMP, low half in the kept-byte range")
        << QByteArray("\xf0\x90\x82\x80.htm") << QString::fromUcs4(U"\U00010080.htm");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.htm") << "caf" + bad + ".htm";
    QTest::newRow("two bytes that are no character") << QByteArray("\xff\xfe") << bad + bad;
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf"
                                                  "b")
                                    << "a" + bad + bad + "b";
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << bad + bad + bad;
    QTest::newRow("character cut short at the end")
        << QByteArray("page\xe2\x82") << "page" + bad + bad;
    QTest::newRow("kept bytes that would read as a character if joined")
        << QByteArray("\xc3\xe9\xa9") << bad + bad + bad;
}

// Every name comes back to the system exactly; people see U+FFFD for each byte that is
// no UTF-8.
void FileIoTest::namesKeepEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = fileio::decodeName(bytes);
    QCOMPARE(fileio::encodeName(name), bytes);
    QVERIFY(fileio::isExactName(name));
    QCOMPARE(fileio::displayName(name), shown);
}

void FileIoTest::readsWholeRegularFilesOnly_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("bytes");
    // Why the file could not be read, once both ways of reading have tried: the kind and the
    // system's error number, 0 where the editor refused by itself.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("systemError");
    const int ok = int(fileio::ReadStatus::Ok);
    const int cannotOpen = int(fileio::ReadStatus::CannotOpen);
    const int cannotRead = int(fileio::ReadStatus::CannotRead);
    const int readFailed = int(fileio::ReadStatus::ReadFailed);

    QTest::newRow("every kind of byte")
        << Source::EveryKindOfByte << ok << true << everyKindOfByte << ok << 0;
    QTest::newRow("empty file") << Source::EmptyFile << ok << true << QByteArray() << ok << 0;
    QTest::newRow("through a symbolic link")
        << Source::Link << ok << true << everyKindOfByte << ok << 0;
    QTest::newRow("missing") << Source::Missing << cannotOpen << false << QByteArray() << cannotOpen
                             << ENOENT;
    QTest::newRow("empty name") << Source::EmptyName << cannotOpen << false << QByteArray()
                                << cannotOpen << 0;
    QTest::newRow("name with a NUL")
        << Source::NulName << cannotOpen << false << QByteArray() << cannotOpen << 0;
    QTest::newRow("directory") << Source::Directory << cannotOpen << false << QByteArray()
                               << cannotOpen << EISDIR;
    QTest::newRow("FIFO without a writer")
        << Source::Fifo << cannotRead << false << QByteArray() << cannotRead << 0;
    QTest::newRow("endless device")
        << Source::EndlessDevice << cannotRead << false << QByteArray() << cannotRead << 0;
    // Regular, says size 0, and fails with EIO on the first read, on either thread.
    QTest::newRow("read error") << Source::ReadError << ok << false << QByteArray() << readFailed
                                << EIO;
}

void FileIoTest::readsWholeRegularFilesOnly()
{
    QFETCH(Source, source);
    QFETCH(int, status);
    QFETCH(bool, read);
    QFETCH(QByteArray, bytes);
    QFETCH(int, failure);
    QFETCH(int, systemError);

    QString name = path(QStringLiteral("file.htm"));
    switch (source) {
    case Source::EveryKindOfByte:
        QVERIFY(writeFile(name, everyKindOfByte));
        break;
    case Source::EmptyFile:
        QVERIFY(writeFile(name, QByteArray()));
        break;
    case Source::Link:
        QVERIFY(writeFile(path(QStringLiteral("target.htm")), everyKindOfByte));
        QVERIFY(QFile::link(path(QStringLiteral("target.htm")), name));
        break;
    case Source::Missing:
        break;
    case Source::EmptyName:
        name.clear();
        break;
    case Source::NulName:
        QVERIFY(writeFile(name, everyKindOfByte));
        name += QChar(0) + QStringLiteral("x");
        break;
    case Source::Directory:
        name = m_dir->path();
        break;
    case Source::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        break;
    case Source::EndlessDevice:
        name = QStringLiteral("/dev/zero");
        break;
    case Source::ReadError:
        name = QStringLiteral("/proc/self/mem");
        break;
    }

    fileio::ReadableFile file(name);
    QCOMPARE(int(file.status()), status);
    if (status == int(fileio::ReadStatus::Ok) && read)
        QCOMPARE(file.size(), qint64(bytes.size()));
    // Both ways of reading hand out the same pieces.
    for (const bool readAhead : {false, true}) {
        fileio::ReadableFile again(name);
        const std::optional<QByteArray> content = readThrough(again, readAhead);
        QCOMPARE(content.has_value(), read);
        if (read)
            QCOMPARE(*content, bytes);
        QCOMPARE(int(again.error().kind), failure);
        QCOMPARE(again.error().systemError, systemError);
        QCOMPARE(int(again.status()), failure);
    }
}

void FileIoTest::writesTextThenTheSavedTail_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty text") << QByteArray() << "empty.htm";
    QTest::newRow("every kind of byte") << everyKindOfByte << "page.htm";
    QTest::newRow("name without extension") << QByteArray("<P>") << "page";
}

void FileIoTest::writesTextThenTheSavedTail()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    fileio::WriteError error;
    QVERIFY2(fileio::writeDocument(path(name), text, &error), qPrintable(fileio::describe(error)));
    QCOMPARE(readFile(path(name)), text + "\r\n\r\n" + fileio::generatorNotice() + "\r\n");
    // Exactly the name given, nothing added.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void FileIoTest::noticeIsOnePlainLineNamingProgramAndVersion()
{
    const QByteArray notice = fileio::generatorNotice();
    QVERIFY(notice.contains("Tapestrel"));
    QVERIFY(notice.contains("2.0"));
    for (char c : {'\r', '\n', '<', '>', '&'})
        QVERIFY2(!notice.contains(c), notice.constData());
    QCOMPARE(fileio::savedTail(), "\r\n\r\n" + notice + "\r\n");
}

void FileIoTest::replacingKeepsPermissionsAndLeavesNoTemporaryFile()
{
    const QString name = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(name, QByteArray(5000, 'o')));
    QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0640), 0);

    QVERIFY(fileio::writeDocument(name, "new"));
    QCOMPARE(readFile(name), "new" + fileio::savedTail());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page.htm")});
}

void FileIoTest::writesThroughSymbolicLinkToItsTarget()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    const QString target = path(QStringLiteral("real/page.htm"));
    const QString link = path(QStringLiteral("link.htm"));
    QVERIFY(writeFile(target, "old"));
    QVERIFY(QFile::link(target, link));

    QVERIFY(fileio::writeDocument(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(readFile(target), "new" + fileio::savedTail());
}

void FileIoTest::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<Source>("target");
    QTest::newRow("directory") << Source::Directory;
    // Must neither block waiting for a reader nor be replaced by a regular file.
    QTest::newRow("FIFO") << Source::Fifo;
    QTest::newRow("link to a FIFO") << Source::Link;
}

void FileIoTest::refusesWhatIsNoRegularFile()
{
    QFETCH(Source, target);
    const QString fifo = path(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString name = fifo;
    if (target == Source::Directory) {
        name = path(QStringLiteral("folder"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    } else if (target == Source::Link) {
        name = path(QStringLiteral("link"));
        QVERIFY(QFile::link(fifo, name));
    }

    QVERIFY(!fileio::writeDocument(name, "text"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));
}

void FileIoTest::readOnlyFolderWritesInPlaceOnlyWhereTheFileAllows()
{
    RUN_AS_NOBODY_WHEN_ROOT();

    const QString folder = path(QStringLiteral("folder"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    const QString writable = folder + QStringLiteral("/writable.htm");
    const QString readOnly = folder + QStringLiteral("/readonly.htm");
    QVERIFY(writeFile(writable, "old writable"));
    QVERIFY(writeFile(readOnly, "old read-only"));
    QCOMPARE(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const ino_t inode = inodeOf(writable);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    // No temporary file can go beside it, but the file itself can be written: in place.
    fileio::WriteError error;
    QVERIFY2(fileio::writeDocument(writable, "new", &error), qPrintable(fileio::describe(error)));
    QCOMPARE(readFile(writable), "new" + fileio::savedTail());
    QCOMPARE(inodeOf(writable), inode);

    // The copy of the old content kept during the write is gone once it is done.
    QCOMPARE(recoveryFolderEntries(), QStringList());

    QVERIFY(!fileio::writeDocument(readOnly, "new", &error));
    QCOMPARE(fileio::describe(error), QStringLiteral("You are not permitted to write this file."));
    QCOMPARE(readFile(readOnly), QByteArray("old read-only"));
    QVERIFY(!fileio::writeDocument(folder + QStringLiteral("/new.htm"), "new"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/new.htm")));

    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

void FileIoTest::fileTheUserMayNotWriteKeepsItsBytes_data()
{
    QTest::addColumn<Unwritable>("kind");
    QTest::newRow("mode 0444 in a writable folder") << Unwritable::ReadOnlyMode;
    QTest::newRow("mode 0444 through a symbolic link") << Unwritable::ReadOnlyModeViaLink;
    QTest::newRow("immutable") << Unwritable::Immutable;
    QTest::newRow("read-only mount") << Unwritable::ReadOnlyMount;
    QTest::newRow("mode 0444, saved by root") << Unwritable::ReadOnlyModeAsRoot;
}

// The new content goes to a temporary file renamed over the old one, which the folder
// allows whatever the file's own mode; a file the user may not write is still refused, and
// nothing is left beside it.
void FileIoTest::fileTheUserMayNotWriteKeepsItsBytes()
{
    QFETCH(Unwritable, kind);
    const bool byMode = kind == Unwritable::ReadOnlyMode || kind == Unwritable::ReadOnlyModeViaLink;
    if (byMode)
        RUN_AS_NOBODY_WHEN_ROOT();
    else if (::geteuid() != 0)
        QSKIP("only root may make a file immutable, mount a file system or write past the mode");

    const QString folder = path(QStringLiteral("folder"));
    SmallMount mount;
    if (kind == Unwritable::ReadOnlyMount) {
        if (const QString notMounted = mount.mount(QStringLiteral("tmpfs"), folder, QString());
            !notMounted.isEmpty())
            QSKIP(qPrintable(notMounted));
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    const QString file = folder + QStringLiteral("/page.htm");
    const QByteArray old = "the old page\r\n";
    QVERIFY(writeFile(file, old));
    const QByteArray encoded = QFile::encodeName(file);
    QString name = file;
    int immutable = -1;
    const auto restore = qScopeGuard([&] {
        int none = 0;
        if (immutable >= 0)
            ::ioctl(immutable, FS_IOC_SETFLAGS, &none), ::close(immutable);
    });
    switch (kind) {
    case Unwritable::ReadOnlyMode:
    case Unwritable::ReadOnlyModeAsRoot:
        QCOMPARE(::chmod(encoded.constData(), 0444), 0);
        break;
    case Unwritable::ReadOnlyModeViaLink:
        QCOMPARE(::chmod(encoded.constData(), 0444), 0);
        name = path(QStringLiteral("link.htm"));
        QVERIFY(QFile::link(file, name));
        break;
    case Unwritable::Immutable: {
        immutable = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(immutable >= 0);
        int flags = FS_IMMUTABLE_FL;
        if (::ioctl(immutable, FS_IOC_SETFLAGS, &flags) != 0) {
            ::close(immutable);
            immutable = -1;
            QSKIP("this file system keeps no immutable flag");
        }
        break;
    }
    case Unwritable::ReadOnlyMount:
        QCOMPARE(::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
        break;
    }
    struct stat before;
    QCOMPARE(::stat(encoded.constData(), &before), 0);

    fileio::WriteError error;
    const bool written = fileio::writeDocument(name, "new", &error);
    if (kind == Unwritable::ReadOnlyModeAsRoot) {
        QVERIFY2(written, qPrintable(fileio::describe(error)));
        QCOMPARE(readFile(file), "new" + fileio::savedTail());
        struct stat after;
        QCOMPARE(::stat(encoded.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, mode_t(0444));
    } else {
        QVERIFY(!written);
        QCOMPARE(fileio::describe(error),
                 QStringLiteral("You are not permitted to write this file."));
        QCOMPARE(readFile(file), old);
        struct stat after;
        QCOMPARE(::stat(encoded.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page.htm")});
    QCOMPARE(recoveryFolderEntries(), QStringList());
}

// A large file is read with a second thread; where the system allows no further thread
// (the user's process limit reached), it is read all the same, on this one.
void FileIoTest::readsLargeFileWhereNoThreadCanStart()
{
    SKIP_UNDER_LEAK_CHECKER();
    RUN_AS_NOBODY_WHEN_ROOT();

    QByteArray bytes;
    while (bytes.size() < (9 << 20))
        bytes += everyKindOfByte;
    const QString large = path(QStringLiteral("large.htm"));
    QVERIFY(writeFile(large, bytes));
    fileio::ReadableFile file(large);
    QCOMPARE(int(file.status()), int(fileio::ReadStatus::Ok));

    const struct rlimit none = {0, 0};
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
    bool threadStarted = true;
    try {
        std::thread([] {}).join();
    } catch (const std::system_error &) {
        threadStarted = false;
    }
    QVERIFY2(!threadStarted, "the process limit should keep any thread from starting");

    const std::optional<QByteArray> read = readThrough(file, true);
    QVERIFY(read);
    QVERIFY(*read == bytes);
}

// What cannot be synced at all (EINVAL: a pipe, /dev/null) counts as synced, for the save and
// the texts kept on the way out alike; a descriptor that is no file's fails.
enum class SyncTarget { DevNull, Pipe, ClosedDescriptor, RegularFile };

void FileIoTest::syncTakesAFileSystemThatCannotSync_data()
{
    QTest::addColumn<SyncTarget>("target");
    QTest::addColumn<bool>("synced");
    QTest::newRow("/dev/null") << SyncTarget::DevNull << true;
    QTest::newRow("pipe") << SyncTarget::Pipe << true;
    QTest::newRow("closed descriptor") << SyncTarget::ClosedDescriptor << false;
    QTest::newRow("regular file") << SyncTarget::RegularFile << true;
}

void FileIoTest::syncTakesAFileSystemThatCannotSync()
{
    QFETCH(SyncTarget, target);
    QFETCH(bool, synced);
    int fds[2] = {-1, -1};
    auto closeAll = qScopeGuard([&] {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    switch (target) {
    case SyncTarget::DevNull:
        fds[0] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        break;
    case SyncTarget::Pipe:
        QCOMPARE(::pipe2(fds, O_CLOEXEC), 0);
        break;
    case SyncTarget::ClosedDescriptor:
        fds[0] = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        QCOMPARE(::close(fds[0]), 0);
        QCOMPARE(fileio::syncFile(fds[0]), synced);
        fds[0] = -1;
        return;
    case SyncTarget::RegularFile:
        fds[0] = ::open(QFile::encodeName(path(QStringLiteral("synced"))).constData(),
                        O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        break;
    }
    QVERIFY(fds[0] >= 0);
    QCOMPARE(fileio::syncFile(fds[0]), synced);
}

// The copy handed to other programs is readable by nobody else, even where the umask would
// let everybody read a new file.
void FileIoTest::privateFileIsTheUsersAloneWhateverTheUmask()
{
    const mode_t mask = ::umask(0);
    auto restore = qScopeGuard([mask] { ::umask(mask); });
    const QString name = path(QStringLiteral("copy.htm"));
    QVERIFY(fileio::writePrivateFile(name, "<P>"));
    QCOMPARE(readFile(name), QByteArray("<P>"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(name).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
}

// A web page owned by the web server's user and readable only by its group stays so
// after root saves it.
void FileIoTest::savingKeepsOwnerGroupAndMode()
{
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const QString name = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(name, "old"));
    const QByteArray encoded = QFile::encodeName(name);
    QCOMPARE(::chown(encoded.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(encoded.constData(), 02640), 0);

    fileio::WriteError error;
    QVERIFY2(fileio::writeDocument(name, "new", &error), qPrintable(fileio::describe(error)));
    QCOMPARE(readFile(name), "new" + fileio::savedTail());
    struct stat st;
    QCOMPARE(::stat(encoded.constData(), &st), 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    QCOMPARE(st.st_mode & 07777, mode_t(02640));
}

void FileIoTest::hardLinkedFileIsWrittenInPlaceForEveryName()
{
    const QString first = path(QStringLiteral("page.htm"));
    const QString second = path(QStringLiteral("other-name.htm"));
    QVERIFY(writeFile(first, QByteArray(10000, 'o')));
    QCOMPARE(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()),
             0);

    fileio::WriteError error;
    QVERIFY2(fileio::writeDocument(second, "new", &error), qPrintable(fileio::describe(error)));
    const QByteArray expected = "new" + fileio::savedTail();
    QCOMPARE(readFile(first), expected);
    QCOMPARE(readFile(second), expected);
    QCOMPARE(inodeOf(first), inodeOf(second));
    QCOMPARE(recoveryFolderEntries(), QStringList());
}

void FileIoTest::failedWriteInPlaceKeepsOldBytesAndSaysWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    const QString noSpace = QStringLiteral("There is not enough free space on the disk.");
    // Checked before the first byte changes.
    QTest::newRow("file-size limit")
        << "limit" << QStringLiteral("The file would be larger than the system allows.");
    // The reservation fails before the first byte changes.
    QTest::newRow("full tmpfs") << "tmpfs" << noSpace;
    // No reservation is possible: the disk fills during the write and the old content
    // is put back from the copy.
    QTest::newRow("full ext2, nothing reserved") << "ext2" << noSpace;
}

// As a user who may write the file but not its folder.
void FileIoTest::failedWriteInPlaceKeepsOldBytesAndSaysWhy()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray old = QByteArray("the old page, which must survive\r\n").repeated(3000);
    const QString prepared = qEnvironmentVariable("TAPESTREL_TEST_FOLDER");
    SmallMount mount;

    if (prepared.isEmpty() && fault != QLatin1String("limit")) {
        // Root prepares the small disk, then the write runs as nobody.
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const QString folder = path(QStringLiteral("small"));
        const QString notRun = mount.mount(fault, folder, path(QStringLiteral("disk.img")));
        if (!notRun.isEmpty())
            QSKIP(qPrintable(notRun));
        QVERIFY(writeFile(folder + QStringLiteral("/page.htm"), old));
        // Fill the disk, leaving less room than the new text needs.
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        filler.resize(qMax<qint64>(0, filler.size() - 48 * 1024));
        const QByteArray encoded = QFile::encodeName(folder);
        QCOMPARE(::chown((encoded + "/page.htm").constData(), 65534, 65534), 0);
        QCOMPARE(::chown(encoded.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(m_dir->path().toLocal8Bit().constData(), 0755), 0);
        qputenv("TAPESTREL_TEST_FOLDER", encoded);
        const asnobody::Run run = asnobody::runCurrentTest();
        qunsetenv("TAPESTREL_TEST_FOLDER");
        if (!run.notRun.isEmpty())
            QSKIP(qPrintable(run.notRun));
        QVERIFY2(run.passed, run.output.constData());
        QCOMPARE(readFile(folder + QStringLiteral("/page.htm")), old);
        return;
    }
    if (prepared.isEmpty())
        RUN_AS_NOBODY_WHEN_ROOT();

    const QString folder = prepared.isEmpty() ? path(QStringLiteral("folder")) : prepared;
    const QString target = folder + QStringLiteral("/page.htm");
    if (prepared.isEmpty()) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(target, old));
    }
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const QByteArray text(1 << 20, 'n');
    fileio::WriteError error;
    bool written;
    {
        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        if (fault == QLatin1String("limit")) {
            struct rlimit limit = saved;
            limit.rlim_cur = 256 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        written = fileio::writeDocument(target, text, &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QVERIFY(!written);
    QCOMPARE(fileio::describe(error), reason);
    QVERIFY(readFile(target) == old);
    // Restored or never needed, the copy is gone.
    QCOMPARE(recoveryFolderEntries(), QStringList());
}

// Killed in the middle of writing a hard-linked file in place: the old content is in the
// recovery folder under the file's name, and the path was printed before the write.
void FileIoTest::killDuringWriteInPlaceLeavesTheNamedCopy()
{
    const QString target = qEnvironmentVariable("TAPESTREL_TEST_KILL_TARGET");
    if (!target.isEmpty()) {
        // The child: the write that is killed.
        fileio::writeDocument(target, QByteArray(4 << 20, 'n'));
        QFAIL("the write should have been killed");
    }
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is needed to kill the program at a known point of the write");
    const QString page = path(QStringLiteral("page.htm"));
    const QByteArray old = QByteArray("the old page\r\n").repeated(5000);
    QVERIFY(writeFile(page, old));
    QCOMPARE(::link(QFile::encodeName(page).constData(),
                    QFile::encodeName(path(QStringLiteral("link.htm"))).constData()),
             0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAPESTREL_TEST_KILL_TARGET"), page);
    env.insert(QStringLiteral("TAPESTREL_TEST_STATE"), path(QStringLiteral("state")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Killed as the new content is being cut to length, after every byte of it went in.
    child.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                         QStringLiteral("/dev/null"), QStringLiteral("-e"),
                         QStringLiteral("trace=ftruncate"), QStringLiteral("-e"),
                         QStringLiteral("inject=ftruncate:signal=SIGKILL"),
                         QCoreApplication::applicationFilePath(),
                         QString::fromLatin1(QTest::currentTestFunction())});
    QVERIFY(child.waitForFinished(-1));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    if (errors.contains(QLatin1String("PTRACE")) || errors.contains(QLatin1String("ptrace")))
        QSKIP("this machine does not let strace trace a program");
    QVERIFY2(readFile(page).startsWith("nnnn"), "the write had not begun when it was killed");

    const QStringList kept = recoveryFolderEntries();
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept.first().startsWith(QLatin1String("page.htm.old.")), qPrintable(kept.first()));
    const QString copy = fileio::recoveryFolder(false) + QLatin1Char('/') + kept.first();
    QVERIFY(readFile(copy) == old);
    QVERIFY2(errors.contains(copy), qPrintable(errors));
}

void FileIoTest::recoveryFilesAreListedNewestFirst()
{
    QStringList made;
    for (const char *name : {"/site/a.htm", "", "/site/b.htm"}) {
        int fd = -1;
        const QString file =
            fileio::createRecoveryFile(QString::fromLatin1(name), QStringLiteral("unsaved"), fd);
        QVERIFY(!file.isEmpty());
        QVERIFY(fileio::writeAll(fd, name, qstrlen(name)));
        ::close(fd);
        made.prepend(file);
    }
    // The modification times decide; make them differ whatever the clock's resolution.
    for (int i = 0; i < made.size(); ++i) {
        QFile f(made[i]);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-10 * i),
                              QFileDevice::FileModificationTime));
    }
    QStringList listed;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles())
        listed << f.path;
    QCOMPARE(listed, made);
    QCOMPARE(QFileInfo(made[1]).fileName().section(QLatin1Char('.'), 0, 1),
             QStringLiteral("Untitled.unsaved"));
    QCOMPARE(QFileInfo(made[0]).fileName().section(QLatin1Char('.'), 0, 2),
             QStringLiteral("b.htm.unsaved"));
    // Nobody else may read the user's unsaved text.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(fileio::recoveryFolder(false)).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
}

QTEST_GUILESS_MAIN(FileIoTest)
#include "tst_fileio.moc"
