// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/documentjournal.h"

#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "fileio/fileio.h"
#include "fileio/recoveryfolder.h"

#include <QFile>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A journal is written afresh, as the whole text, once it is this much larger than the
// text: it then stays within the text's size and a megabyte.
constexpr qint64 compactionSlack = qint64(1) << 20;

} // namespace

DocumentJournal::DocumentJournal(DocumentBuffer *buffer, DocumentFiles *files, QObject *parent)
    : QObject(parent), m_buffer(buffer), m_files(files)
{
    connect(buffer, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                modified(position, type, length);
            });
    // What the first edit needs that does not depend on it is made now: the writer, and
    // the owner's host and boot, which are read once.
    m_spare = std::make_unique<fileio::JournalWriter>();
    fileio::journal::Header owner;
    fileio::journal::setOwner(owner);
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(0);
    connect(&m_pendingTimer, &QTimer::timeout, this, &DocumentJournal::takePendingInsertion);
    connect(buffer, &DocumentBuffer::documentAboutToBeReplaced, this,
            [this] { m_replacing = true; });
    connect(buffer, &DocumentBuffer::keptDocumentForgotten, this, [this] { end(m_kept, false); });
    // The document put aside for Undo takes its journal with it.
    connect(buffer, &DocumentBuffer::documentReplaced, this, [this] {
        m_replacing = false;
        end(m_kept, false);
        m_kept = std::exchange(m_shown, Journal());
    });
    // Undo or Redo of a replacement: each document takes its own journal with it.
    connect(buffer, &DocumentBuffer::documentRestored, this, [this](const QString &label) {
        // Heard once the other document is on show: an insertion still waiting to be read
        // belongs to the one put aside and stays only in the component's own undo.
        m_pending = Pending();
        std::swap(m_shown, m_kept);
        // Its savepoint now stands for the moment it came back, not for its file.
        m_shown.savepointIsBase = false;
        if (!m_shown.writer) {
            m_shown.identityPending = true;
            setIdentity(label);
        }
    });
    // Back at the text it was read with: nothing is unsaved.
    connect(buffer, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] {
        if (!m_replacing && m_shown.savepointIsBase && m_shown.writer) {
            m_pending = Pending();
            end(m_shown, false);
        }
    });
    connect(files, &DocumentFiles::currentFileChanged, this,
            [this](const QString &name) { setIdentity(name); });
    connect(files, &DocumentFiles::documentWritten, this, &DocumentJournal::written);
    files->setSaveWatch({[this](const QByteArray &temporary) { writing(temporary); },
                         [this](const struct stat &complete) { replacing(complete); }});
    setIdentity(files->currentFileName());
}

DocumentJournal::~DocumentJournal()
{
    end(m_shown, false);
    end(m_kept, false);
}

QString DocumentJournal::shownJournal() const
{
    return m_shown.writer ? m_shown.writer->path() : QString();
}

QString DocumentJournal::keptJournal() const
{
    return m_kept.writer ? m_kept.writer->path() : QString();
}

void DocumentJournal::flush()
{
    takePendingInsertion();
    if (m_kept.writer)
        m_kept.writer->flush();
    // A journal that failed on the way goes on in the next place, which is flushed in turn.
    while (m_shown.writer) {
        m_shown.writer->flush();
        if (!m_shown.writer->failed())
            break;
        replaceFailed();
    }
}

void DocumentJournal::replaceFailed()
{
    // An insertion not yet read goes first: it finds the failure itself.
    takePendingInsertion();
    Journal &j = m_shown;
    if (!j.writer || !j.writer->failed())
        return;
    j.writer.reset();
    begin();
    if (!j.writer) {
        reportCannotJournal();
        return;
    }
    // What the failed one held is lost with it: the next begins with the whole text.
    compact();
}

void DocumentJournal::reportCannotJournal()
{
    if (m_reported)
        return;
    m_reported = true;
    std::fprintf(stderr, "tapestrel: the unsaved changes cannot be journalled in "
                         "any recovery folder\n");
    emit cannotJournal(QStringLiteral("The recovery journal cannot be written in %1 (the disk "
                                      "may be full or read-only). Editing goes on, but until "
                                      "the document is saved a crash would lose the unsaved "
                                      "changes.")
                           .arg(fileio::recoveryFolder(false)));
}

void DocumentJournal::discardAll()
{
    for (Journal *j : {&m_shown, &m_kept}) {
        if (j->writer)
            j->writer->discard();
    }
}

void DocumentJournal::journalWholeText()
{
    takePendingInsertion();
    Journal &j = m_shown;
    if (j.identityPending)
        setIdentity(m_files->currentFileName());
    j.header.baseIsFile = false;
    j.savepointIsBase = false;
    if (!j.writer)
        begin();
    if (j.writer)
        compact();
}

void DocumentJournal::setIdentity(const QString &name, qint64 length)
{
    // Only a document just put on show takes the name; one brought back by Undo has its own.
    if (!m_shown.identityPending)
        return;
    m_shown.identityPending = false;
    fileio::journal::Header &h = m_shown.header;
    h = fileio::journal::Header();
    h.utf8 = m_buffer->isUtf8();
    if (name == DocumentFiles::untitled())
        return;
    h.path = QFile::encodeName(name);
    struct stat st;
    if (::stat(h.path.constData(), &st) == 0) {
        h.size = st.st_size;
        h.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // The text was read from that file only when it still holds as many bytes.
        h.baseIsFile = h.size == (length < 0 ? m_buffer->length() : length);
    }
}

void DocumentJournal::written(const QString &path)
{
    Journal &j = m_shown;
    if (j.header.path.isEmpty())
        return;
    // Saved under another name, the text still belongs to its own file, which the journal
    // goes on describing.
    struct stat saved;
    struct stat own;
    if (::stat(QFile::encodeName(path).constData(), &saved) != 0 ||
        ::stat(j.header.path.constData(), &own) != 0 || saved.st_dev != own.st_dev ||
        saved.st_ino != own.st_ino)
        return;
    // The file is the text and the saved tail now: the old journal would no longer apply
    // to it, and what it held is saved. The next edit begins one on the saved file, whose
    // first record takes the tail away. An insertion not yet read is in the saved file.
    m_pending = Pending();
    m_pendingTimer.stop();
    end(j, false);
    fileio::journal::Header &h = j.header;
    h.size = saved.st_size;
    h.mtimeNs = qint64(saved.st_mtim.tv_sec) * 1000000000 + saved.st_mtim.tv_nsec;
    h.sha256.clear();
    h.utf8 = m_buffer->isUtf8();
    h.baseIsFile = true;
    j.baseTail = fileio::savedTail().size();
    // Undo back to the text as it was read is no longer the file's text.
    j.savepointIsBase = false;
}

void DocumentJournal::writing(const QByteArray &temporary)
{
    // Named before the first byte goes in: should the editor end during the write, the next
    // start takes the half-written file away.
    Journal &j = m_shown;
    if (!j.writer)
        return;
    takePendingInsertion();
    const QByteArray mark = fileio::journal::temporaryRecord(temporary);
    j.bytes += mark.size();
    j.writer->append(mark);
    j.writer->flush();
}

void DocumentJournal::replacing(const struct stat &complete)
{
    // Marked before the rename: should the editor end between the rename and taking the
    // journal away, the next start finds the text on the disk and offers nothing.
    Journal &j = m_shown;
    if (!j.writer || j.header.path.isEmpty())
        return;
    takePendingInsertion();
    const QByteArray mark = fileio::journal::savedRecord(fileio::journal::savedFile(complete));
    j.bytes += mark.size();
    j.writer->append(mark);
    j.writer->flush();
}

void DocumentJournal::begin()
{
    Journal &j = m_shown;
    fileio::journal::setOwner(j.header);
    const QString name = j.header.path.isEmpty() ? QString() : QFile::decodeName(j.header.path);
    for (const QString &place : fileio::recoveryFolders()) {
        if (j.placesTried.contains(place))
            continue;
        j.placesTried << place;
        j.writer = m_spare ? std::move(m_spare) : std::make_unique<fileio::JournalWriter>();
        // One whose threads could not start takes nothing, here or in the next place.
        if (j.writer->failed()) {
            j.writer.reset();
            break;
        }
        // The next one, made after this edit and its paint.
        QTimer::singleShot(1000, this, [this] {
            if (!m_spare)
                m_spare = std::make_unique<fileio::JournalWriter>();
        });
        // Heard in the writer's thread; acted on here, without waiting for the next edit.
        j.writer->setFailureHandler([this] {
            QMetaObject::invokeMethod(
                this, [this] { replaceFailed(); }, Qt::QueuedConnection);
        });
        // The file is made in the writer's thread: should the place take none, the failure
        // moves the journal on to the next.
        j.writer->start(place, name, j.header);
        j.bytes = 0;
        if (j.header.baseIsFile && j.baseTail > 0 && j.header.size >= j.baseTail) {
            const QByteArray untail =
                fileio::journal::editRecord(j.header.size - j.baseTail, j.baseTail, {});
            j.bytes += untail.size();
            j.writer->append(untail);
        }
        j.baseTail = 0;
        return;
    }
}

void DocumentJournal::compact()
{
    Journal &j = m_shown;
    fileio::journal::Header header = j.header;
    header.baseIsFile = false;
    j.writer->compact(header, m_buffer->wholeText());
    j.bytes = m_buffer->length();
}

void DocumentJournal::end(Journal &journal, bool keepFile)
{
    if (journal.writer) {
        if (keepFile)
            journal.writer->close();
        else
            journal.writer->remove();
        journal.writer.reset();
    }
    journal.bytes = 0;
    journal.baseTail = 0;
    journal.placesTried.clear();
}

void DocumentJournal::modified(int position, int type, int length)
{
    if (m_replacing ||
        !(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
        return;
    // The insertion heard before is done by now.
    takePendingInsertion();
    if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT) {
        // The component says what it will insert only once it is in: the bytes are read
        // from the text before the next change, or as soon as the event loop turns.
        m_pending = {position, length};
        m_pendingTimer.start();
        return;
    }
    record(position, length, QByteArrayView());
}

void DocumentJournal::takePendingInsertion()
{
    if (m_pending.length <= 0)
        return;
    const Pending p = std::exchange(m_pending, Pending());
    m_pendingTimer.stop();
    if (p.position + p.length > m_buffer->length())
        return;
    // The gap of the component's buffer stands right after the insertion: reading it moves
    // nothing.
    record(p.position, 0, m_buffer->rangeView(p.position, p.length));
}

void DocumentJournal::record(qint64 position, qint64 deleted, QByteArrayView inserted)
{
    // The text as the earlier records make it, before this change.
    const qint64 before = m_buffer->length() - inserted.size();
    Journal &j = m_shown;
    if (j.identityPending)
        setIdentity(m_files->currentFileName(), before);
    bool whole = false;
    if (j.writer && j.writer->failed()) {
        // A full disk or a failing one: the journal goes on in the next place, as the whole
        // text.
        j.writer.reset();
        whole = true;
    }
    if (!j.writer) {
        begin();
        if (!j.writer) {
            reportCannotJournal();
            return;
        }
        // Edits apply to the file's bytes or to an empty text; any other text goes first.
        whole = whole || (!j.header.baseIsFile && before > 0);
    }
    const QByteArray bytes = fileio::journal::editRecord(position, deleted, inserted);
    // The file it began from changed before it could be read, or the journal has grown past
    // the text: it is written afresh from the text as it is now, which already holds an
    // insertion, not yet a deletion.
    if (whole || j.writer->baseLost() || j.bytes + bytes.size() > before + compactionSlack) {
        compact();
        if (!inserted.isEmpty())
            return;
    }
    j.bytes += bytes.size();
    j.writer->append(bytes);
}
