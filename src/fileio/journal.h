// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of a document with unsaved changes, kept in the recovery folder so that the
// text can be rebuilt whatever ends the editor, SIGKILL and a power cut included.
//
// The file is "TAPESTREL-JOURNAL 1\n" followed by records. Each record is its length (4
// bytes, little-endian), its body, and the CRC-32 of the body (4 bytes). The first body is
// the header: 'H', then what the text started from (the file's path bytes, size,
// modification time and SHA-256 of its bytes, or none for a new document), whether that
// file's bytes or an empty text are the base the edits apply to, the mode (UTF-8 or the
// single-byte mode), and the owner (process id, host name, boot id). Every later body is an
// edit: 'E', the byte position and the number of bytes deleted there (8 bytes each), then
// the bytes inserted; or a save's marks: 'T' and the path of the temporary file it is about
// to write, then 'S', the device, inode, size and modification time of that file, complete
// and about to be renamed over the document's file (8 bytes each). A record
// cut short or with a wrong checksum ends the journal: the text is rebuilt from the records before
// it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace fileio {

namespace journal {

inline constexpr char magic[] = "TAPESTREL-JOURNAL 1\n";

quint32 crc32(QByteArrayView bytes);

// What a document started from, and who writes its journal.
struct Header {
    // The file the document belongs to; empty for a new document.
    QByteArray path;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    QByteArray sha256;
    // True: the edits apply to that file's bytes. False: they apply to an empty text (a new
    // document, or a journal written afresh with the whole text in its first edit).
    bool baseIsFile = false;
    bool utf8 = true;
    qint64 pid = 0;
    QByteArray host;
    QByteArray bootId;
};

// A complete file about to be renamed over the document's file by a save: what it will be
// known by once it has the name.
struct SavedFile {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
};

// The encoded forms, each a whole record.
QByteArray headerRecord(const journal::Header &header);
QByteArray editRecord(qint64 position, qint64 deleted, QByteArrayView inserted);
SavedFile savedFile(const struct stat &complete);
QByteArray savedRecord(const SavedFile &saved);
QByteArray temporaryRecord(QByteArrayView temporary);

// This process as an owner: its pid, host name and boot id.
void setOwner(Header &header);
// Whether the owner named in the header is a process that is running now.
bool ownerIsAlive(const journal::Header &header);

enum class Outcome {
    Whole,      // every record was whole
    CutShort,   // the last record was cut short (the writer was killed while writing it)
    Damaged,    // a whole record had a wrong checksum or an edit outside the text
    NotItsFile, // the file the edits apply to is missing or is not the one they were made on
    Unreadable, // not a journal at all, or no header
};

struct Rebuilt {
    Outcome outcome = Outcome::Unreadable;
    Header header;
    // The text up to the last whole record; empty when there is no base to apply it to.
    QByteArray text;
};

// Reads only the header of the journal at path; false when it has none.
bool readHeader(const QString &path, Header &header);
// Whether the journal at path, with that header, ends in a save whose file is the one its
// document belongs to now: the editor ended between the save and taking the journal away,
// and the text is on the disk.
bool savedAsItsFile(const QString &path, const Header &header);
// Takes away the temporary files the saves named in the journal at path left behind: those
// still there beside the document's file, with the name a save gives them.
void removeLeftTemporaries(const QString &path, const Header &header);
// Rebuilds the text the journal at path describes.
Rebuilt rebuild(const QString &path);

// SHA-256 of the file's bytes, with its size and modification time as they were before and
// after the reading; empty when it could not be read or changed while it was read.
QByteArray fileDigest(const QByteArray &path, qint64 &size, qint64 &mtimeNs);

} // namespace journal

// Writes one journal from a thread of its own: records handed to it go to the file in
// batches within a fifth of a second. A second thread syncs the file to the disk every two
// seconds when anything was written, so that a slow sync never holds the writing up. The
// writer makes the file itself, in its thread, and owns it.
class JournalWriter {
public:
    JournalWriter();
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Called from the writer's thread each time it fails (see failed()); set before start().
    void setFailureHandler(std::function<void()> handler);
    // Begins a journal of the document that belongs to original (empty for a new one) in
    // the recovery folder, with the header. The file is made in the writer's thread; should
    // that fail, failed() becomes true. When the header's base is its file, the writer then
    // reads the file for its digest; should the file no longer be the one the header
    // describes, baseLost() becomes true and the journal waits for a compact().
    void start(const QString &folder, const QString &original, const journal::Header &header);
    // An edit record, queued.
    void append(QByteArray record);
    // Replaces the journal, atomically, by one of the header and a single edit that
    // inserts text into an empty base.
    void compact(const journal::Header &header, QByteArray text);
    // Takes the journal away (unlinked), or just closes it, keeping it on the disk.
    void remove();
    void close();
    // Takes the journal away now, from any thread, and writes nothing more: for an end of
    // the editor that has kept the text elsewhere.
    void discard();
    // Waits until everything handed over is written and synced.
    void flush();

    bool baseLost() const;
    bool failed() const;
    // Empty until the file is made.
    QString path() const;

private:
    enum class Kind { Start, Records, Compact, Remove, Close };
    struct Op {
        Kind kind;
        QByteArray bytes;
        journal::Header header;
        // For a start: where, and for which file.
        QString folder;
        QString original;
    };
    void run();
    void syncLoop();
    void perform(Op &op);
    bool writeOut(const QByteArray &bytes);
    void syncNow();
    // Replaces the descriptor (or closes it, given -1) while no sync uses it.
    void replaceFd(int fd);
    void setFailed();
    void stopThreads();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Op> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    bool m_baseLost = false;
    bool m_failed = false;
    bool m_discarded = false;
    std::function<void()> m_onFailure;
    QString m_path;
    // Set under m_fdMutex; read by the writer thread, and by the sync thread under the mutex.
    int m_fd = -1;
    std::mutex m_fdMutex;
    std::atomic<bool> m_dirty{false};
    std::mutex m_syncMutex;
    std::condition_variable m_syncWake;
    bool m_stopSync = false;
    std::thread m_thread;
    std::thread m_syncer;
};

} // namespace fileio
