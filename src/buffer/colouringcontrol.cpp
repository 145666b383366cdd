// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/colouringcontrol.h"

#include "buffer/htmlcolouring.h"
#include "buffer/linecolouring.h"

#include <Qsci/qsciscintilla.h>

#include <utility>

using Sci = QsciScintillaBase;

namespace {

QByteArrayView textOf(const QsciScintillaBase &view)
{
    const long size = view.SendScintilla(Sci::SCI_GETLENGTH);
    const char *data =
        static_cast<const char *>(view.SendScintillaPtrResult(Sci::SCI_GETCHARACTERPOINTER));
    return QByteArrayView(data, size);
}

} // namespace

ColouringControl::ColouringControl(QsciScintilla &view, std::function<void()> applyFont)
    : m_view(view), m_applyFont(std::move(applyFont)), m_colouring(new HtmlColouring(&view))
{
    // The empty document the text box starts with is coloured like any small one.
    applyColouring(0);
}

void ColouringControl::edited(long start, long removed, bool removedLineEnd,
                              QByteArrayView inserted, long styledBefore)
{
    if (!restyleWordsOnly(start, removed, removedLineEnd, inserted, styledBefore))
        styleNeeded(int(start + long(inserted.size())));
}

bool ColouringControl::isColoured() const
{
    return m_view.lexer() != nullptr;
}

void ColouringControl::documentShown(qint64 documentSize)
{
    if (HtmlColouring::suits(documentSize) && m_view.lexer() == m_colouring) {
        // The view's colours stay; the new document only needs the lexer itself, and then
        // colours lazily what is shown instead of all of it at once.
        m_view.SendScintilla(Sci::SCI_SETLEXERLANGUAGE, uintptr_t(0), m_colouring->lexer());
        // The component has nine keyword sets; the lexer numbers them from 1.
        for (int set = 0; set < 9; ++set) {
            const char *words = m_colouring->keywords(set + 1);
            m_view.SendScintilla(Sci::SCI_SETKEYWORDS, uintptr_t(set), words ? words : "");
        }
        m_colouring->refreshProperties();
        m_view.SendScintilla(Sci::SCI_SETPROPERTY, "fold", "0");
    } else {
        applyColouring(documentSize);
    }
    // A document with a very long line is coloured here instead of by the lexer, in
    // pieces the text box measures once (see linecolouring.h).
    const bool longLine =
        documentSize >= linecolouring::longLineFrom && linecolouring::hasLongLine(textOf(m_view));
    m_longLines =
        !longLine      ? LongLines::None
        : isColoured() ? LongLines::Coloured
        : !(m_view.SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE)
            ? LongLines::Words
            : LongLines::None;
    if (m_longLines == LongLines::Coloured)
        m_view.SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
}

void ColouringControl::applyColouring(qint64 documentSize)
{
    // Decided while the document is empty: the component then colours lazily, only what
    // is shown and what comes before it, instead of the whole text at once.
    QsciLexer *wanted = HtmlColouring::suits(documentSize) ? m_colouring : nullptr;
    if (m_view.lexer() == wanted)
        return;
    m_view.setLexer(wanted);
    // Folding is never shown; computing it would only slow the colouring down.
    if (wanted)
        m_view.SendScintilla(Sci::SCI_SETPROPERTY, "fold", "0");
    // Setting or removing a lexer resets the font and the colours of every style.
    m_applyFont();
    m_colouring->applyDesktopColours();
}

void ColouringControl::styleNeeded(int position)
{
    if (m_longLines == LongLines::None)
        return;
    const long endStyled = m_view.SendScintilla(Sci::SCI_GETENDSTYLED);
    const long line =
        m_view.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long end = qMax<long>(position, m_view.SendScintilla(Sci::SCI_GETLINEENDPOSITION,
                                                               static_cast<unsigned long>(line)));
    if (m_longLines == LongLines::Words) {
        splitLongLines(endStyled, end);
        return;
    }
    // Restart in running text far enough before the first byte not yet coloured that no
    // construct reaching it begins earlier, and colour to the end of the line asked for.
    long start = qMax(0L, endStyled - long(linecolouring::restartDistance()));
    while (start > 0 && !linecolouring::isRunningText(int(m_view.SendScintilla(
                            Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(start)))))
        --start;
    if (end <= start)
        return;
    const char *text = reinterpret_cast<const char *>(m_view.SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    QByteArray styles(end - start, Qt::Uninitialized);
    linecolouring::colour(QByteArrayView(text, end - start), styles.data());
    m_view.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
    m_view.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                         styles.constData());
}

void ColouringControl::splitLongLines(long start, long end)
{
    // A byte's style in words depends on that byte alone, and a short line is laid out
    // quickly in any style: only the long lines from start on get words and gaps, each
    // from where it was last styled, and the rest is passed over as it is. The document
    // holds a bounded number of bytes in long lines (linecolouring::longLinesUpTo), so
    // this never styles more than that, even at a jump to the end of a large document.
    if (end <= start)
        return;
    const long firstLine =
        m_view.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long from =
        m_view.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    const char *text = reinterpret_cast<const char *>(m_view.SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), end - from));
    const QByteArrayView range(text, end - from);
    QByteArray styles;
    linecolouring::forEachLongLine(range, [&](qsizetype begin, qsizetype stop) {
        begin = qMax<qsizetype>(begin, start - from);
        if (stop <= begin)
            return;
        styles.resize(stop - begin);
        linecolouring::splitWords(range.sliced(begin, stop - begin), styles.data());
        m_view.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(from + begin), 0L);
        m_view.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                             styles.constData());
    });
    // Everything up to the end counts as styled, so the text box asks no more for it.
    m_view.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(end), 0L);
}

bool ColouringControl::restyleWordsOnly(long start, long removed, bool removedLineEnd,
                                        QByteArrayView inserted, long styledBefore)
{
    // In words a byte's style depends on that byte alone, so where no line ends come or go
    // only the new bytes need styles; what was styled after them keeps its styles, and the
    // styled end goes back past them. The paint then finds nothing to style: the text box
    // keeps the layout made for the caret instead of checking every byte of the line
    // against it, and the rest of the line is not styled again.
    if (m_longLines != LongLines::Words)
        return false;
    const auto hasLineEnd = [](QByteArrayView bytes) {
        return bytes.contains('\r') || bytes.contains('\n');
    };
    if (removedLineEnd || hasLineEnd(inserted))
        return false;
    const long end = start + long(inserted.size());
    if (!inserted.isEmpty()) {
        QByteArray styles(inserted.size(), Qt::Uninitialized);
        linecolouring::splitWords(inserted, styles.data());
        m_view.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
        m_view.SendScintilla(Sci::SCI_SETSTYLINGEX, static_cast<unsigned long>(styles.size()),
                             styles.constData());
    }
    // Styled up to where the old styled end now stands, or just the new bytes when it lay
    // in or before the replaced ones.
    const long styled = styledBefore >= start + removed ? styledBefore - removed + (end - start)
                        : styledBefore >= start         ? end
                                                        : styledBefore;
    m_view.SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(qMax(styled, 0L)), 0L);
    return true;
}
