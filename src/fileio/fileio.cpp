// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/fileio.h"

#include "fileio/filenames.h"
#include "fileio/readahead.h"
#include "fileio/recoveryfolder.h"
#include "version.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

// A path the system would take as meant: not empty, without a NUL, which the system would
// read as the end of a shorter name, and with nothing that would change on its way there.
bool usablePath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0)) && isExactName(path);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

ReadStatus kindOf(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return ReadStatus::Ok;
    return S_ISDIR(st.st_mode) ? ReadStatus::CannotOpen : ReadStatus::CannotRead;
}

} // namespace

ReadableFile::ReadableFile(const QString &path)
{
    // A name the system would take for another: the system was never asked.
    if (!usablePath(path))
        return;
    const QByteArray name = encodeName(path);

    // Look before opening: opening a FIFO waits for a writer, and some devices act on
    // being opened at all.
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        m_error.systemError = errno;
        return;
    }
    if (m_error.kind = kindOf(st); m_error.kind != ReadStatus::Ok) {
        // A folder is what read() would refuse with EISDIR; any other kind the editor
        // refuses by itself, before the system is asked to open it.
        m_error.systemError = S_ISDIR(st.st_mode) ? EISDIR : 0;
        return;
    }

    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since.
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        m_error = {ReadStatus::CannotOpen, errno};
        return;
    }
    if (::fstat(m_fd, &st) != 0) {
        m_error = {ReadStatus::CannotRead, errno};
        return;
    }
    m_error.kind = kindOf(st);
    m_error.systemError = m_error.kind == ReadStatus::CannotOpen ? EISDIR : 0;
    m_size = st.st_size;
    m_opened = st;
}

bool ReadableFile::isStillAt(const QString &path) const
{
    struct stat now;
    if (m_fd < 0 || !usablePath(path) || ::stat(encodeName(path).constData(), &now) != 0)
        return false;
    const auto same = [](const struct timespec &a, const struct timespec &b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return now.st_dev == m_opened.st_dev && now.st_ino == m_opened.st_ino &&
           now.st_size == m_opened.st_size && same(now.st_mtim, m_opened.st_mtim) &&
           same(now.st_ctim, m_opened.st_ctim);
}

ReadableFile::~ReadableFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReadableFile::readFailed(int systemError)
{
    m_error = {ReadStatus::ReadFailed, systemError};
    return false;
}

bool ReadableFile::readPieces(const Take &take, bool readAhead, const Inspect &inspect)
{
    // A file that could not be opened is never read; one whose last read failed is tried
    // again.
    if (m_error.kind != ReadStatus::Ok && m_error.kind != ReadStatus::ReadFailed)
        return false;
    m_error = {ReadStatus::Ok, 0};
    // A second read starts again from the first byte.
    if (m_readBefore && ::lseek(m_fd, 0, SEEK_SET) != 0)
        return readFailed(errno);
    m_readBefore = true;
    // Read to the end of the file, not to the size the system gave.
    ReadAhead pieces(m_fd, readAhead, inspect ? ReadAhead::Inspect(inspect) : ReadAhead::Inspect());
    for (;;) {
        const char *data = nullptr;
        const ssize_t n = pieces.next(&data);
        if (n < 0)
            return readFailed(pieces.error());
        if (n == 0)
            return true;
        if (!take(data, n))
            return false;
    }
}

QByteArray generatorNotice()
{
    return QByteArrayLiteral("Created with Tapestrel " TAPESTREL_VERSION ", the HTML editor");
}

QByteArray savedTail()
{
    return "\r\n\r\n" + generatorNotice() + "\r\n";
}

namespace {

WriteFailure failureOf(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return WriteFailure::NoSpace;
    case EFBIG:
        return WriteFailure::TooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return WriteFailure::NotPermitted;
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::NoFolder;
    default:
        return WriteFailure::Other;
    }
}

bool fail(WriteError *error, WriteFailure failure, int err = 0)
{
    if (error) {
        error->kind = failure;
        error->systemError = err;
    }
    return false;
}

bool failWith(WriteError *error, int err)
{
    return fail(error, failureOf(err), err);
}

// Whether the user's file-size limit (ulimit -f) lets a file grow to size bytes.
bool withinSizeLimit(qint64 size)
{
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           rlim_t(size) <= limit.rlim_cur;
}

bool putAt(int fd, qint64 offset, const char *data, qint64 size)
{
    return writeAll(fd, data, size, offset);
}

// Copies size bytes from the start of one file to the start of another.
bool copyContent(int from, int to, qint64 size)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[1 << 20]);
    if (!buffer) {
        errno = ENOMEM;
        return false;
    }
    for (qint64 at = 0; at < size;) {
        const ssize_t n =
            ::pread(from, buffer.get(), size_t(qMin<qint64>(size - at, 1 << 20)), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        if (!putAt(to, at, buffer.get(), n))
            return false;
        at += n;
    }
    return true;
}

// The new file takes the old one's owner and group where this user may give them (root
// always; others the group when they belong to it), then its mode: changing the owner
// would clear the set-id bits.
void keepOwnerAndMode(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Neither may be given: the new file keeps this user's own.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        // Only a file system without modes of its own (FAT) refuses it, and there every
        // file has the mode the mount gives it, the new one as the old one did.
    }
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The target of the symbolic link name, taken from the link's folder; empty when name is
// no link.
QByteArray linkTarget(const QByteArray &name)
{
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        if (n < target.size()) {
            target.truncate(n);
            break;
        }
        target.resize(target.size() * 2);
    }
    const qsizetype slash = name.lastIndexOf('/');
    if (!target.startsWith('/') && slash >= 0)
        target.prepend(name.left(slash + 1));
    return target;
}

// The file a name leads to: symbolic links followed to their last target, even when that
// does not exist yet. Followed by the names' bytes, so a target whose name is no UTF-8 is
// the one written.
QString resolveLinks(const QString &path)
{
    QByteArray name = encodeName(path);
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray target = linkTarget(name);
        if (target.isEmpty())
            return decodeName(name);
        name = std::move(target);
    }
    return path;
}

// Whether this user may write the existing file at name, asked of the system with the
// effective ids, as opening it for writing would be: its mode, its immutable flag, a
// read-only mount. Root passes the mode, as with any other program.
bool mayWrite(const QByteArray &name, int &err)
{
    if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
        return true;
    err = errno;
    return false;
}

// The usual way: a temporary file beside the target, renamed over it when complete.
// folderRefused tells that the folder would take no new file at all.
bool replaceWhole(const QString &target, const struct stat *old, QByteArrayView text,
                  const QByteArray &tail, WriteError *error, bool &folderRefused,
                  const SaveWatch &watch)
{
    folderRefused = false;
    const QFileInfo info(target);
    const QByteArray stem = encodeName(info.path() + QStringLiteral("/.") + info.fileName() + '.');
    // Named as mkstemp would name it, but chosen here: the watch hears the name before the
    // file exists, so that no moment has the file without its name having been told.
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = stem;
        for (int i = 0; i < 6; ++i)
            temporary += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
        if (watch.writing)
            watch.writing(temporary);
        fd =
            ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int err = errno;
        folderRefused = err == EACCES || err == EPERM || err == EROFS;
        return failWith(error, err);
    }
    Descriptor file(fd);
    auto abandon = [&](int err) {
        ::unlink(temporary.constData());
        return failWith(error, err);
    };
    if (!withinSizeLimit(qint64(text.size()) + tail.size()))
        return abandon(EFBIG);
    if (!writeAll(fd, text.data(), text.size()) || !writeAll(fd, tail.constData(), tail.size()))
        return abandon(errno);
    if (old)
        keepOwnerAndMode(fd, *old);
    else if (::fchmod(fd, creationMode()) != 0) {
        // As above: a file system without modes of its own gives the file the mount's.
    }
    // Some file systems report a full disk only when the data goes out; find out while
    // the old file is still there.
    if (!syncFile(fd))
        return abandon(errno);
    struct stat complete;
    if (watch.replacing && ::fstat(fd, &complete) == 0)
        watch.replacing(complete);
    if (::rename(temporary.constData(), encodeName(target).constData()) != 0)
        return abandon(errno);
    const Descriptor folder(
        ::open(encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0 && !syncFile(folder.get())) {
        // The new file is complete and synced and has its name; a folder that cannot be
        // synced leaves the name to be written out by the system, and the save is done.
    }
    return true;
}

// Writing over the file itself, for hard links and folders that take no temporary file.
bool writeInPlace(const QString &target, QByteArrayView text, const QByteArray &tail,
                  WriteError *error)
{
    // Not blocking should the name have become a FIFO since it was looked at.
    Descriptor file(
        ::open(encodeName(target).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0)
        return failWith(error, errno);
    const int fd = file.get();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return failWith(error, errno);
    if (!S_ISREG(st.st_mode))
        return fail(error, WriteFailure::NotRegularFile);
    const qint64 oldSize = st.st_size;
    const qint64 newSize = qint64(text.size()) + tail.size();

    // Nothing of the file changes before the new content is sure to fit: within the size
    // limit, and with its blocks reserved where the file system can reserve them.
    if (!withinSizeLimit(newSize))
        return fail(error, WriteFailure::TooLarge, EFBIG);
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(newSize)) != 0) {
        const int err = errno;
        if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
            // Give back what a partial reservation took beyond the end.
            if (::ftruncate(fd, off_t(oldSize)) != 0) {
                // The reservation's error is the one to report.
            }
            return failWith(error, err);
        }
    }

    int copyFd = -1;
    const QString copyPath = createRecoveryFile(target, QStringLiteral("old"), copyFd);
    if (copyPath.isEmpty())
        return fail(error, WriteFailure::NoCopy, errno);
    const Descriptor copy(copyFd);
    const QByteArray copyName = encodeName(copyPath);
    if (!copyContent(fd, copyFd, oldSize) || !syncFile(copyFd)) {
        const int err = errno;
        ::unlink(copyName.constData());
        return fail(error, WriteFailure::NoCopy, err);
    }
    // Should the program die during the write, this is where the old content is.
    std::fprintf(stderr, "tapestrel: writing %s in place; its old content is kept in %s\n",
                 encodeName(target).constData(), copyName.constData());

    const bool written = putAt(fd, 0, text.data(), text.size()) &&
                         putAt(fd, text.size(), tail.constData(), tail.size()) &&
                         ::ftruncate(fd, off_t(newSize)) == 0 && syncFile(fd);
    if (written) {
        ::unlink(copyName.constData());
        return true;
    }
    const int err = errno;
    const bool restored =
        copyContent(copyFd, fd, oldSize) && ::ftruncate(fd, off_t(oldSize)) == 0 && syncFile(fd);
    if (restored)
        ::unlink(copyName.constData());
    failWith(error, err);
    if (error && !restored)
        error->keptCopy = copyPath;
    return false;
}

} // namespace

QString systemText(int systemError)
{
    return systemError ? QString::fromLocal8Bit(std::strerror(systemError)) : QString();
}

QString describe(const WriteError &error)
{
    QString text;
    switch (error.kind) {
    case WriteFailure::None:
        break;
    case WriteFailure::NoSpace:
        text = QStringLiteral("There is not enough free space on the disk.");
        break;
    case WriteFailure::TooLarge:
        text = QStringLiteral("The file would be larger than the system allows.");
        break;
    case WriteFailure::NotPermitted:
        text = QStringLiteral("You are not permitted to write this file.");
        break;
    case WriteFailure::NoFolder:
        text = QStringLiteral("The folder does not exist.");
        break;
    case WriteFailure::NotRegularFile:
        text = QStringLiteral("The name is not that of an ordinary file.");
        break;
    case WriteFailure::NoCopy:
        text = QStringLiteral("No copy of the old file could be kept while it is written.");
        break;
    case WriteFailure::Other:
        text = error.systemError == 0 ? QStringLiteral("The file could not be written.")
                                      : systemText(error.systemError) + QLatin1Char('.');
        break;
    }
    if (!error.keptCopy.isEmpty())
        text += QStringLiteral(" Its old content could not be put back and is kept in %1.")
                    .arg(error.keptCopy);
    return text;
}

bool writeDocument(const QString &path, QByteArrayView text, WriteError *error,
                   const SaveWatch &watch)
{
    if (!usablePath(path))
        return fail(error, WriteFailure::Other, EINVAL);
    // Replacing a device or a FIFO with a regular file, or writing into one, is never
    // what saving a document means.
    struct stat st;
    const bool present = ::stat(encodeName(path).constData(), &st) == 0;
    if (present && !S_ISREG(st.st_mode))
        return fail(error, WriteFailure::NotRegularFile);

    // Renaming a new file over the old one would replace even a file the user may not
    // write; such a file is a failed write and keeps its bytes.
    int refused = 0;
    if (present && !mayWrite(encodeName(path), refused))
        return failWith(error, refused);

    const QString target = resolveLinks(path);
    const QByteArray tail = savedTail();
    // Replacing one name of a hard-linked file would part it from the others.
    if (present && st.st_nlink > 1)
        return writeInPlace(target, text, tail, error);
    bool folderRefused = false;
    if (replaceWhole(target, present ? &st : nullptr, text, tail, error, folderRefused, watch))
        return true;
    if (present && folderRefused)
        return writeInPlace(target, text, tail, error);
    return false;
}

std::optional<bool> exists(const QString &path)
{
    if (!usablePath(path))
        return std::nullopt;
    struct stat st;
    if (::lstat(encodeName(path).constData(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return std::nullopt;
}

bool writePrivateFile(const QString &path, QByteArrayView bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A file others could read is not written at all.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    return file.write(bytes.data(), bytes.size()) == bytes.size() && file.commit();
}

} // namespace fileio
