// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a document file whole, and writing the saved-document format so that a failed
// write never harms the file that was there before.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace fileio {

enum class ReadStatus {
    Ok,
    // Missing, not permitted, not a valid name, or a directory.
    CannotOpen,
    // Opened but not read in full: a read error, larger than the limit, out of memory, or
    // not a regular file (a FIFO, a device, a socket), which is never read at all.
    CannotRead,
};

// Opens the file at path for reading when it is a regular file no larger than maximumSize,
// without blocking on FIFOs or touching devices. On Ok, fd is open (the caller closes it)
// and size is the size the system reports.
ReadStatus openForReading(const QString &path, qint64 maximumSize, int &fd, qint64 &size);
// Reads fd to its end in pieces, handing each to take; false when a read fails, the total
// passes maximumSize, or take refuses a piece.
bool readPieces(int fd, qint64 maximumSize, const std::function<bool(const char *, qint64)> &take);

// Reads the whole file at path into bytes. Only regular files are read, so a FIFO or a
// device can neither block nor feed bytes for ever; a file beyond maximumSize is refused
// before any of it is read. bytes is left alone unless the result is Ok.
ReadStatus readWholeFile(const QString &path, qint64 maximumSize, QByteArray &bytes);

// The one-line notice that ends every saved document, without its line end.
QByteArray generatorNotice();
// What a saved document holds after its text: line end, empty line, notice, line end.
QByteArray savedTail();

// Writes text followed by savedTail() to path, replacing the file there. The new content
// goes to a temporary file that replaces the old one only when complete, so on failure
// the old file is exactly as it was. An existing file keeps its permissions, a symbolic
// link is written through to its target, and where the folder cannot take a temporary
// file but the file itself is writable, the file is written in place. A path naming
// something other than a regular file (a directory, a device, a FIFO) is refused.
// On failure returns false and, when error is given, says why.
bool writeDocument(const QString &path, QByteArrayView text, QString *error = nullptr);

// Whether something exists under the path; nothing when that cannot be told.
std::optional<bool> exists(const QString &path);

} // namespace fileio
