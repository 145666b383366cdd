// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/textmarks.h"

#include "buffer/documentbuffer.h"

namespace textmarks {

namespace {

using Sci = QsciScintillaBase;

// The first of the indicators the component leaves to its users.
constexpr unsigned long indicator = Sci::INDIC_CONTAINER;

} // namespace

void setMarks(DocumentBuffer &buffer, const QList<Range> &ranges)
{
    // Filling only adds to an indicator, so the old marks have to go first or they would stay
    // beside the new ones.
    clearMarks(buffer);
    buffer.SendScintilla(Sci::SCI_INDICSETSTYLE, indicator, long(Sci::INDIC_SQUIGGLE));
    buffer.SendScintilla(Sci::SCI_INDICSETFORE, indicator, long(0x0000E0)); // red, as BGR
    buffer.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    const qint64 size = buffer.length();
    for (const Range &r : ranges) {
        const qint64 start = qBound<qint64>(0, r.first, size);
        // Cut to what is left after start: in 100 bytes, (90, 20) marks 10 bytes, and (120, 5)
        // comes to nothing and is skipped.
        const qint64 length = qBound<qint64>(0, r.second, size - start);
        if (length > 0)
            buffer.SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start),
                                 static_cast<long>(length));
    }
}

void clearMarks(DocumentBuffer &buffer)
{
    // The clearing below works on whichever indicator is current, so this one is selected first.
    buffer.SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicator);
    buffer.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, static_cast<long>(buffer.length()));
}

// Steps from run to run, marked or not: in 100 bytes with (10, 5) marked, at goes 0, 10, 15, 100.
QList<Range> marks(const DocumentBuffer &buffer)
{
    QList<Range> found;
    const qint64 size = buffer.length();
    qint64 at = 0;
    while (at < size) {
        const bool on =
            buffer.SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, static_cast<long>(at)) != 0;
        const qint64 end =
            buffer.SendScintilla(Sci::SCI_INDICATOREND, indicator, static_cast<long>(at));
        // An end not past at would loop forever, so the rest then counts as one run.
        const qint64 next = end > at ? end : size;
        if (on)
            found.append({at, next - at});
        at = next;
    }
    return found;
}

} // namespace textmarks
