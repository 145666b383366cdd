// SPDX-License-Identifier: GPL-3.0-or-later
// The folders in the user's state and cache directories that keep what must not be lost:
// the unsaved text of an editor that was told to end, the journals of documents with
// unsaved changes, and the old content of a file while it is written in place.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace fileio {

// Every place the editor may keep a text, in the order it tries them:
// "$XDG_STATE_HOME/tapestrel/recovery" ($HOME/.local/state when unset), then the same
// under the cache folder.
QStringList recoveryFolders();

// The first of the places that can be used. With create true it is made where missing;
// empty when none can be used. Without create it is the first place that is there and
// usable, or else the first place of all (for messages naming where nothing is kept).
QString recoveryFolder(bool create);

// Opens a place for use and returns its descriptor, or -1 (errno set). The two folders of
// the path under the base ("tapestrel" and "recovery") are made where missing, the last
// with mode 0700; neither may be a symbolic link or belong to another user, and a
// "recovery" folder the editor did not make is used only when nobody else may enter it.
// A folder is never given another mode.
int openRecoveryFolder(const QString &folder, bool create);

// Creates a new, empty file (mode 0600) in the first usable place, or in folder when one
// is given, whose name starts with the file name of original ("Untitled" when empty) and
// tells what it holds and when it was made. Returns its path and the open descriptor in
// fd, or an empty path.
QString createRecoveryFile(const QString &original, const QString &what, int &fd,
                           const QString &folder = QString());

// Writes bytes, synced, to a new recovery file, trying each place in turn until one takes
// them whole; a place that fails keeps nothing of them. The path, or empty.
QString keepInRecoveryFolder(const QString &original, const QString &what, QByteArrayView bytes);

struct RecoveryFile {
    QString path;
    QDateTime modified;
    qint64 size = 0;
};

// Every file in every usable place, the newest first; with journals false, without the
// journals of documents being edited (".journal" in their names).
QList<RecoveryFile> recoveryFiles(bool journals = true);

// Writes all of bytes to fd, at its present position or, given an offset, at that offset
// without moving it; false (errno set) when any of it could not be written.
bool writeAll(int fd, const char *data, qint64 size, qint64 offset = -1);

// Syncs the file's data to the disk. A file system that cannot sync (EINVAL, EROFS) is no
// failure: the bytes are as safe as that file system keeps anything. False (errno set)
// for any other error, a full disk found only now among them.
bool syncFile(int fd);

} // namespace fileio
