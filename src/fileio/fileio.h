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

// Why a document could not be written, in words for the user.
enum class WriteFailure {
    None,
    NoSpace,
    TooLarge,
    NotPermitted,
    NoFolder,
    NotRegularFile,
    NoCopy,
    Other,
};
struct WriteError {
    WriteFailure failure = WriteFailure::None;
    // The system's own description, for the cases it alone can name.
    QString detail;
    // Where the old content of a file written in place is kept, when it could not be put
    // back after a failed write.
    QString keptCopy;
};
// One or two sentences saying why the write failed, and where the old content is kept.
QString describe(const WriteError &error);

// Writes text followed by savedTail() to path, replacing the file there. The new content
// goes to a temporary file that replaces the old one only when complete and synced, so on
// failure the old file is exactly as it was. An existing file keeps its mode, and its
// owner and group where the user may set them; a symbolic link is written through to its
// target. A path naming something other than a regular file is refused.
//
// A file with more than one name (hard links), or one whose folder cannot take a
// temporary file while the file itself is writable, is written in place, so that every
// name sees the new text: the file-size limit is checked and the space reserved before the
// first byte changes, and a copy of the old content is kept in the recovery folder until
// the new content is complete and synced. A failed write puts the old content back; if the
// program dies during the write, the copy stays there (its path is printed on standard
// error before the write begins).
bool writeDocument(const QString &path, QByteArrayView text, WriteError *error = nullptr);

// Whether something exists under the path; nothing when that cannot be told.
std::optional<bool> exists(const QString &path);

// Writes bytes as the whole of a file of the user's own (readable by nobody else), for
// copies the program hands to other programs; the file appears only once complete.
bool writePrivateFile(const QString &path, QByteArrayView bytes);

} // namespace fileio
