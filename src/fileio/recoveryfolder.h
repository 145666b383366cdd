// SPDX-License-Identifier: GPL-3.0-or-later
// The folder in the user's state directory that keeps what must not be lost: the unsaved
// text of an editor that was told to end, and the old content of a file while it is
// written in place.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace fileio {

// "$XDG_STATE_HOME/tapestrel/recovery" ($HOME/.local/state when unset), or the same under
// the cache folder where the state folder cannot be made. Created (mode 0700) when create
// is true; empty when it cannot be.
QString recoveryFolder(bool create);

// Creates a new, empty file in the recovery folder (mode 0600) whose name starts with the
// file name of original ("Untitled" when empty) and tells what it holds and when it was
// made. Returns its path and the open descriptor in fd, or an empty path.
QString createRecoveryFile(const QString &original, const QString &what, int &fd);

struct RecoveryFile {
    QString path;
    QDateTime modified;
    qint64 size = 0;
};

// Every file in the recovery folder, the newest first.
QList<RecoveryFile> recoveryFiles();

// Writes all of bytes to fd, at its present position or, given an offset, at that offset
// without moving it; false (errno set) when any of it could not be written.
bool writeAll(int fd, const char *data, qint64 size, qint64 offset = -1);

} // namespace fileio
