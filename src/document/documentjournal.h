// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of the document's unsaved changes: while the text differs from what it was
// read from, every edit goes to a journal file in the recovery folder (see fileio/journal.h),
// so that the text can be rebuilt after any end of the editor, SIGKILL included. The
// journal of a document that New, Open or Close replaced stays while Undo can bring that
// document back. A normal end of the editor takes the journals away.
#pragma once

#include "fileio/journal.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <sys/stat.h>

class DocumentBuffer;
class DocumentFiles;

class DocumentJournal : public QObject {
    Q_OBJECT
public:
    DocumentJournal(DocumentBuffer *buffer, DocumentFiles *files, QObject *parent = nullptr);
    ~DocumentJournal() override;

    // The journal files of the document on show and of the one put aside; empty where
    // there is none.
    QString shownJournal() const;
    QString keptJournal() const;
    // Waits until every edit so far is on the disk.
    void flush();
    // Takes every journal away, at once: the texts are kept elsewhere.
    void discardAll();
    // Journals the whole text on show at once, as not being its file's: for a text brought
    // back from an earlier journal.
    void journalWholeText();

signals:
    // Once a run: no recovery folder takes the journal (a full disk, a read-only home);
    // the editing goes on without one.
    void cannotJournal(const QString &message);

private:
    struct Journal {
        std::unique_ptr<fileio::JournalWriter> writer;
        fileio::journal::Header header;
        bool identityPending = true;
        // The savepoint of the document stands for the text it was read with.
        bool savepointIsBase = true;
        qint64 bytes = 0;
        // Bytes at the end of the base that the first edit takes away: the tail a save
        // wrote after the text.
        qint64 baseTail = 0;
        QStringList placesTried;
    };
    void modified(int position, int type, int length);
    void takePendingInsertion();
    void record(qint64 position, qint64 deleted, QByteArrayView inserted);
    void begin();
    // The journal on show failed (a full or failing disk, a place that takes no file): it
    // goes on in the next place, or the user is told there is none.
    void replaceFailed();
    void reportCannotJournal();
    void compact();
    void end(Journal &journal, bool keepFile);
    // A save's temporary file is made; it is complete and about to take the file's name;
    // the text on show was saved as path.
    void writing(const QByteArray &temporary);
    void replacing(const struct stat &complete);
    void written(const QString &path);
    // The identity of the file of that name for the document on show, whose length (when
    // not the buffer's own) is given.
    void setIdentity(const QString &name, qint64 length = -1);

    DocumentBuffer *m_buffer;
    DocumentFiles *m_files;
    Journal m_shown;
    Journal m_kept;
    struct Pending {
        qint64 position = 0;
        qint64 length = 0;
    };
    Pending m_pending;
    // A writer made ahead, so that the first edit of a document does not wait for its
    // threads to start.
    std::unique_ptr<fileio::JournalWriter> m_spare;
    QTimer m_pendingTimer;
    bool m_replacing = false;
    bool m_reported = false;
};
