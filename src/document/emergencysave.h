// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the unsaved text when the editor is ended from outside: on SIGTERM, SIGHUP and
// SIGINT, and when the connection to the display breaks, a text that differs from the file
// it came from goes to a new file in the recovery folder (and so does a replaced document
// that Undo would bring back), its path is printed on standard error, and the program ends.
// `tapestrel --recover` lists such files.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class DocumentBuffer;
class DocumentFiles;
class DocumentJournal;
class QSocketNotifier;

class EmergencySave : public QObject {
    Q_OBJECT
public:
    // One at a time: the signal handlers and the message handler reach this one.
    EmergencySave(DocumentBuffer *buffer, DocumentFiles *files, QObject *parent = nullptr);
    ~EmergencySave() override;

    // Writes the text to a new recovery file when it differs from the file the caption
    // names (any text at all when it names none), and so too the document a New or Open
    // replaced while Undo can still bring it back. Each place is tried in turn. The files'
    // paths; empty when there was nothing to keep; failed is set when a text could not be
    // kept anywhere.
    QStringList keep(bool *failed = nullptr) const;

    // The journals this one takes away once the texts are kept.
    void setJournal(DocumentJournal *journal) { m_journal = journal; }

    // What the program prints on standard error as it ends for the reason given.
    static QString endMessage(const QString &reason, const QStringList &kept, bool failed);

private:
    void signalled();
    void keepAndReport(const QString &reason) const;
    static void onSignal(int signal);
    static void onMessage(QtMsgType type, const QMessageLogContext &context,
                          const QString &message);

    DocumentBuffer *m_buffer;
    DocumentFiles *m_files;
    QSocketNotifier *m_notifier = nullptr;
    DocumentJournal *m_journal = nullptr;
};
