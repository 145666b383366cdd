// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/fileio.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fileio {

namespace {

// A path Qt and the system would both take as meant: not empty and without a NUL, which
// the system would read as the end of a shorter name.
bool usablePath(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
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
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

ReadStatus kindOf(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return ReadStatus::Ok;
    return S_ISDIR(st.st_mode) ? ReadStatus::CannotOpen : ReadStatus::CannotRead;
}

// Reads to the end of the file. The size the system gave is only where to start: files
// under /proc report 0 and still hold bytes, and a file may grow while it is read; the
// limit holds whatever the size said.
ReadStatus readAll(int fd, qint64 size, qint64 maximumSize, QByteArray &out)
{
    try {
        QByteArray data;
        // One byte beyond the size, so the end of the file shows without growing. Reserved
        // first: a plain resize would round the block up to the next power of two.
        const qsizetype initial = qsizetype(qMin(size, maximumSize) + 1);
        data.reserve(initial);
        data.resize(initial);
        qint64 filled = 0;
        for (;;) {
            if (filled == data.size()) {
                if (filled > maximumSize)
                    return ReadStatus::CannotRead;
                data.resize(qsizetype(qMin(maximumSize + 1, filled + qMax<qint64>(filled, 65536))));
            }
            const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return ReadStatus::CannotRead;
            }
            if (n == 0)
                break;
            filled += n;
        }
        if (filled > maximumSize)
            return ReadStatus::CannotRead;
        data.truncate(qsizetype(filled));
        data.squeeze();
        out = std::move(data);
        return ReadStatus::Ok;
    } catch (const std::bad_alloc &) {
        return ReadStatus::CannotRead;
    }
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

ReadStatus openForReading(const QString &path, qint64 maximumSize, int &fd, qint64 &size)
{
    fd = -1;
    if (!usablePath(path))
        return ReadStatus::CannotOpen;
    const QByteArray name = QFile::encodeName(path);

    // Look before opening: opening a FIFO waits for a writer, and some devices act on
    // being opened at all.
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return ReadStatus::CannotOpen;
    if (const ReadStatus kind = kindOf(st); kind != ReadStatus::Ok)
        return kind;

    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since.
    Descriptor opened(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (opened.get() < 0)
        return ReadStatus::CannotOpen;
    if (::fstat(opened.get(), &st) != 0)
        return ReadStatus::CannotRead;
    if (const ReadStatus kind = kindOf(st); kind != ReadStatus::Ok)
        return kind;
    if (st.st_size > maximumSize)
        return ReadStatus::CannotRead;
    fd = opened.release();
    size = st.st_size;
    return ReadStatus::Ok;
}

bool readPieces(int fd, qint64 maximumSize, const std::function<bool(const char *, qint64)> &take)
{
    // Read to the end of the file, not to the size the system gave: files under /proc
    // report 0 and still hold bytes, and a file may grow while it is read. A large file
    // is read by a second thread into one buffer while take() works on the other.
    constexpr qsizetype piece = 4 << 20;
    constexpr ssize_t vacant = -2, failed = -1;
    std::unique_ptr<char[]> buffers[2];
    try {
        buffers[0].reset(new char[piece]);
        buffers[1].reset(new char[piece]);
    } catch (const std::bad_alloc &) {
        return false;
    }
    auto readInto = [fd](char *buffer) {
        ssize_t n;
        do
            n = ::read(fd, buffer, piece);
        while (n < 0 && errno == EINTR);
        return n < 0 ? failed : n;
    };

    struct stat st;
    bool large = ::fstat(fd, &st) == 0 && st.st_size >= 2 * piece;
    std::mutex mutex;
    std::condition_variable changed;
    ssize_t filled[2] = {vacant, vacant}; // bytes ready, 0 at the end, vacant or failed
    bool stop = false;
    std::thread reader;
    // Where no thread can start (the process limit reached), this one reads alone.
    if (large)
        try {
            reader = std::thread([&] {
                for (int i = 0;; i ^= 1) {
                    {
                        std::unique_lock lock(mutex);
                        changed.wait(lock, [&] { return filled[i] == vacant || stop; });
                        if (stop)
                            return;
                    }
                    const ssize_t n = readInto(buffers[i].get());
                    {
                        std::lock_guard lock(mutex);
                        filled[i] = n;
                    }
                    changed.notify_all();
                    if (n <= 0)
                        return;
                }
            });
        } catch (const std::system_error &) {
            large = false;
        }

    bool ok = true;
    qint64 total = 0;
    for (int i = 0;; i ^= 1) {
        ssize_t n;
        if (large) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return filled[i] != vacant; });
            n = filled[i];
        } else {
            n = readInto(buffers[i].get());
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        total += n;
        if (total > maximumSize || !take(buffers[i].get(), n)) {
            ok = false;
            break;
        }
        if (large) {
            {
                std::lock_guard lock(mutex);
                filled[i] = vacant;
            }
            changed.notify_all();
        }
    }
    if (large) {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        reader.join();
    }
    return ok;
}

ReadStatus readWholeFile(const QString &path, qint64 maximumSize, QByteArray &bytes)
{
    int fd = -1;
    qint64 size = 0;
    if (const ReadStatus status = openForReading(path, maximumSize, fd, size);
        status != ReadStatus::Ok)
        return status;
    const Descriptor opened(fd);
    return readAll(opened.get(), size, maximumSize, bytes);
}

QByteArray generatorNotice()
{
    return QByteArrayLiteral("Created with Tapestrel 2.0, the HTML editor");
}

QByteArray savedTail()
{
    return "\r\n\r\n" + generatorNotice() + "\r\n";
}

bool writeDocument(const QString &path, QByteArrayView text, QString *error)
{
    if (!usablePath(path)) {
        setError(error, QStringLiteral("not a usable file name"));
        return false;
    }
    // Replacing a device or a FIFO with a regular file, or writing into one, is never
    // what saving a document means.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral("not a regular file"));
        return false;
    }

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered: each write reaches the system at once and reports what it really wrote.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, file.errorString());
        return false;
    }
    // A short write (a full disk, a file-size limit) is reported as success further
    // down, so every write must have written all of its bytes.
    auto put = [&file](QByteArrayView bytes) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    };
    const QByteArray tail = savedTail();
    bool ok = put(text) && put(tail) && file.flush() && file.error() == QFileDevice::NoError;
    // Some file systems report a full disk only when the data goes out; find out here
    // while the old file can still be kept. File systems that cannot sync are no failure.
    if (ok && ::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        ok = false;
    if (!ok) {
        setError(error, file.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errno))
                                                     : file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

std::optional<bool> exists(const QString &path)
{
    if (!usablePath(path))
        return std::nullopt;
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    return std::nullopt;
}

} // namespace fileio
