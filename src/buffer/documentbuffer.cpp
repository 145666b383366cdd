// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/documentbuffer.h"

#include "buffer/accessiblefactory.h"
#include "buffer/colouringcontrol.h"
#include "buffer/documentloader.h"
#include "buffer/encoding.h"
#include "buffer/gapplacement.h"
#include "buffer/keytable.h"
#include "buffer/lazyselection.h"
#include "buffer/linecolouring.h"
#include "buffer/textaccessible.h"
#include "platform/platform.h"
#include "widgets/windowfont.h"

#include <Qsci/qscicommandset.h>

#include <QDropEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <climits>
#include <new>
#include <unistd.h>
#include <utility>

namespace {

bool isClipboardKey(QKeyEvent *e)
{
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) ||
           e->matches(QKeySequence::Paste);
}

} // namespace

DocumentBuffer::DocumentBuffer(QWidget *parent) : QsciScintilla(parent)
{
    // Before anything that reports to assistive technology, which asks for the interface.
    m_accessibility = new TextAccessibility(this);
    m_accessibleFactory = std::make_unique<AccessibleFactory>(*this, *m_accessibility);
    m_gapPlacement = new GapPlacement(this);
    setObjectName(QStringLiteral("Text1"));
    // A document put aside for Undo is kept only until the one shown changes.
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] { forgetKeptDocument(); });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int, int) {
                if (m_reportChange && (type & TextAccessibility::modificationMask()))
                    reportChange();
            });
    setAccessibleName(QStringLiteral("Document"));

    SendScintilla(SCI_SETPOSITIONCACHE, 262144UL);
    // The text box shows no annotations. Hidden, they are not sized line by line each
    // time a document is put in: over a second of the main thread for 1 GiB of lines.
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, static_cast<unsigned long>(ANNOTATION_HIDDEN));
    setUtf8(true);
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
    SendScintilla(SCI_SETWRAPMODE, static_cast<unsigned long>(SC_WRAP_NONE));
    SendScintilla(SCI_SETHSCROLLBAR, 1UL);
    SendScintilla(SCI_SETVSCROLLBAR, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);

    // The keys of a plain edit box and the editor's own; nothing else of the component's
    // key map. The zoom keys are gone with the rest, and Ctrl+wheel is caught in
    // wheelEvent, so the text keeps the font size Enlarge and Reduce Font step from.
    standardCommands()->clearKeys();
    standardCommands()->clearAlternateKeys();
    keytable::install(*this);

    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->setMouseTracking(true);
    verticalScrollBar()->setMouseTracking(true);

    applyFont();
    m_colouring = std::make_unique<ColouringControl>(*this, [this] { applyFont(); });
    m_accessibleFactory->start();
    applyModificationEvents();
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this](int position) { m_colouring->styleNeeded(position); });
    // QsciScintilla works out the caret's column on every caret move and every edit for its
    // cursorPositionChanged signal, counting the characters from the start of the line: in
    // a long line that costs more than laying the line out. It is worked out only while
    // something listens for it (or braces are matched).
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        static const QMetaMethod moved =
            QMetaMethod::fromSignal(&QsciScintilla::cursorPositionChanged);
        if (isSignalConnected(moved) || braceMatching() != NoBraceMatch)
            QMetaObject::invokeMethod(this, "handleUpdateUI", Qt::DirectConnection,
                                      Q_ARG(int, updated));
    });
}

DocumentBuffer::~DocumentBuffer()
{
    forgetKeptDocument();
    endLongLayout();
}

void DocumentBuffer::applyModificationEvents()
{
    // The notifications before each insertion and deletion feed the accessible text
    // interface, the journal of unsaved changes, which needs them always, and the report of
    // the next change. Only those before a change: after one, the component's own
    // accessible code would count every character from the start of the document.
    SendScintilla(SCI_SETMODEVENTMASK, TextAccessibility::modificationMask());
}

void DocumentBuffer::reportNextChange()
{
    m_reportChange = true;
}

void DocumentBuffer::reportChange()
{
    if (!m_reportChange)
        return;
    m_reportChange = false;
    emit textChanging();
}

QByteArray DocumentBuffer::selectedBytes() const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (end <= start)
        return {};
    const char *range = reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return QByteArray(range, end - start);
}

void DocumentBuffer::replaceSelectionBytes(const QByteArray &bytes)
{
    SendScintilla(SCI_BEGINUNDOACTION);
    // The same range selectedBytes() reads: for a block of columns (Shift+Alt with the
    // arrows) the component's own selection target would be its last line alone.
    const long start = long(selectionStart());
    const long removed = long(selectionLength());
    const long styledBefore = SendScintilla(SCI_GETENDSTYLED);
    const bool removesLineEnd =
        removed > 0 &&
        SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start)) !=
            SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start + removed));
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(start),
                  static_cast<long>(start + removed));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    const long after = SendScintilla(SCI_GETTARGETEND);
    if (m_colouring->hasLongLines()) {
        // Coloured before the caret is scrolled into view, which lays the line out: the
        // paint then finds that layout still valid instead of laying the line out again.
        expectLongLayout();
        m_colouring->edited(start, removed, removesLineEnd, bytes, styledBefore);
    }
    SendScintilla(SCI_ENDUNDOACTION);
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(after));
    SendScintilla(SCI_SCROLLCARET);
}

bool DocumentBuffer::typeIntoLongLine(const QByteArray &bytes)
{
    // A key typed into a document with a long line: the text box would insert it, lay the
    // caret's line out to scroll the caret into view and then, once the paint has styled
    // the new byte, lay it out again. Here the byte is styled before the caret is
    // scrolled, so the line is laid out once. The insertion is the one typing makes (the
    // same undo step, joined with the keys before it); only a plain caret takes this way,
    // and not while a completion list is open, which the component filters as keys come.
    if (!m_colouring->hasLongLines() || bytes.isEmpty() || bytes.contains('\0') ||
        SendScintilla(SCI_GETSELECTIONS) != 1 || !SendScintilla(SCI_GETSELECTIONEMPTY) ||
        SendScintilla(SCI_GETOVERTYPE) || SendScintilla(SCI_GETREADONLY) ||
        SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL) > 0 ||
        SendScintilla(SCI_AUTOCACTIVE))
        return false;
    const long at = SendScintilla(SCI_GETCURRENTPOS);
    const long styledBefore = SendScintilla(SCI_GETENDSTYLED);
    expectLongLayout();
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(at), bytes.constData());
    const long after = at + long(bytes.size());
    m_colouring->edited(at, 0, false, bytes, styledBefore);
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(after));
    SendScintilla(SCI_SCROLLCARET);
    SendScintilla(SCI_CHOOSECARETX);
    // Typing shows the caret at once and starts its blink afresh.
    const long period = SendScintilla(SCI_GETCARETPERIOD);
    SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period + 1));
    SendScintilla(SCI_SETCARETPERIOD, static_cast<unsigned long>(period));
    // Whoever listens for typed characters (the tag aids) hears these too, as the
    // component would tell of them.
    for (const char32_t c : decode(bytes).toUcs4())
        emit SCN_CHARADDED(int(c));
    return true;
}

void DocumentBuffer::replaceSelectionText(const QString &text)
{
    replaceSelectionBytes(encode(text));
}

void DocumentBuffer::pasteText(const QString &text)
{
    const QByteArray bytes = encode(encoding::withDocumentLineEnds(text));
    const qint64 start = selectionStart();
    if (!keepsLongLinesWithin(start, start + selectionLength(), bytes)) {
        emit pasteRefused();
        return;
    }
    replaceSelectionBytes(bytes);
}

bool DocumentBuffer::keepsLongLinesWithin(qint64 start, qint64 end, QByteArrayView bytes) const
{
    // The weight of the long lines before and after: new text may not take the document
    // past what an open takes, though typing may have already.
    linecolouring::LineShape before, after;
    const QByteArrayView head = rangeView(0, start);
    before.feed(head);
    after.feed(head);
    before.feed(rangeView(start, end - start));
    after.feed(bytes);
    const QByteArrayView tail = rangeView(end, length() - end);
    before.feed(tail);
    after.feed(tail);
    return after.longWeight() <= linecolouring::longLinesUpTo ||
           after.longWeight() <= before.longWeight();
}

void DocumentBuffer::dropEvent(QDropEvent *e)
{
    // Text dragged in from another program is held to what a paste is; a drag within the
    // text box only moves or copies what the document already holds.
    const QMimeData *data = e->mimeData();
    if (e->source() != this && data && data->hasText() && !data->hasUrls()) {
        bool rectangular = false;
        const QByteArray bytes = fromMimeData(data, rectangular);
        const long at =
            SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(e->position().x()),
                          static_cast<long>(e->position().y()));
        if (!keepsLongLinesWithin(at, at, bytes)) {
            e->ignore();
            emit pasteRefused();
            return;
        }
    }
    QsciScintilla::dropEvent(e);
}

qint64 DocumentBuffer::selectionStart() const
{
    return SendScintilla(SCI_GETSELECTIONSTART);
}

qint64 DocumentBuffer::selectionLength() const
{
    return SendScintilla(SCI_GETSELECTIONEND) - SendScintilla(SCI_GETSELECTIONSTART);
}

void DocumentBuffer::setSelectionStart(qint64 offset)
{
    offset = qBound<qint64>(0, offset, length());
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(offset));
    // Up and Down go on from the new caret's column, not from where the caret last was
    // moved by a key.
    SendScintilla(SCI_CHOOSECARETX);
    SendScintilla(SCI_SCROLLCARET);
}

void DocumentBuffer::selectRange(qint64 start, qint64 length)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + length));
    SendScintilla(SCI_CHOOSECARETX);
}

QByteArray DocumentBuffer::wholeText() const
{
    return textView().toByteArray();
}

QByteArrayView DocumentBuffer::textView() const
{
    const long size = SendScintilla(SCI_GETLENGTH);
    const char *data = static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, size);
}

QByteArrayView DocumentBuffer::rangeView(qint64 start, qint64 length) const
{
    const char *range = reinterpret_cast<const char *>(SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(length)));
    return QByteArrayView(range, length);
}

qint64 DocumentBuffer::length() const
{
    return SendScintilla(SCI_GETLENGTH);
}

qint64 DocumentBuffer::maximumLength()
{
    // The component's ordinary document counts positions in 32 bits. A document takes
    // about one byte of memory per byte of text, two where it is small enough to colour,
    // and the old one is held until the new one is whole: 1 GiB, or an eighth of the
    // memory where there is less.
    static const qint64 limit = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        const qint64 gib = qint64(1) << 30;
        return pages > 0 && pageSize > 0 ? qMin(gib, qint64(pages) * pageSize / 8) : gib;
    }();
    return limit;
}

LoadStatus DocumentBuffer::loadKeepingPrevious(fileio::ReadableFile &file,
                                               const QString &previousLabel, const QString &label,
                                               qint64 limit)
{
    return replaceWith(DocumentLoader::load(file, limit), previousLabel, label);
}

LoadStatus DocumentBuffer::setWholeTextKeepingPrevious(QByteArrayView bytes,
                                                       const QString &previousLabel,
                                                       const QString &label)
{
    return replaceWith(DocumentLoader::load(bytes, maximumLength()), previousLabel, label);
}

LoadStatus DocumentBuffer::replaceWith(DocumentLoader::Result &&result,
                                       const QString &previousLabel, const QString &label)
{
    if (result.status != LoadStatus::Loaded)
        return result.status;
    const KeptDocument::Place previous = m_kept.holdShown(previousLabel);
    takeLoaded(std::move(result));
    m_kept.keep(previous, label);
    emit documentReplaced();
    return LoadStatus::Loaded;
}

void DocumentBuffer::takeLoaded(DocumentLoader::Result &&result)
{
    emit documentAboutToBeReplaced();
    forgetKeptDocument();
    reportChange();
    m_accessibility->documentAboutToBeReplaced();
    // The view takes its own reference; the loader's goes, so the old document and, later,
    // this one are freed when the view lets go of them.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, result.document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, result.document);
    result.document = nullptr;
    // Line-end mode, character set and colouring belong to the document, not the view.
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(SC_EOL_CRLF));
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(result.utf8 ? SC_CP_UTF8 : 0));
    m_colouring->documentShown(result.size);
    // A loaded document comes without undo collection.
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    // A loaded text's gap is at its end, the caret at its start.
    m_gapPlacement->followCaret();
    // The new document shows from its start. Scrolling to the caret instead would lay out
    // a long first line once more.
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
    // The first paint lays out the first line.
    expectLongLayout();
    // The horizontal scroll bar grows with the widest line shown; it starts again from the
    // new document's lines, not from the widest line of the one before.
    SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
    m_accessibility->documentReplaced();
}

void DocumentBuffer::showKept()
{
    reportChange();
    m_accessibility->documentAboutToBeReplaced();
    const QString label = m_kept.swap([this] {
        m_colouring->documentShown(length());
        SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
        m_gapPlacement->followCaret();
    });
    m_accessibility->documentReplaced();
    emit documentRestored(label);
}

void DocumentBuffer::forgetKeptDocument()
{
    if (m_kept.forget())
        emit keptDocumentForgotten();
}

bool DocumentBuffer::isUndoAvailable() const
{
    return m_kept.showsOnUndo() || QsciScintilla::isUndoAvailable();
}

bool DocumentBuffer::isRedoAvailable() const
{
    return m_kept.showsOnRedo() || QsciScintilla::isRedoAvailable();
}

void DocumentBuffer::undo()
{
    // Right after a replacement the new document has no edits of its own to undo.
    if (m_kept.showsOnUndo() && !QsciScintilla::isUndoAvailable()) {
        showKept();
        return;
    }
    QsciScintilla::undo();
}

void DocumentBuffer::redo()
{
    if (m_kept.showsOnRedo()) {
        showKept();
        return;
    }
    QsciScintilla::redo();
}

bool DocumentBuffer::isUtf8() const
{
    return encoding::isUtf8(*this);
}

QByteArray DocumentBuffer::encode(const QString &text) const
{
    return encoding::encode(text, isUtf8());
}

QString DocumentBuffer::decode(const QByteArray &bytes) const
{
    return encoding::decode(bytes, isUtf8());
}

double DocumentBuffer::fontSize() const
{
    return SendScintilla(SCI_STYLEGETSIZEFRACTIONAL, static_cast<unsigned long>(STYLE_DEFAULT)) /
           100.0;
}

void DocumentBuffer::setFontSize(double points)
{
    m_fontSize = qMax(points, smallestFontSize());
    applyFont();
}

bool DocumentBuffer::isColoured() const
{
    return m_colouring->isColoured();
}

void DocumentBuffer::applyFont()
{
    // The windows' family where it is installed, otherwise the face fontconfig puts in its
    // place.
    const QString family = QFontInfo(QFont(windowfont::family())).family();
    const QByteArray name = family.toUtf8();
    const auto hundredths = static_cast<long>(qRound(m_fontSize * 100));
    // Every style, so colouring styles keep the one font and size of the text box.
    for (unsigned long style = 0; style <= STYLE_MAX; ++style) {
        SendScintilla(SCI_STYLESETFONT, style, name.constData());
        SendScintilla(SCI_STYLESETSIZEFRACTIONAL, style, hundredths);
        SendScintilla(SCI_STYLESETBOLD, style, 1L);
    }
}

bool DocumentBuffer::event(QEvent *e)
{
    // Let the window's Cut, Copy and Paste shortcuts through instead of taking the keys.
    if (e->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent *>(e))) {
        e->ignore();
        return false;
    }
    // The component copies the selection as it changes (for other programs) and when it is
    // dragged (see memoryguard.h).
    return m_memoryGuard.run([&] { return QsciScintilla::event(e); }, true);
}

bool DocumentBuffer::viewportEvent(QEvent *e)
{
    return m_memoryGuard.run([&] { return QsciScintilla::viewportEvent(e); }, true);
}

void DocumentBuffer::selectAll(bool select)
{
    m_memoryGuard.run([&] { QsciScintilla::selectAll(select); });
}

QMimeData *DocumentBuffer::toMimeData(const QByteArray &text, bool rectangular) const
{
    return new LazySelection(text, isUtf8(), rectangular);
}

void DocumentBuffer::expectLongLayout()
{
    if (m_colouring->hasLongLines())
        m_busyPointer.expectLayout(*this);
}

void DocumentBuffer::endLongLayout()
{
    m_busyPointer.end();
}

void DocumentBuffer::paintEvent(QPaintEvent *e)
{
    QsciScintilla::paintEvent(e);
    endLongLayout();
}

void DocumentBuffer::hideEvent(QHideEvent *e)
{
    endLongLayout();
    QsciScintilla::hideEvent(e);
}

void DocumentBuffer::keyPressEvent(QKeyEvent *e)
{
    // Undo and Redo go through undo() and redo(), which also reach a replaced document.
    if (e->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    if (e->matches(QKeySequence::Redo) ||
        e->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
        e->keyCombination() ==
            QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
        redo();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        emit cutRequested();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        emit copyRequested();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        emit pasteRequested();
        return;
    }
    // The component drops a typed character beyond the 16-bit range, and its single-byte
    // mode turns what it cannot hold into "?"; such typing goes in through the buffer's
    // own encoding (a character reference in the single-byte mode).
    const QString text = e->text();
    if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        bool wide = text.front().isSurrogate();
        if (!isUtf8())
            for (QChar c : text)
                wide = wide || c.unicode() > 0xFF || c.isSurrogate();
        if (wide) {
            replaceSelectionText(text);
            e->accept();
            return;
        }
    }
    // With Ctrl, Alt or Meta held a key runs its binding or nothing: the component would
    // type the key's character where no binding takes it (Ctrl+U typing "u").
    if (!text.isEmpty() &&
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QKeyEvent bare(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                       e->nativeVirtualKey(), e->nativeModifiers(), QString(), e->isAutoRepeat(),
                       e->count());
        QsciScintilla::keyPressEvent(&bare);
        e->setAccepted(bare.isAccepted());
        return;
    }
    if (!text.isEmpty() && text.front().isPrint() && typeIntoLongLine(encode(text))) {
        e->accept();
        return;
    }
    // Typing, deleting and undoing change the caret's line and lay it out again.
    if (!text.isEmpty() || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        expectLongLayout();
    QsciScintilla::keyPressEvent(e);
}

void DocumentBuffer::inputMethodEvent(QInputMethodEvent *e)
{
    if (!isUtf8() && !e->commitString().isEmpty() && e->preeditString().isEmpty()) {
        replaceSelectionText(e->commitString());
        e->accept();
        return;
    }
    QsciScintilla::inputMethodEvent(e);
}

void DocumentBuffer::wheelEvent(QWheelEvent *e)
{
    // Ctrl+wheel would zoom the text; it does nothing here.
    if (e->modifiers() & Qt::ControlModifier) {
        e->ignore();
        return;
    }
    QsciScintilla::wheelEvent(e);
}

void DocumentBuffer::mouseMoveEvent(QMouseEvent *e)
{
    emit pointerMoved();
    QsciScintilla::mouseMoveEvent(e);
}

void DocumentBuffer::mousePressEvent(QMouseEvent *e)
{
    // The middle button pastes the primary selection on X11. The component would convert
    // it on its own (with "?" in the single-byte mode); it goes in like any other text,
    // with the document's CR LF line ends.
    const std::optional<QString> selection =
        e->button() == Qt::MiddleButton && m_platform ? m_platform->selectionText() : std::nullopt;
    if (selection) {
        setFocus(Qt::MouseFocusReason);
        const long at =
            SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(e->position().x()),
                          static_cast<long>(e->position().y()));
        SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(at));
        pasteText(*selection);
        e->accept();
        return;
    }
    QsciScintilla::mousePressEvent(e);
}

bool DocumentBuffer::focusNextPrevChild(bool next)
{
    // The component keeps Tab for itself; here it moves the focus like in any other control.
    return QWidget::focusNextPrevChild(next);
}

QByteArray DocumentBuffer::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    const QByteArray bytes = QsciScintilla::fromMimeData(source, rectangular);
    // The component would put "?" for each character the single-byte mode cannot hold.
    return isUtf8() ? bytes : encode(source->text());
}

bool DocumentBuffer::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseMove && watched != viewport())
        emit pointerMoved();
    return QsciScintilla::eventFilter(watched, e);
}
