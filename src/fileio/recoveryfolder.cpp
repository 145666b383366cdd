// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/recoveryfolder.h"

#include "fileio/filenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

const QString placeTail = QStringLiteral("tapestrel/recovery");

// An XDG base folder: the variable when it holds an absolute path, otherwise the default
// under the home folder.
QString baseFolder(const char *variable, const char *underHome)
{
    const QString set = qEnvironmentVariable(variable);
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return set;
    const QString home = qEnvironmentVariable("HOME", QDir::homePath());
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + QLatin1String(underHome);
}

// Opens the folder name inside the folder at, never through a symbolic link, making it
// with mode when missing and create is set. -1 with errno set when it cannot be used.
int openOwnFolder(int at, const char *name, bool create, mode_t mode, bool privateOnly)
{
    bool made = false;
    if (create) {
        if (::mkdirat(at, name, mode) == 0)
            made = true;
        else if (errno != EEXIST)
            return -1;
    }
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    // Somebody else's folder, or one others may enter, is not where the user's text goes;
    // only a folder made here just now may be given the mode it was made for (the umask
    // may have taken bits from it).
    const bool others = (st.st_mode & 077) != 0;
    if (st.st_uid != ::geteuid() || (privateOnly && others && !made)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (made && (st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QStringList recoveryFolders()
{
    QStringList out;
    for (const QString &base :
         {baseFolder("XDG_STATE_HOME", ".local/state"), baseFolder("XDG_CACHE_HOME", ".cache")}) {
        if (!base.isEmpty())
            out << QDir::cleanPath(base) + QLatin1Char('/') + placeTail;
    }
    out.removeDuplicates();
    return out;
}

int openRecoveryFolder(const QString &folder, bool create)
{
    if (!folder.endsWith(QLatin1Char('/') + placeTail)) {
        errno = EINVAL;
        return -1;
    }
    // The base is the user's own choice (it may well be a link to another disk); the two
    // folders below it are the editor's.
    const QString base = folder.chopped(placeTail.size() + 1);
    if (create && !QDir().mkpath(base))
        return -1;
    const int baseFd =
        ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return -1;
    const int program = openOwnFolder(baseFd, "tapestrel", create, 0700, false);
    ::close(baseFd);
    if (program < 0)
        return -1;
    // The unsaved text is the user's own: nobody else may read it.
    const int fd = openOwnFolder(program, "recovery", create, 0700, true);
    const int saved = errno;
    ::close(program);
    errno = saved;
    return fd;
}

QString recoveryFolder(bool create)
{
    const QStringList places = recoveryFolders();
    for (const QString &folder : places) {
        const int fd = openRecoveryFolder(folder, create);
        if (fd >= 0) {
            ::close(fd);
            return folder;
        }
    }
    return create ? QString() : places.value(0);
}

QString createRecoveryFile(const QString &original, const QString &what, int &fd,
                           const QString &folder)
{
    fd = -1;
    const QString place = folder.isEmpty() ? recoveryFolder(true) : folder;
    if (place.isEmpty())
        return QString();
    const int dir = openRecoveryFolder(place, true);
    if (dir < 0)
        return QString();
    // Shown as the desktop shows it: the folder's listing leaves out names that are no
    // UTF-8, and --recover lists the folder.
    QString name = displayName(QFileInfo(original).fileName());
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString made;
    for (int n = 0; n < 1000 && made.isEmpty(); ++n) {
        QString file = QStringLiteral("%1.%2.%3").arg(name, what, stamp);
        if (n > 0)
            file += QLatin1Char('-') + QString::number(n);
        fd = ::openat(dir, QFile::encodeName(file).constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            made = place + QLatin1Char('/') + file;
        else if (errno != EEXIST)
            break;
    }
    const int saved = errno;
    ::close(dir);
    errno = saved;
    return made;
}

QString keepInRecoveryFolder(const QString &original, const QString &what, QByteArrayView bytes)
{
    for (const QString &folder : recoveryFolders()) {
        int fd = -1;
        const QString path = createRecoveryFile(original, what, fd, folder);
        if (path.isEmpty())
            continue;
        bool ok = writeAll(fd, bytes.data(), bytes.size()) && syncFile(fd);
        ok = ::close(fd) == 0 && ok;
        if (ok)
            return path;
        // Nothing half-written stays behind; the next place may have room.
        ::unlink(QFile::encodeName(path).constData());
    }
    return QString();
}

QList<RecoveryFile> recoveryFiles(bool journals)
{
    QList<RecoveryFile> out;
    for (const QString &folder : recoveryFolders()) {
        const int fd = openRecoveryFolder(folder, false);
        if (fd < 0)
            continue;
        ::close(fd);
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo &info : entries) {
            // The folder's own notes, and a journal being written afresh, are no texts.
            const QString name = info.fileName();
            if (name.startsWith(QLatin1Char('.')) ||
                (name.contains(QLatin1String(".journal.")) && name.endsWith(QLatin1String(".new"))))
                continue;
            if (!journals && name.contains(QLatin1String(".journal.")))
                continue;
            out.append({info.absoluteFilePath(), info.lastModified(), info.size()});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const RecoveryFile &a, const RecoveryFile &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path > b.path;
    });
    return out;
}

bool writeAll(int fd, const char *data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const auto piece = size_t(qMin<qint64>(size, 1 << 20));
        const ssize_t n =
            offset < 0 ? ::write(fd, data, piece) : ::pwrite(fd, data, piece, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

bool syncFile(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

} // namespace fileio
