// SPDX-License-Identifier: GPL-3.0-or-later
// The file module: reading a whole file (never blocking on FIFOs or devices) and the
// saved-document write, which keeps the old file whole on failure, keeps its permissions,
// writes through links and falls back to writing in place.
#include "asnobody.h"
#include "fileio/fileio.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <system_error>
#include <thread>

namespace {

const char everyKind[] = "<H1>CR LF</H1>\r\nLF\nCR\rNUL\0end \xff\xfe\xc3\x28 notice\r\n";
const QByteArray everyKindOfByte(everyKind, sizeof everyKind - 1);

using fixtures::readFile;
using fixtures::writeFile;

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class FileIoTest : public QObject {
    Q_OBJECT
private slots:
    void init();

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
    void readsLargeFileWhereNoThreadCanStart();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void FileIoTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void FileIoTest::readsWholeRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("bytes");
    const int ok = int(fileio::ReadStatus::Ok);
    const int cannotOpen = int(fileio::ReadStatus::CannotOpen);
    const int cannotRead = int(fileio::ReadStatus::CannotRead);
    const qint64 big = qint64(1) << 30;

    QTest::newRow("every kind of byte") << "fixture" << big << ok << everyKindOfByte;
    QTest::newRow("empty file") << "empty" << big << ok << QByteArray();
    QTest::newRow("exactly at the limit")
        << "fixture" << qint64(everyKindOfByte.size()) << ok << everyKindOfByte;
    QTest::newRow("one byte over the limit")
        << "fixture" << qint64(everyKindOfByte.size() - 1) << cannotRead << QByteArray();
    QTest::newRow("through a symbolic link") << "link" << big << ok << everyKindOfByte;
    QTest::newRow("missing") << "missing" << big << cannotOpen << QByteArray();
    QTest::newRow("empty name") << "empty name" << big << cannotOpen << QByteArray();
    QTest::newRow("name with a NUL") << "nul name" << big << cannotOpen << QByteArray();
    QTest::newRow("directory") << "directory" << big << cannotOpen << QByteArray();
    QTest::newRow("FIFO without a writer") << "fifo" << big << cannotRead << QByteArray();
    QTest::newRow("endless device") << "/dev/zero" << big << cannotRead << QByteArray();
    // Regular, says size 0, and fails with EIO on the first read.
    QTest::newRow("read error") << "/proc/self/mem" << big << cannotRead << QByteArray();
}

void FileIoTest::readsWholeRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);

    QString name = path(QStringLiteral("file.htm"));
    if (kind == QLatin1String("fixture")) {
        QVERIFY(writeFile(name, everyKindOfByte));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeFile(name, QByteArray()));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(path(QStringLiteral("target.htm")), everyKindOfByte));
        QVERIFY(QFile::link(path(QStringLiteral("target.htm")), name));
    } else if (kind == QLatin1String("empty name")) {
        name.clear();
    } else if (kind == QLatin1String("nul name")) {
        QVERIFY(writeFile(name, everyKindOfByte));
        name += QChar(0) + QStringLiteral("x");
    } else if (kind == QLatin1String("directory")) {
        name = m_dir->path();
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind.startsWith(QLatin1Char('/'))) {
        name = kind;
    }

    QByteArray read("left alone");
    QCOMPARE(int(fileio::readWholeFile(name, limit, read)), status);
    QCOMPARE(read, status == int(fileio::ReadStatus::Ok) ? bytes : QByteArray("left alone"));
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
    QString error;
    QVERIFY2(fileio::writeDocument(path(name), text, &error), qPrintable(error));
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
    QTest::addColumn<QString>("kind");
    QTest::newRow("directory") << "directory";
    // Must neither block waiting for a reader nor be replaced by a regular file.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a FIFO") << "link";
}

void FileIoTest::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    const QString fifo = path(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString name = fifo;
    if (kind == QLatin1String("directory")) {
        name = path(QStringLiteral("folder"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    } else if (kind == QLatin1String("link")) {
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
    QString error;
    QVERIFY2(fileio::writeDocument(writable, "new", &error), qPrintable(error));
    QCOMPARE(readFile(writable), "new" + fileio::savedTail());
    QCOMPARE(inodeOf(writable), inode);

    QVERIFY(!fileio::writeDocument(readOnly, "new"));
    QCOMPARE(readFile(readOnly), QByteArray("old read-only"));
    QVERIFY(!fileio::writeDocument(folder + QStringLiteral("/new.htm"), "new"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/new.htm")));

    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

// A large file is read with a second thread; where the system allows no further thread
// (the user's process limit reached), it is read all the same, on this one.
void FileIoTest::readsLargeFileWhereNoThreadCanStart()
{
    RUN_AS_NOBODY_WHEN_ROOT();

    QByteArray bytes;
    while (bytes.size() < (9 << 20))
        bytes += everyKindOfByte;
    const QString large = path(QStringLiteral("large.htm"));
    QVERIFY(writeFile(large, bytes));
    int fd = -1;
    qint64 size = 0;
    QCOMPARE(int(fileio::openForReading(large, qint64(1) << 30, fd, size)),
             int(fileio::ReadStatus::Ok));

    const struct rlimit none = {0, 0};
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
    bool threadStarted = true;
    try {
        std::thread([] {}).join();
    } catch (const std::system_error &) {
        threadStarted = false;
    }
    QVERIFY2(!threadStarted, "the process limit should keep any thread from starting");

    QByteArray read;
    const bool ok = fileio::readPieces(fd, qint64(1) << 30, [&read](const char *data, qint64 n) {
        read.append(data, n);
        return true;
    });
    ::close(fd);
    QVERIFY(ok);
    QVERIFY(read == bytes);
}

QTEST_GUILESS_MAIN(FileIoTest)
#include "tst_fileio.moc"
