// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/journal.h"

#include "fileio/recoveryfolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fileio {

namespace journal {

namespace {

constexpr qsizetype magicSize = sizeof magic - 1;
// No record is larger than the largest document and a little more.
constexpr quint32 largestBody = (quint32(1) << 31) + 4096;

void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void putU64(QByteArray &out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void putBytes(QByteArray &out, QByteArrayView bytes)
{
    putU32(out, quint32(bytes.size()));
    out.append(bytes);
}

quint64 getU(const char *p, int n)
{
    quint64 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// Reads from a record's body in order; ok goes false once anything is missing.
struct Reader {
    QByteArrayView body;
    qsizetype at = 0;
    bool ok = true;
    quint64 number(int n)
    {
        if (!ok || body.size() - at < n) {
            ok = false;
            return 0;
        }
        const quint64 v = getU(body.data() + at, n);
        at += n;
        return v;
    }
    QByteArray bytes()
    {
        const quint64 n = number(4);
        if (!ok || quint64(body.size() - at) < n) {
            ok = false;
            return {};
        }
        const QByteArray out = body.sliced(at, qsizetype(n)).toByteArray();
        at += qsizetype(n);
        return out;
    }
};

QByteArray wrap(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size() + 8);
    putU32(out, quint32(body.size()));
    out.append(body);
    putU32(out, crc32(body));
    return out;
}

// Read once: the first journal of a run begins on the first typed key.
const QByteArray &bootId()
{
    static const QByteArray id = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    }();
    return id;
}

const QByteArray &hostName()
{
    static const QByteArray name = QSysInfo::machineHostName().toUtf8();
    return name;
}

bool parseHeader(QByteArrayView body, Header &h)
{
    Reader r{body};
    if (r.number(1) != 'H')
        return false;
    h.path = r.bytes();
    h.size = qint64(r.number(8));
    h.mtimeNs = qint64(r.number(8));
    h.sha256 = r.bytes();
    h.baseIsFile = r.number(1) != 0;
    h.utf8 = r.number(1) != 0;
    h.pid = qint64(r.number(8));
    h.host = r.bytes();
    h.bootId = r.bytes();
    return r.ok;
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char b : bytes)
        c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray headerRecord(const Header &h)
{
    QByteArray body(1, 'H');
    putBytes(body, h.path);
    putU64(body, quint64(h.size));
    putU64(body, quint64(h.mtimeNs));
    putBytes(body, h.sha256);
    body.append(char(h.baseIsFile ? 1 : 0));
    body.append(char(h.utf8 ? 1 : 0));
    putU64(body, quint64(h.pid));
    putBytes(body, h.host);
    putBytes(body, h.bootId);
    return wrap(body);
}

QByteArray editRecord(qint64 position, qint64 deleted, QByteArrayView inserted)
{
    QByteArray body;
    body.reserve(17 + inserted.size());
    body.append('E');
    putU64(body, quint64(position));
    putU64(body, quint64(deleted));
    body.append(inserted);
    return wrap(body);
}

SavedFile savedFile(const struct stat &complete)
{
    SavedFile saved;
    saved.device = quint64(complete.st_dev);
    saved.inode = quint64(complete.st_ino);
    saved.size = complete.st_size;
    saved.mtimeNs = qint64(complete.st_mtim.tv_sec) * 1000000000 + complete.st_mtim.tv_nsec;
    return saved;
}

QByteArray savedRecord(const SavedFile &saved)
{
    QByteArray body(1, 'S');
    putU64(body, saved.device);
    putU64(body, saved.inode);
    putU64(body, quint64(saved.size));
    putU64(body, quint64(saved.mtimeNs));
    return wrap(body);
}

QByteArray temporaryRecord(QByteArrayView temporary)
{
    QByteArray body(1, 'T');
    body.append(temporary);
    return wrap(body);
}

void setOwner(Header &header)
{
    header.pid = ::getpid();
    header.host = hostName();
    header.bootId = bootId();
}

bool ownerIsAlive(const Header &header)
{
    if (header.host != hostName() || header.bootId != bootId())
        return false;
    if (header.pid <= 0)
        return false;
    return ::kill(pid_t(header.pid), 0) == 0 || errno == EPERM;
}

bool readHeader(const QString &path, Header &header)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.read(magicSize) != QByteArrayView(magic, magicSize))
        return false;
    const QByteArray length = f.read(4);
    if (length.size() != 4)
        return false;
    const quint64 n = getU(length.constData(), 4);
    if (n > 1 << 20)
        return false;
    const QByteArray body = f.read(qint64(n));
    const QByteArray crc = f.read(4);
    if (body.size() != qsizetype(n) || crc.size() != 4 || getU(crc.constData(), 4) != crc32(body))
        return false;
    return parseHeader(body, header);
}

QByteArray fileDigest(const QByteArray &path, qint64 &size, qint64 &mtimeNs)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat before;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    std::array<char, 1 << 16> piece;
    while (ok) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        hash.addData(QByteArrayView(piece.data(), n));
    }
    struct stat after;
    ok = ok && ::fstat(fd, &after) == 0 && after.st_size == before.st_size &&
         after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
         after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    ::close(fd);
    if (!ok)
        return {};
    size = before.st_size;
    mtimeNs = qint64(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec;
    return hash.result();
}

namespace {

// Walks the records after the header of the journal at path by their lengths. Only a save's
// marks are read whole (their checksum checked); visit is told each record's kind, and a
// mark's body. The walk ends at the first record cut short or harmed.
void walkRecords(const QString &path,
                 const std::function<void(char kind, const QByteArray &mark)> &visit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(magicSize) != QByteArrayView(magic, magicSize))
        return;
    bool first = true;
    for (;;) {
        const QByteArray length = f.read(4);
        if (length.size() != 4)
            return;
        const quint64 n = getU(length.constData(), 4);
        if (n == 0 || n > largestBody)
            return;
        const qint64 at = f.pos();
        char kind = 0;
        if (!f.getChar(&kind))
            return;
        if (!first && (kind == 'S' || kind == 'T') && n <= 4096) {
            f.seek(at);
            const QByteArray body = f.read(qint64(n));
            const QByteArray check = f.read(4);
            if (body.size() != qsizetype(n) || check.size() != 4 ||
                getU(check.constData(), 4) != crc32(body))
                return;
            visit(kind, body);
            continue;
        }
        if (!first)
            visit(kind, QByteArray());
        first = false;
        if (!f.seek(at + qint64(n) + 4))
            return;
    }
}

} // namespace

bool savedAsItsFile(const QString &path, const Header &header)
{
    if (header.path.isEmpty())
        return false;
    // An edit after a mark means that save did not take the text.
    SavedFile saved;
    walkRecords(path, [&saved](char kind, const QByteArray &mark) {
        if (kind == 'E')
            saved = SavedFile();
        if (kind != 'S' || mark.size() != 33)
            return;
        Reader r{mark};
        r.number(1);
        saved.device = r.number(8);
        saved.inode = r.number(8);
        saved.size = qint64(r.number(8));
        saved.mtimeNs = qint64(r.number(8));
    });
    struct stat st;
    return saved.size >= 0 && ::stat(header.path.constData(), &st) == 0 &&
           quint64(st.st_dev) == saved.device && quint64(st.st_ino) == saved.inode &&
           st.st_size == saved.size &&
           qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == saved.mtimeNs;
}

void removeLeftTemporaries(const QString &path, const Header &header)
{
    if (header.path.isEmpty())
        return;
    // Only a save's own name beside the file is taken: a dot, the file's name, a dot and
    // six characters.
    const qsizetype slash = header.path.lastIndexOf('/');
    const QByteArray prefix = header.path.left(slash + 1) + '.' + header.path.mid(slash + 1) + '.';
    walkRecords(path, [&prefix](char kind, const QByteArray &mark) {
        if (kind != 'T')
            return;
        const QByteArray temporary = mark.mid(1);
        struct stat st;
        if (temporary.size() == prefix.size() + 6 && temporary.startsWith(prefix) &&
            !temporary.mid(prefix.size()).contains('/') &&
            ::lstat(temporary.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlink(temporary.constData());
    });
}

Rebuilt rebuild(const QString &path)
{
    Rebuilt out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    if (!all.startsWith(QByteArrayView(magic, magicSize)))
        return out;
    qsizetype at = magicSize;
    bool first = true;
    out.outcome = Outcome::Whole;
    while (at < all.size()) {
        if (all.size() - at < 4) {
            out.outcome = Outcome::CutShort;
            break;
        }
        const quint64 n = getU(all.constData() + at, 4);
        if (n > largestBody) {
            out.outcome = Outcome::Damaged;
            break;
        }
        if (quint64(all.size() - at - 4) < n + 4) {
            out.outcome = Outcome::CutShort;
            break;
        }
        const QByteArrayView body(all.constData() + at + 4, qsizetype(n));
        if (getU(all.constData() + at + 4 + qsizetype(n), 4) != crc32(body)) {
            out.outcome = Outcome::Damaged;
            break;
        }
        at += 8 + qsizetype(n);
        if (first) {
            first = false;
            if (!parseHeader(body, out.header)) {
                out.outcome = Outcome::Unreadable;
                return out;
            }
            if (out.header.baseIsFile) {
                QFile base(QFile::decodeName(out.header.path));
                if (!base.open(QIODevice::ReadOnly)) {
                    out.outcome = Outcome::NotItsFile;
                    return out;
                }
                out.text = base.readAll();
                if (out.text.size() != out.header.size ||
                    QCryptographicHash::hash(out.text, QCryptographicHash::Sha256) !=
                        out.header.sha256) {
                    out.text.clear();
                    out.outcome = Outcome::NotItsFile;
                    return out;
                }
            }
            continue;
        }
        // A save's marks change nothing of the text.
        if (!body.isEmpty() && (body.front() == 'S' || body.front() == 'T'))
            continue;
        Reader r{body};
        const quint64 kind = r.number(1);
        const quint64 position = r.number(8);
        const quint64 deleted = r.number(8);
        if (!r.ok || kind != 'E' || position > quint64(out.text.size()) ||
            deleted > quint64(out.text.size()) - position) {
            out.outcome = Outcome::Damaged;
            break;
        }
        out.text.replace(qsizetype(position), qsizetype(deleted), body.sliced(r.at));
    }
    if (first)
        out.outcome = Outcome::Unreadable;
    return out;
}

} // namespace journal

namespace {

// The folder's own entry for a file just made or renamed into it, on the disk: without it a
// power cut can lose the name of a file whose bytes were synced.
void syncFolderOf(const QString &path)
{
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    syncFile(dir);
    ::close(dir);
}

} // namespace

JournalWriter::JournalWriter()
{
    try {
        m_thread = std::thread([this] { run(); });
        m_syncer = std::thread([this] { syncLoop(); });
    } catch (const std::system_error &) {
        // The system starts no thread (the user's process limit reached): a writer that
        // has failed from the start, and the editing goes on without it.
        stopThreads();
        m_failed = true;
    }
}

JournalWriter::~JournalWriter()
{
    stopThreads();
    if (m_fd >= 0)
        ::close(m_fd);
}

void JournalWriter::stopThreads()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    {
        const std::lock_guard lock(m_syncMutex);
        m_stopSync = true;
    }
    m_syncWake.notify_all();
    if (m_syncer.joinable())
        m_syncer.join();
}

void JournalWriter::setFailureHandler(std::function<void()> handler)
{
    const std::lock_guard lock(m_mutex);
    m_onFailure = std::move(handler);
}

void JournalWriter::start(const QString &folder, const QString &original,
                          const journal::Header &header)
{
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({Kind::Start, QByteArray(), header, folder, original});
    m_wake.notify_one();
}

void JournalWriter::discard()
{
    QString path;
    {
        const std::lock_guard lock(m_mutex);
        m_discarded = true;
        path = m_path;
    }
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

void JournalWriter::setFailed()
{
    std::function<void()> handler;
    {
        const std::lock_guard lock(m_mutex);
        m_failed = true;
        handler = m_onFailure;
    }
    if (handler)
        handler();
}

void JournalWriter::append(QByteArray record)
{
    const std::lock_guard lock(m_mutex);
    if (!m_queue.empty() && m_queue.back().kind == Kind::Records) {
        m_queue.back().bytes.append(record);
        // The writer takes these at the end of the batch it is gathering.
        return;
    }
    m_queue.push_back({Kind::Records, std::move(record), {}, {}, {}});
    m_wake.notify_one();
}

void JournalWriter::compact(const journal::Header &header, QByteArray text)
{
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({Kind::Compact, std::move(text), header, {}, {}});
    m_wake.notify_one();
}

void JournalWriter::remove()
{
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({Kind::Remove, {}, {}, {}, {}});
    m_wake.notify_one();
}

void JournalWriter::close()
{
    const std::lock_guard lock(m_mutex);
    m_queue.push_back({Kind::Close, {}, {}, {}, {}});
    m_wake.notify_one();
}

void JournalWriter::flush()
{
    // Without its thread nothing would ever end the wait.
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_mutex);
    m_queue.push_back({Kind::Close, QByteArray("sync"), {}, {}, {}});
    m_wake.notify_one();
    m_done.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

bool JournalWriter::baseLost() const
{
    const std::lock_guard lock(m_mutex);
    return m_baseLost;
}

bool JournalWriter::failed() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed;
}

QString JournalWriter::path() const
{
    const std::lock_guard lock(m_mutex);
    return m_path;
}

void JournalWriter::run()
{
    using namespace std::chrono;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            m_done.notify_all();
            if (m_stop)
                break;
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            continue;
        }
        // Typing goes on for a moment: its edits go out together.
        if (!m_stop && m_queue.size() == 1 && m_queue.front().kind == Kind::Records)
            m_wake.wait_for(lock, milliseconds(200),
                            [this] { return m_queue.size() > 1 || m_stop; });
        std::deque<Op> work;
        work.swap(m_queue);
        m_busy = true;
        lock.unlock();
        for (Op &op : work)
            perform(op);
        lock.lock();
        m_busy = false;
    }
}

void JournalWriter::syncLoop()
{
    std::unique_lock lock(m_syncMutex);
    while (!m_stopSync) {
        m_syncWake.wait_for(lock, std::chrono::seconds(2), [this] { return m_stopSync; });
        if (m_stopSync)
            break;
        lock.unlock();
        syncNow();
        lock.lock();
    }
}

void JournalWriter::syncNow()
{
    if (!m_dirty.exchange(false))
        return;
    const std::lock_guard fdLock(m_fdMutex);
    if (m_fd >= 0)
        ::fdatasync(m_fd);
}

void JournalWriter::replaceFd(int fd)
{
    const std::lock_guard fdLock(m_fdMutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool JournalWriter::writeOut(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    if (writeAll(m_fd, bytes.constData(), bytes.size())) {
        m_dirty = true;
        return true;
    }
    // A full disk or a failing one: the journal is given up, so that a rebuilt text is never
    // one that silently misses later edits.
    ::unlink(QFile::encodeName(m_path).constData());
    replaceFd(-1);
    setFailed();
    return false;
}

void JournalWriter::perform(Op &op)
{
    switch (op.kind) {
    case Kind::Start: {
        // Made here, not in the thread that typed: the folder may need making, and the name
        // takes the local time.
        int fd = -1;
        const QString path =
            createRecoveryFile(op.original, QStringLiteral("journal"), fd, op.folder);
        if (path.isEmpty()) {
            setFailed();
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (m_discarded) {
                ::unlink(QFile::encodeName(path).constData());
                ::close(fd);
                return;
            }
            m_path = path;
        }
        replaceFd(fd);
        journal::Header header = op.header;
        if (header.baseIsFile) {
            qint64 size = -1;
            qint64 mtime = -1;
            header.sha256 = journal::fileDigest(header.path, size, mtime);
            if (header.sha256.isEmpty() || size != header.size || mtime != header.mtimeNs) {
                const std::lock_guard lock(m_mutex);
                m_baseLost = true;
                return;
            }
        }
        if (writeOut(QByteArray(journal::magic, sizeof journal::magic - 1) +
                     journal::headerRecord(header)))
            syncFolderOf(path);
        return;
    }
    case Kind::Records: {
        bool lost = false;
        {
            const std::lock_guard lock(m_mutex);
            lost = m_baseLost || m_failed;
        }
        if (!lost)
            writeOut(op.bytes);
        return;
    }
    case Kind::Compact: {
        {
            const std::lock_guard lock(m_mutex);
            if (m_failed || m_discarded || m_path.isEmpty())
                return;
        }
        const QByteArray fresh = QFile::encodeName(m_path + QLatin1String(".new"));
        const int fd =
            ::open(fresh.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        const QByteArray bytes = QByteArray(journal::magic, sizeof journal::magic - 1) +
                                 journal::headerRecord(op.header) +
                                 journal::editRecord(0, 0, op.bytes);
        const bool ok = fd >= 0 && writeAll(fd, bytes.constData(), bytes.size()) &&
                        ::fdatasync(fd) == 0 &&
                        ::rename(fresh.constData(), QFile::encodeName(m_path).constData()) == 0;
        if (!ok) {
            if (fd >= 0)
                ::close(fd);
            ::unlink(fresh.constData());
            // The old journal is whole but stops short of the text; it goes too.
            ::unlink(QFile::encodeName(m_path).constData());
            setFailed();
            return;
        }
        replaceFd(fd);
        syncFolderOf(m_path);
        const std::lock_guard lock(m_mutex);
        m_baseLost = false;
        return;
    }
    case Kind::Remove:
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
        replaceFd(-1);
        return;
    case Kind::Close:
        m_dirty = true;
        syncNow();
        if (op.bytes.isEmpty())
            replaceFd(-1);
        return;
    }
}

} // namespace fileio
