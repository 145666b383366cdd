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

bool makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // The unsaved text is the user's own: nobody else may read it.
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return QFileInfo(path).isWritable();
}

} // namespace

QString recoveryFolder(bool create)
{
    const QString tail = QStringLiteral("/tapestrel/recovery");
    for (const QString &base :
         {baseFolder("XDG_STATE_HOME", ".local/state"), baseFolder("XDG_CACHE_HOME", ".cache")}) {
        if (base.isEmpty())
            continue;
        const QString folder = base + tail;
        if (!create)
            return folder;
        if (makeFolder(folder))
            return folder;
    }
    return QString();
}

QString createRecoveryFile(const QString &original, const QString &what, int &fd)
{
    fd = -1;
    const QString folder = recoveryFolder(true);
    if (folder.isEmpty())
        return QString();
    // Shown as the desktop shows it: the folder's listing leaves out names that are no
    // UTF-8, and --recover lists the folder.
    QString name = displayName(QFileInfo(original).fileName());
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    for (int n = 0; n < 1000; ++n) {
        QString path = QStringLiteral("%1/%2.%3.%4").arg(folder, name, what, stamp);
        if (n > 0)
            path += QLatin1Char('-') + QString::number(n);
        fd = ::open(QFile::encodeName(path).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return path;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

QList<RecoveryFile> recoveryFiles()
{
    QList<RecoveryFile> out;
    const QString folder = recoveryFolder(false);
    if (folder.isEmpty())
        return out;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : entries)
        out.append({info.absoluteFilePath(), info.lastModified(), info.size()});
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

} // namespace fileio
