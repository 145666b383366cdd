// SPDX-License-Identifier: GPL-3.0-or-later
// Offers back what an earlier run of the editor left in the recovery folders: at start, one
// question about the texts and journals no start has offered yet; and before Open reads a
// file, the unsaved changes a journal kept for it, as swap files are offered. A journal
// whose owner still runs (another editor on the same file) is never offered; one that is
// damaged or no longer matches its file is never applied silently.
//
// When no folder takes the journal, the user is told so once, in a message box.
//
// Every start also prunes the recovery folders: a kept text or a journal of an editor that
// no longer runs is deleted once it has not changed for 30 days, and the temporary files
// that such an editor's saves named in its journal go at once.
#pragma once

#include "fileio/journal.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DocumentBuffer;
class DocumentFiles;
class DocumentJournal;
class Platform;
class QWidget;

class RecoveryOffer {
public:
    RecoveryOffer(QWidget *window, DocumentBuffer *buffer, DocumentFiles *files,
                  DocumentJournal *journal, Platform &platform);

    // The one question at start; opening is for the file the editor was started to open,
    // whose journal Open offers instead.
    void offerAtStart(const QString &opening = QString());
    // Before Open reads path: true when the user took the journal's text instead.
    bool offerBeforeOpening(const QString &path);
    // Shows the text a journal rebuilds, with the caption of its file (a damaged one as a
    // text of its own); false when it cannot be rebuilt, after saying why on stderr.
    bool showJournal(const QString &journal);

    static int pruneAfterDays() { return 30; }

    struct Found {
        QString path;
        bool journal = false;
        fileio::journal::Header header;
        QDateTime modified;
    };
    // What no start has offered yet, the newest first.
    static QList<Found> unoffered();
    static void markOffered(const QList<Found> &found);
    // Deletes what has not changed for pruneAfterDays(); journals of running editors stay.
    // The temporary files that saves of ended editors named in their journals go at once.
    static void prune(const QDateTime &now = QDateTime::currentDateTime());

private:
    bool ask(const QString &question);

    QWidget *m_window;
    DocumentBuffer *m_buffer;
    DocumentFiles *m_files;
    DocumentJournal *m_journal;
    Platform &m_platform;
};
