// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/recoveryoffer.h"

#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/documentjournal.h"
#include "fileio/recoveryfolder.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

// Finds what earlier runs left in the recovery folders, asks the user about it and puts the
// accepted text on show. The start path prunes, gathers what was not offered before, asks about
// the first entry and notes the whole list as offered; the path before Open looks only for
// journals of the one file and does not consult those notes. An accepted journal is rebuilt, while
// a plain kept text is opened like a file. What runs share is a notes file in each recovery
// folder, with one file name per line.
const QString offeredNotes = QStringLiteral(".offered");

bool isJournalName(const QString &path)
{
    return QFileInfo(path).fileName().contains(QLatin1String(".journal."));
}

// The names noted in one folder. Notes that are missing or cannot be opened give an empty set, so
// everything there counts as not yet offered. The newline after the last name leaves an empty
// piece when split, which is skipped: "a\nb\n" gives a and b.
QSet<QString> offeredIn(const QString &folder)
{
    QSet<QString> out;
    QFile notes(folder + QLatin1Char('/') + offeredNotes);
    if (notes.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : notes.readAll().split('\n'))
            if (!line.isEmpty())
                out.insert(QFile::decodeName(line));
    }
    return out;
}

// The name used in questions and as the caption: a header without a path belongs to a document
// that never had a file.
QString fileOf(const fileio::journal::Header &header)
{
    return header.path.isEmpty() ? DocumentFiles::untitled() : QFile::decodeName(header.path);
}

} // namespace

RecoveryOffer::RecoveryOffer(QWidget *window, DocumentBuffer *buffer, DocumentFiles *files,
                             DocumentJournal *journal, Platform &platform)
    : m_window(window), m_buffer(buffer), m_files(files), m_journal(journal), m_platform(platform)
{
    // Told when the edit in hand is done, not from inside the text box's change.
    QObject::connect(
        journal, &DocumentJournal::cannotJournal, journal,
        [window, &platform](const QString &message) {
            MessageRequest report;
            report.icon = MessageIcon::Exclamation;
            report.text = message;
            platform.message(window, report);
        },
        Qt::QueuedConnection);
}

QList<RecoveryOffer::Found> RecoveryOffer::unoffered()
{
    QList<Found> out;
    // Notes already read, by folder, so that each notes file is read once per call however many
    // files lie beside it.
    QHash<QString, QSet<QString>> offered;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles()) {
        const QFileInfo info(f.path);
        const QString folder = info.absolutePath();
        if (!offered.contains(folder))
            offered.insert(folder, offeredIn(folder));
        if (offered.value(folder).contains(info.fileName()))
            continue;
        // The header starts empty and stays so for a plain text. For a journal the test below
        // fills it, so readHeader has to come before ownerIsAlive and savedAsItsFile, which use
        // it.
        Found found{f.path, isJournalName(f.path), {}, f.modified};
        // Another editor's journal while it runs is that editor's business; one without a
        // whole header (its editor ended while reading the file for its digest) holds
        // nothing to rebuild.
        if (found.journal && (!fileio::journal::readHeader(f.path, found.header) ||
                              fileio::journal::ownerIsAlive(found.header)))
            continue;
        // Its editor ended in the middle of a save that put the text on the disk.
        if (found.journal && fileio::journal::savedAsItsFile(f.path, found.header)) {
            QFile::remove(f.path);
            continue;
        }
        // The order of recoveryFiles is kept; offerAtStart takes the first entry as the newest.
        out.append(found);
    }
    return out;
}

void RecoveryOffer::markOffered(const QList<Found> &found)
{
    // Grouped by folder because each folder has its own notes, which are then rewritten once.
    QHash<QString, QStringList> byFolder;
    for (const Found &f : found)
        byFolder[QFileInfo(f.path).absolutePath()].append(QFileInfo(f.path).fileName());
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        // The file is replaced as a whole below, so the earlier names must be carried over;
        // without them, files already offered would be asked about again.
        QSet<QString> names = offeredIn(it.key());
        // Notes of files that are gone go with them.
        for (auto n = names.begin(); n != names.end();)
            n = QFileInfo::exists(it.key() + QLatin1Char('/') + *n) ? std::next(n) : names.erase(n);
        for (const QString &n : it.value())
            names.insert(n);
        // The old notes stay in place until commit. A folder that takes no file is passed over,
        // and its files are offered again at the next start.
        QSaveFile notes(it.key() + QLatin1Char('/') + offeredNotes);
        if (!notes.open(QIODevice::WriteOnly))
            continue;
        // The names are those of the user's files: readable by the user alone, as the
        // journals beside it are.
        notes.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString &n : std::as_const(names))
            notes.write(QFile::encodeName(n) + '\n');
        notes.commit();
    }
}

void RecoveryOffer::prune(const QDateTime &now)
{
    // With 30 days and a start on 31 March at noon the limit is 1 March at noon: a file changed at
    // that moment or later stays, an older one goes.
    const QDateTime limit = now.addDays(-pruneAfterDays());
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles()) {
        fileio::journal::Header header;
        // A journal whose header cannot be read is treated like a plain text here: its owner and
        // temporary files are unknown, so age alone decides.
        const bool journal = isJournalName(f.path) && fileio::journal::readHeader(f.path, header);
        if (journal && fileio::journal::ownerIsAlive(header))
            continue;
        // A save its editor ended in left its half-written file beside the document.
        if (journal)
            fileio::journal::removeLeftTemporaries(f.path, header);
        if (f.modified >= limit)
            continue;
        QFile::remove(f.path);
    }
}

bool RecoveryOffer::ask(const QString &question)
{
    MessageRequest request;
    request.text = question;
    request.buttons = MessageButtons::YesNo;
    return m_platform.message(m_window, request) == MessageAnswer::Yes;
}

void RecoveryOffer::offerAtStart(const QString &opening)
{
    // Pruning comes first, so that no file is offered that is about to be deleted.
    prune();
    QList<Found> found = unoffered();
    // The journal of the file being opened is offered by Open itself.
    if (!opening.isEmpty()) {
        const QByteArray name = QFile::encodeName(opening);
        found.removeIf([&](const Found &f) { return f.journal && f.header.path == name; });
    }
    if (found.isEmpty())
        return;
    const Found &newest = found.first();
    QString question;
    if (newest.journal && !newest.header.path.isEmpty())
        question = QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                  "Open them?")
                       .arg(fileOf(newest.header));
    else if (newest.journal)
        question = QStringLiteral("An unsaved new document was kept when the editor last ended. "
                                  "Open it?");
    else
        question = QStringLiteral("An unsaved text was kept in %1 when the editor last ended. "
                                  "Open it?")
                       .arg(newest.path);
    if (found.size() > 1)
        question += QStringLiteral(" (%1 texts are kept in all; tapestrel --recover lists them.)")
                        .arg(found.size());
    // Asked once: whatever the answer, or should this run end during it.
    markOffered(found);
    // A no deletes nothing: the files stay until they are pruned, and Open can still offer a
    // journal for its own file.
    if (!ask(question))
        return;
    if (newest.journal)
        showJournal(newest.path);
    else
        m_files->openPath(newest.path);
}

bool RecoveryOffer::offerBeforeOpening(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QDateTime fileTime = QFileInfo(path).lastModified();
    // A journal last changed before the file was is passed over: with the file written at 10:05,
    // one from 10:00 is skipped and one from 10:10 is offered.
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles()) {
        Found found{f.path, true, {}, f.modified};
        if (!isJournalName(f.path) || !fileio::journal::readHeader(f.path, found.header) ||
            found.header.path != name || fileio::journal::ownerIsAlive(found.header) ||
            f.modified < fileTime)
            continue;
        if (fileio::journal::savedAsItsFile(f.path, found.header)) {
            QFile::remove(f.path);
            continue;
        }
        markOffered({found});
        // A no ends the search, so older journals of the same file are not asked about and the
        // caller goes on with the file.
        if (!ask(QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                "Open them instead of the file as it is on the disk?")
                     .arg(path)))
            return false;
        return showJournal(f.path);
    }
    return false;
}

bool RecoveryOffer::showJournal(const QString &journal)
{
    const fileio::journal::Rebuilt rebuilt = fileio::journal::rebuild(journal);
    MessageRequest report;
    report.icon = MessageIcon::Exclamation;
    switch (rebuilt.outcome) {
    case fileio::journal::Outcome::Whole:
    case fileio::journal::Outcome::CutShort: {
        const QString name = fileOf(rebuilt.header);
        // When the buffer does not load the text, the caption and the old journal are left as they
        // were, so the journal can be tried again.
        if (m_buffer->setWholeTextKeepingPrevious(rebuilt.text, m_files->currentFileName(), name) !=
            LoadStatus::Loaded)
            return false;
        m_files->setCurrentFile(name);
        // The text is this run's to journal now; the old journal goes once the new one is on
        // the disk.
        m_journal->journalWholeText();
        m_journal->flush();
        QFile::remove(journal);
        m_buffer->setFocus(Qt::OtherFocusReason);
        return true;
    }
    case fileio::journal::Outcome::Damaged: {
        // What could be rebuilt, as a text of its own beside the journal, never as the file.
        const QString kept = fileio::keepInRecoveryFolder(fileOf(rebuilt.header),
                                                          QStringLiteral("damaged"), rebuilt.text);
        // With no folder to take the text, this ends in the message for an unreadable journal
        // below.
        if (kept.isEmpty())
            break;
        // The user is about to see this text, so the next start need not ask about it. The damaged
        // journal itself is not removed.
        markOffered({{kept, false, {}, QDateTime()}});
        report.text = QStringLiteral("The journal %1 is damaged. The text up to the damage is "
                                     "opened as a text of its own.")
                          .arg(journal);
        m_platform.message(m_window, report);
        m_files->openPath(kept);
        return true;
    }
    case fileio::journal::Outcome::NotItsFile:
        report.text = QStringLiteral("The unsaved changes in %1 were made to %2 as it was before "
                                     "it changed on the disk; they cannot be applied to it now.")
                          .arg(journal, fileOf(rebuilt.header));
        m_platform.message(m_window, report);
        return false;
    case fileio::journal::Outcome::Unreadable:
        break;
    }
    report.text = QStringLiteral("The journal %1 cannot be read.").arg(journal);
    m_platform.message(m_window, report);
    return false;
}
