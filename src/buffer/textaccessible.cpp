// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/textaccessible.h"

#include "buffer/documentbuffer.h"
#include "buffer/encoding.h"

#include <QAccessible>
#include <QFontMetrics>

namespace {

using Sci = QsciScintillaBase;

// Counts whole Unicode characters, not UTF-16 units: a character outside the basic plane is one
// offset here although it takes two QChars in a QString. Offsets must therefore not be used as
// indexes into the strings textBetween() returns.
constexpr unsigned long characterIndex = Sci::SC_LINECHARACTERINDEX_UTF32;

// The casts pick the plain integer form among the overloads of SendScintilla. Positions stay
// qint64 in the callers and are narrowed in this one place.
long send(const DocumentBuffer *buffer, unsigned int message, qint64 wParam = 0, qint64 lParam = 0)
{
    return buffer->SendScintilla(message, static_cast<unsigned long>(wParam),
                                 static_cast<long>(lParam));
}

} // namespace

// The buffer is also the QObject parent, so the raw m_buffer pointer stays good as long as this
// object lives. The signals stay connected all the time; the handlers check m_active themselves.
TextAccessibility::TextAccessibility(DocumentBuffer *buffer) : QObject(buffer), m_buffer(buffer)
{
    // A zero interval fires once control is back in the event loop, so a removal and the insertion
    // that follows it in the same call can still be joined into one event.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(0);
    connect(&m_flushTimer, &QTimer::timeout, this, &TextAccessibility::flush);
    connect(buffer, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                modified(position, type, length);
            });
    connect(buffer, &QsciScintillaBase::SCN_UPDATEUI, this, &TextAccessibility::updated);
}

// Being told beforehand also suits modified(): the offset is measured in the unchanged text, and
// text about to be removed can still be read.
unsigned long TextAccessibility::modificationMask()
{
    // Only the notifications before a change: after one, the component's own accessible
    // code would count every character from the start of the document to report it.
    return Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
}

void TextAccessibility::setActive(bool active)
{
    // A repeated call must not go on, since the resets below would drop a change still waiting to
    // be sent.
    if (active == m_active)
        return;
    m_active = active;
    m_pending = Change();
    m_flushTimer.stop();
    m_anchorPosition = -1;
    if (active) {
        ensureIndex();
        // Records where the caret already is, so that switching on is not itself announced as a
        // caret move. The selection starts as "none", so one that exists already is reported with
        // the next update.
        m_caretOffset = offsetOfPosition(send(m_buffer, Sci::SCI_GETCURRENTPOS));
        m_selectionStart = m_selectionEnd = -1;
    } else if (send(m_buffer, Sci::SCI_GETLINECHARACTERINDEX) & characterIndex) {
        // The index costs time on every edit; nobody needs it now.
        send(m_buffer, Sci::SCI_RELEASELINECHARACTERINDEX, characterIndex);
    }
}

// Decides how all conversions work: outside UTF-8 one byte counts as one character, so positions
// and offsets are the same numbers and neither index nor anchor is needed.
bool TextAccessibility::isUtf8() const
{
    return encoding::isUtf8(*m_buffer);
}

// Asks before allocating, so every conversion can call this and the index is still requested just
// once per document. It is const because it changes nothing but the component's bookkeeping.
void TextAccessibility::ensureIndex() const
{
    // The index belongs to the document, so a document swapped in comes without one.
    if (isUtf8() && !(send(m_buffer, Sci::SCI_GETLINECHARACTERINDEX) & characterIndex))
        send(m_buffer, Sci::SCI_ALLOCATELINECHARACTERINDEX, characterIndex);
}

// The count is the offset of the end of the text. In UTF-8 this also moves the anchor to the end,
// as any call of offsetOfPosition() moves it.
qint64 TextAccessibility::characterCount() const
{
    const qint64 length = send(m_buffer, Sci::SCI_GETLENGTH);
    if (!isUtf8())
        return length;
    return offsetOfPosition(length);
}

qint64 TextAccessibility::offsetOfPosition(qint64 position) const
{
    const qint64 length = send(m_buffer, Sci::SCI_GETLENGTH);
    position = qBound<qint64>(0, position, length);
    if (!isUtf8())
        return position;
    ensureIndex();
    const qint64 line = send(m_buffer, Sci::SCI_LINEFROMPOSITION, position);
    qint64 from = send(m_buffer, Sci::SCI_POSITIONFROMLINE, line);
    qint64 offset = send(m_buffer, Sci::SCI_INDEXPOSITIONFROMLINE, line, characterIndex);
    // The anchor helps only when it lies between the line start and the position. With the anchor
    // at byte 5, offset 4, the example above counts one character instead of two. An anchor of -1
    // fails the test, as no line starts before 0.
    if (m_anchorPosition >= from && m_anchorPosition <= position) {
        from = m_anchorPosition;
        offset = m_anchorOffset;
    }
    offset += send(m_buffer, Sci::SCI_COUNTCHARACTERS, from, position);
    m_anchorPosition = position;
    m_anchorOffset = offset;
    return offset;
}

qint64 TextAccessibility::positionOfOffset(qint64 offset) const
{
    if (offset <= 0)
        return 0;
    const qint64 length = send(m_buffer, Sci::SCI_GETLENGTH);
    if (!isUtf8())
        return qMin(offset, length);
    ensureIndex();
    const qint64 lines = send(m_buffer, Sci::SCI_GETLINECOUNT);
    // An offset past the end must still give an existing line, as the line's start is asked for
    // next.
    const qint64 line =
        qMin(send(m_buffer, Sci::SCI_LINEFROMINDEXPOSITION, offset, characterIndex), lines - 1);
    qint64 from = send(m_buffer, Sci::SCI_POSITIONFROMLINE, line);
    qint64 fromOffset = send(m_buffer, Sci::SCI_INDEXPOSITIONFROMLINE, line, characterIndex);
    // The last line has no next line to end it, so the end of the text stands in.
    const qint64 lineEnd =
        line + 1 < lines ? send(m_buffer, Sci::SCI_POSITIONFROMLINE, line + 1) : length;
    if (m_anchorPosition >= from && m_anchorPosition < lineEnd && m_anchorOffset <= offset) {
        from = m_anchorPosition;
        fromOffset = m_anchorOffset;
    }
    if (offset <= fromOffset)
        return from;
    // The component answers 0 for a count that runs off the end of the text.
    const qint64 position = send(m_buffer, Sci::SCI_POSITIONRELATIVE, from, offset - fromOffset);
    // A true answer cannot be 0 here: the offset is beyond fromOffset, so its position lies after
    // from. That leaves 0 free to mean "past the end".
    return position > 0 ? position : length;
}

// The end is clamped to no less than the start, so a reversed range gives an empty string, not a
// negative length.
QString TextAccessibility::textBetween(qint64 start, qint64 end) const
{
    const qint64 length = send(m_buffer, Sci::SCI_GETLENGTH);
    start = qBound<qint64>(0, start, length);
    end = qBound<qint64>(start, end, length);
    if (end == start)
        return QString();
    // The pointer leads into the component's own memory, without a copy, so the bytes have to be
    // decoded before the document changes again.
    const char *range = reinterpret_cast<const char *>(
        send(m_buffer, Sci::SCI_GETRANGEPOINTER, start, end - start));
    return encoding::decode(QByteArrayView(range, end - start), isUtf8());
}

// Runs before the component changes the text, so every position here is one in the old text.
// Records the change in m_pending; the event goes out later, from flush(), or from here when
// another change arrives first.
void TextAccessibility::modified(int position, int type, int length)
{
    if (!m_active || !(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
        return;
    // A change before the anchor moves the text it counted.
    if (position < m_anchorPosition)
        m_anchorPosition = -1;
    // This also sets the anchor at the change. Text before that point stays as it is, so the
    // anchor remains valid after the edit and the next one nearby counts little.
    const qint64 offset = offsetOfPosition(position);
    // With "cat" removed at offset 10 and "dog" then inserted at 10, the pending Remove turns into
    // an Update that keeps "cat" as its removed text. An insertion anywhere else starts a new
    // change.
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        // Replacing text removes it first: one update then says both.
        if (m_pending.kind == Change::Remove && m_pending.offset == offset) {
            m_pending.kind = Change::Update;
        } else {
            // The earlier change has to go out now: its inserted text is read from the document by
            // position, and the coming edit could shift or alter it.
            sendPendingChange();
            m_pending = Change();
            m_pending.kind = Change::Insert;
            m_pending.offset = offset;
        }
        // The new text is not in the document yet, so only its place and length are kept;
        // sendPendingChange() reads it once it is there.
        m_pending.insertPosition = position;
        m_pending.insertLength = length;
    } else {
        sendPendingChange();
        m_pending = Change();
        m_pending.kind = Change::Remove;
        m_pending.offset = offset;
        // The last chance to copy this text, which is gone once the change is made. The sum is
        // taken in 64 bits so that it cannot overflow an int.
        m_pending.removed = textBetween(position, qint64(position) + length);
    }
    m_flushTimer.start();
}

// Must run after the recorded change is complete and before the next one begins, since inserted
// text is fetched from the document at this moment.
void TextAccessibility::sendPendingChange()
{
    // Emptied before the event is sent, so a call that comes back here while the event is handled
    // finds nothing to send twice.
    const Change change = std::exchange(m_pending, Change());
    const auto offset = int(change.offset);
    switch (change.kind) {
    case Change::None:
        return;
    case Change::Insert: {
        QAccessibleTextInsertEvent event(
            m_buffer, offset,
            textBetween(change.insertPosition, change.insertPosition + change.insertLength));
        QAccessible::updateAccessibility(&event);
        break;
    }
    case Change::Remove: {
        QAccessibleTextRemoveEvent event(m_buffer, offset, change.removed);
        QAccessible::updateAccessibility(&event);
        break;
    }
    case Change::Update: {
        QAccessibleTextUpdateEvent event(
            m_buffer, offset, change.removed,
            textBetween(change.insertPosition, change.insertPosition + change.insertLength));
        QAccessible::updateAccessibility(&event);
        break;
    }
    }
}

// Reached from the timer, from updated() or by a direct call, whichever comes first; stopping the
// timer spares a second round. The text change goes before the caret, so that the caret's offset
// refers to text the reader has already been told about.
void TextAccessibility::flush()
{
    if (!m_active)
        return;
    m_flushTimer.stop();
    sendPendingChange();
    sendCaretAndSelection();
}

void TextAccessibility::updated()
{
    // The component reports the caret and selection after it moved them, edits included.
    if (m_active)
        flush();
}

// Compares the caret and selection with those last reported and sends only what differs, so
// repeated update notifications stay silent.
void TextAccessibility::sendCaretAndSelection()
{
    const qint64 start = send(m_buffer, Sci::SCI_GETSELECTIONSTART);
    const qint64 end = send(m_buffer, Sci::SCI_GETSELECTIONEND);
    const qint64 caret = offsetOfPosition(send(m_buffer, Sci::SCI_GETCURRENTPOS));
    // Without a selection both ends take the caret's offset, which saves two conversions and makes
    // the stored ends equal, the mark of "no selection".
    const qint64 startOffset = start == end ? caret : offsetOfPosition(start);
    const qint64 endOffset = start == end ? caret : offsetOfPosition(end);
    const bool hadSelection = m_selectionStart != m_selectionEnd;
    const bool hasSelection = startOffset != endOffset;
    // Collapsing 3 to 7 into a caret at 7 sends a selection event for 7 to 7, telling the reader
    // that the selection is gone. A bare caret going from 7 to 8 passes by here and sends only the
    // cursor event below.
    if ((hadSelection || hasSelection) &&
        (startOffset != m_selectionStart || endOffset != m_selectionEnd)) {
        QAccessibleTextSelectionEvent event(m_buffer, int(startOffset), int(endOffset));
        event.setCursorPosition(int(caret));
        QAccessible::updateAccessibility(&event);
    }
    m_selectionStart = startOffset;
    m_selectionEnd = endOffset;
    if (caret != m_caretOffset) {
        m_caretOffset = caret;
        QAccessibleTextCursorEvent event(m_buffer, int(caret));
        QAccessible::updateAccessibility(&event);
    }
}

// The flush comes first because a pending insertion can be read only from the outgoing document.
// The whole old text is then kept until documentReplaced(), so this must be called while the old
// document is still in place.
void TextAccessibility::documentAboutToBeReplaced()
{
    if (!m_active)
        return;
    flush();
    m_replacedText = textBetween(0, send(m_buffer, Sci::SCI_GETLENGTH));
}

void TextAccessibility::documentReplaced()
{
    if (!m_active)
        return;
    // Pending positions and the anchor belong to the old document and mean nothing in the new one.
    m_pending = Change();
    m_anchorPosition = -1;
    ensureIndex();
    // Takes the copy out of the member, so the old document's text is not held beyond this call.
    const QString removed = std::exchange(m_replacedText, QString());
    const QString inserted = textBetween(0, send(m_buffer, Sci::SCI_GETLENGTH));
    if (!removed.isEmpty() || !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(m_buffer, 0, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
    // No real caret has offset -1, so the caret is announced even when it stands at the same
    // offset as in the old document.
    m_caretOffset = -1;
    m_selectionStart = m_selectionEnd = -1;
    sendCaretAndSelection();
}

// The interface.

TextAccessible::TextAccessible(DocumentBuffer *buffer, TextAccessibility *tracker)
    : QAccessibleWidget(buffer, QAccessible::EditableText), m_tracker(tracker)
{}

// The cast holds because the constructor takes nothing but a DocumentBuffer as the widget.
DocumentBuffer *TextAccessible::buffer() const
{
    return static_cast<DocumentBuffer *>(widget());
}

// The casts matter: each interface is a separate base at its own address within the object, and
// the caller gets an untyped pointer, so a plain this would point at the wrong base.
void *TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !buffer()->isReadOnly();
    state.readOnly = buffer()->isReadOnly();
    state.selectableText = true;
    return state;
}

// Gives byte ranges. A bare caret counts as an empty selection in the component, so empty ones are
// left out; otherwise a reader would be told of a selection where nothing is selected.
QList<QPair<qint64, qint64>> TextAccessible::selections() const
{
    QList<QPair<qint64, qint64>> ranges;
    const long count = send(buffer(), Sci::SCI_GETSELECTIONS);
    for (long i = 0; i < count; ++i) {
        const qint64 start = send(buffer(), Sci::SCI_GETSELECTIONNSTART, i);
        const qint64 end = send(buffer(), Sci::SCI_GETSELECTIONNEND, i);
        if (end > start)
            ranges.append({start, end});
    }
    return ranges;
}

void TextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const auto ranges = selections();
    if (selectionIndex < 0 || selectionIndex >= ranges.size())
        return;
    *startOffset = int(m_tracker->offsetOfPosition(ranges[selectionIndex].first));
    *endOffset = int(m_tracker->offsetOfPosition(ranges[selectionIndex].second));
}

int TextAccessible::selectionCount() const
{
    return int(selections().size());
}

void TextAccessible::addSelection(int startOffset, int endOffset)
{
    // With only a bare caret, adding would leave its empty selection beside the new one, so the
    // first selection is set instead.
    if (selections().isEmpty()) {
        setSelection(0, startOffset, endOffset);
        return;
    }
    // The message takes the caret first and the anchor second, so the caret ends up at endOffset,
    // as in setSelection().
    send(buffer(), Sci::SCI_ADDSELECTION, m_tracker->positionOfOffset(endOffset),
         m_tracker->positionOfOffset(startOffset));
}

void TextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex < 0 || selectionIndex >= selectionCount())
        return;
    // The component keeps at least one selection, so the last one is collapsed to the caret
    // instead of being dropped.
    if (send(buffer(), Sci::SCI_GETSELECTIONS) > 1)
        send(buffer(), Sci::SCI_DROPSELECTIONN, selectionIndex);
    else
        send(buffer(), Sci::SCI_SETEMPTYSELECTION, send(buffer(), Sci::SCI_GETCURRENTPOS));
}

void TextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The message gives negative arguments meanings of their own; positionOfOffset() clamps to the
    // text, so none gets through.
    send(buffer(), Sci::SCI_SETSEL, m_tracker->positionOfOffset(startOffset),
         m_tracker->positionOfOffset(endOffset));
}

int TextAccessible::cursorPosition() const
{
    return int(m_tracker->offsetOfPosition(send(buffer(), Sci::SCI_GETCURRENTPOS)));
}

void TextAccessible::setCursorPosition(int position)
{
    send(buffer(), Sci::SCI_GOTOPOS, m_tracker->positionOfOffset(position));
}

// An end of -1 means the end of the text, and an end beyond it is clamped: 2 to 100 in a text of
// five characters gives the last three. A start outside the text gives an empty string.
QString TextAccessible::text(int startOffset, int endOffset) const
{
    const qint64 count = m_tracker->characterCount();
    if (endOffset == -1)
        endOffset = int(count);
    if (startOffset < 0 || startOffset >= endOffset || startOffset >= count)
        return QString();
    return m_tracker->textBetween(m_tracker->positionOfOffset(startOffset),
                                  m_tracker->positionOfOffset(endOffset));
}

int TextAccessible::characterCount() const
{
    return int(m_tracker->characterCount());
}

qint64 TextAccessible::askedPosition(int offset) const
{
    const qint64 count = m_tracker->characterCount();
    if (offset == -1)
        offset = int(count);
    // The offset just after the last character is allowed, as the caret can stand there. With five
    // characters, 5 and -1 both give the end, and 6 gives -1.
    if (offset < 0 || offset > count)
        return -1;
    return m_tracker->positionOfOffset(offset);
}

// At the end of the text the component answers 0 for the character, so the end does not count as a
// line end.
bool TextAccessible::isLineEnd(qint64 position) const
{
    const long c = send(buffer(), Sci::SCI_GETCHARAT, position);
    return c == '\r' || c == '\n';
}

// In "one\ntwo" a word query at offset 3, the line end, moves back to the "e" and so answers
// "one". On an empty line the character before is itself a line end, so the position stays.
qint64 TextAccessible::unitPosition(qint64 position,
                                    QAccessible::TextBoundaryType boundaryType) const
{
    // A word move stops at the end of a line: what it passed is the word before the line
    // end, not the line end itself.
    if (boundaryType == QAccessible::WordBoundary && position > 0 && isLineEnd(position) &&
        !isLineEnd(position - 1))
        return positionBefore(position);
    return position;
}

// The component steps over CR LF as one; a reader counts CR and LF one character each.
qint64 TextAccessible::positionAfter(qint64 position) const
{
    // Only CR needs this: from a CR before an LF the component would pass both, while from an LF
    // it moves by one anyway.
    if (send(buffer(), Sci::SCI_GETCHARAT, position) == '\r')
        return position + 1;
    return send(buffer(), Sci::SCI_POSITIONAFTER, position);
}

// In "a\r\n", position 3 gives 2, between CR and LF, where the component would go to 1. At
// position 0 the answer stays 0.
qint64 TextAccessible::positionBefore(qint64 position) const
{
    const long previous = position > 0 ? send(buffer(), Sci::SCI_GETCHARAT, position - 1) : 0;
    if (previous == '\r' || previous == '\n')
        return position - 1;
    return send(buffer(), Sci::SCI_POSITIONBEFORE, position);
}

// On false, start and end may be untouched or hold an empty range, so callers must not use them.
// The end is exclusive, and adjoining units share that position, which is how the queries for the
// text before and after step from one to the next.
bool TextAccessible::unitAt(qint64 position, QAccessible::TextBoundaryType boundaryType,
                            qint64 *start, qint64 *end) const
{
    const DocumentBuffer *b = buffer();
    const qint64 length = send(b, Sci::SCI_GETLENGTH);
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        if (position >= length)
            return false;
        *start = position;
        *end = positionAfter(position);
        return *end > *start;
    case QAccessible::WordBoundary: {
        if (length == 0)
            return false;
        // A word, or else the run of spaces, punctuation or line ends the position stands
        // in; at the end of the text, the last of these.
        const qint64 at = position < length ? position : positionBefore(position);
        *start = send(b, Sci::SCI_WORDSTARTPOSITION, at, 1);
        *end = send(b, Sci::SCI_WORDENDPOSITION, at, 1);
        // No word goes on from here. In "foo  bar" at 3, the first search gives 0 to 3, which does
        // not contain 3. The backward search judges by the character before its starting point, so
        // it starts one character later, at 4, and finds 3; the forward one finds 5.
        if (*end <= at) {
            *start = send(b, Sci::SCI_WORDSTARTPOSITION, positionAfter(at), 0);
            *end = send(b, Sci::SCI_WORDENDPOSITION, at, 0);
        }
        return *end > *start;
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary: {
        // A plain text's lines are its paragraphs; a line includes its line end.
        const qint64 line = send(b, Sci::SCI_LINEFROMPOSITION, position);
        *start = send(b, Sci::SCI_POSITIONFROMLINE, line);
        *end = line + 1 < send(b, Sci::SCI_GETLINECOUNT)
                   ? send(b, Sci::SCI_POSITIONFROMLINE, line + 1)
                   : length;
        // Empty for the last line of a text that ends in a line end: in "abc\n", position 4 starts
        // and ends that line.
        return *end > *start;
    }
    case QAccessible::NoBoundary:
        *start = 0;
        *end = length;
        return length > 0;
    }
    return false;
}

QString TextAccessible::unitText(qint64 start, qint64 end, int *startOffset, int *endOffset) const
{
    *startOffset = int(m_tracker->offsetOfPosition(start));
    *endOffset = int(m_tracker->offsetOfPosition(end));
    return m_tracker->textBetween(start, end);
}

QString TextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const qint64 position = unitPosition(askedPosition(offset), boundaryType);
    qint64 start = 0, end = 0;
    if (position < 0)
        return QString();
    // Inside the text but with no unit, such as at its very end, the answer is an empty string at
    // that place; offsets of -1 are left for a position outside the text.
    if (!unitAt(position, boundaryType, &start, &end)) {
        *startOffset = *endOffset = int(m_tracker->offsetOfPosition(position));
        return QString();
    }
    return unitText(start, end, startOffset, endOffset);
}

// Finds the unit around the position, then the one holding the character just before its start. In
// "ab\ncd", the line before offset 4 is found from 3 back to 2, giving "ab\n" with offsets 0 and
// 3. For words, the unit before "two" in "one two" is the space.
QString TextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const qint64 position = unitPosition(askedPosition(offset), boundaryType);
    qint64 start = 0, end = 0;
    if (position < 0)
        return QString();
    // At the end of the text or on an empty last line there is no unit to step back from, so the
    // position itself serves as the start.
    if (!unitAt(position, boundaryType, &start, &end))
        start = position;
    if (start == 0) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    if (!unitAt(positionBefore(start), boundaryType, &start, &end))
        return QString();
    return unitText(start, end, startOffset, endOffset);
}

QString TextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const qint64 position = unitPosition(askedPosition(offset), boundaryType);
    qint64 start = 0, end = 0;
    if (position < 0)
        return QString();
    const qint64 length = send(buffer(), Sci::SCI_GETLENGTH);
    if (!unitAt(position, boundaryType, &start, &end))
        end = position;
    // The old end is passed by value as the position, then overwritten with the end of the
    // following unit. Where nothing follows, both offsets are the character count.
    if (end >= length || !unitAt(end, boundaryType, &start, &end)) {
        *startOffset = *endOffset = int(m_tracker->offsetOfPosition(length));
        return QString();
    }
    return unitText(start, end, startOffset, endOffset);
}

QRect TextAccessible::characterRect(int offset) const
{
    const qint64 position = askedPosition(offset);
    if (position < 0)
        return QRect();
    const DocumentBuffer *b = buffer();
    const qint64 line = send(b, Sci::SCI_LINEFROMPOSITION, position);
    // These messages take the position as their second parameter; the first is unused. The result
    // is relative to the viewport, so it is mapped to the screen at the end.
    const int x = int(send(b, Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = int(send(b, Sci::SCI_POINTYFROMPOSITION, 0, position));
    const int height = int(send(b, Sci::SCI_TEXTHEIGHT, line));
    // The width up to the next character on the same line; a line end or the end of the
    // text gets the width of a space.
    int width = 0;
    const qint64 lineEnd = send(b, Sci::SCI_GETLINEENDPOSITION, line);
    if (position < lineEnd) {
        const qint64 next = positionAfter(position);
        width = int(send(b, Sci::SCI_POINTXFROMPOSITION, 0, next)) - x;
    }
    // Also covers a next character that lies further left, as when the line is wrapped between the
    // two.
    if (width <= 0)
        width = QFontMetrics(b->font()).horizontalAdvance(QLatin1Char(' '));
    return QRect(b->viewport()->mapToGlobal(QPoint(x, y)), QSize(width, height));
}

int TextAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = buffer()->viewport()->mapFromGlobal(point);
    // Answers a negative position when the point is not close to any text, which is passed on as
    // -1.
    const qint64 position = send(buffer(), Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    return position < 0 ? -1 : int(m_tracker->offsetOfPosition(position));
}

void TextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second argument is the one kept in view when the range does not fit, so the start goes
    // there.
    send(buffer(), Sci::SCI_SCROLLRANGE, m_tracker->positionOfOffset(endIndex),
         m_tracker->positionOfOffset(startIndex));
}

QString TextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font for the whole text: a single run without attributes of its own.
    *startOffset = *endOffset = -1;
    if (askedPosition(offset) < 0)
        return QString();
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TextAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

// Deleting and inserting come through here as well, so the read-only check holds for all three.
// Offsets past the end are clamped, so inserting there appends; unlike in text(), -1 is refused.
// The user's selection is given up, as the range is selected in order to be replaced.
void TextAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    DocumentBuffer *b = buffer();
    if (b->isReadOnly() || startOffset < 0 || endOffset < startOffset)
        return;
    const qint64 start = m_tracker->positionOfOffset(startOffset);
    const qint64 end = m_tracker->positionOfOffset(endOffset);
    b->selectRange(start, end - start);
    b->replaceSelectionText(text);
}

ViewportAccessible::ViewportAccessible(QWidget *viewport)
    : QAccessibleWidget(viewport, QAccessible::Client)
{}

// Clears the focus flags so that a reader does not take the viewport for a second place of focus
// beside the text itself.
QAccessible::State ViewportAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = false;
    state.focused = false;
    return state;
}
