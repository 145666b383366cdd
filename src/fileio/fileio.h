// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a document file whole, and writing the saved-document format so that a failed
// write never harms the file that was there before.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace fileio {

// Why a file could not be read or written, told the same way in both directions: the kind
// of failure, which decides what the user is told, and the system's error number (errno)
// behind it; 0 where the editor refused by itself, with no system call failing.
template <typename Kind> struct FileError {
    Kind kind{};
    int systemError = 0;
};

// The system's own words for an error number, as strerror() gives them; empty for 0.
QString systemText(int systemError);

enum class ReadStatus {
    Ok,
    // Missing, not permitted, not a valid name, or a directory.
    CannotOpen,
    // Not a regular file (a FIFO, a device, a socket), which is never read at all.
    CannotRead,
    // Opened, but a read failed, or no memory could be had for reading, before the end.
    ReadFailed,
};
using ReadError = FileError<ReadStatus>;

// A document file open for reading, closed when this goes. Only a regular file is opened:
// opening a FIFO would wait for a writer, and some devices act on being opened at all.
class ReadableFile {
public:
    explicit ReadableFile(const QString &path);
    ~ReadableFile();
    ReadableFile(const ReadableFile &) = delete;
    ReadableFile &operator=(const ReadableFile &) = delete;

    ReadStatus status() const { return m_error.kind; }
    // Why the file could not be opened or read to its end; Ok after a read that take
    // refused or that reached the end.
    ReadError error() const { return m_error; }
    // The size the system reported on opening. Only a hint: files under /proc report 0
    // and still hold bytes, and a file may grow or shrink while it is read.
    qint64 size() const { return m_size; }

    // A piece of the file; false from it stops the read.
    using Take = std::function<bool(const char *data, qint64 size)>;
    // A piece of the file as soon as it is read, before take has it.
    using Inspect = std::function<void(const char *data, qint64 size)>;
    // Reads from the start to the end of the file, handing each piece to take in order;
    // false when a read fails (error() says why) or take refuses a piece. With readAhead
    // a second thread reads the next piece while take works on this one, unless no thread
    // can start. Each call reads the file from its start again. inspect, when given, sees
    // each piece first, in order, on the thread that read it: with readAhead, the second
    // thread, while take works on the piece before.
    bool readPieces(const Take &take, bool readAhead, const Inspect &inspect = {});

    // Whether path names this file, unchanged since it was opened: the same file of the
    // same size, written and changed last at the same times.
    bool isStillAt(const QString &path) const;

private:
    bool readFailed(int systemError);

    int m_fd = -1;
    struct stat m_opened {};
    ReadError m_error{ReadStatus::CannotOpen, 0};
    qint64 m_size = 0;
    bool m_readBefore = false;
};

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
struct WriteError : FileError<WriteFailure> {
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
//
// The watch, where given, is told of the temporary file as the write goes (never for a write
// in place): its name once it is made, before any byte goes into it, and the complete,
// synced file just before it is renamed over the old one.
struct SaveWatch {
    std::function<void(const QByteArray &temporary)> writing;
    std::function<void(const struct stat &complete)> replacing;
};
bool writeDocument(const QString &path, QByteArrayView text, WriteError *error = nullptr,
                   const SaveWatch &watch = {});

// Whether something exists under the path; nothing when that cannot be told.
std::optional<bool> exists(const QString &path);

// Writes bytes as the whole of a file of the user's own (readable by nobody else), for
// copies the program hands to other programs; the file appears only once complete.
bool writePrivateFile(const QString &path, QByteArrayView bytes);

} // namespace fileio
