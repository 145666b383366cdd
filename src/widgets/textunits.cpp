// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/textunits.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace textunits {

namespace {

// The segment between two boundaries of the finder's kind around a position: a word, or
// the run of spaces and punctuation between words; a sentence with the spaces after it.
Span segment(const QString &text, QTextBoundaryFinder::BoundaryType type, int position)
{
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(position);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    Span span;
    span.start = int(finder.position());
    const qsizetype next = finder.toNextBoundary();
    span.end = next < 0 ? int(text.size()) : int(next);
    return span;
}

// The unit around a position in the text; at the end of the text, the last unit. None
// (an empty span) in an empty text, and past the last character for characters.
Span unitAt(const QString &text, int position, QAccessible::TextBoundaryType boundary,
            const LineAt &lineAt)
{
    const int length = int(text.size());
    if (length == 0)
        return Span{position, position};
    const int inside = position < length ? position : length - 1;
    switch (boundary) {
    case QAccessible::CharBoundary:
        if (position >= length)
            return Span{position, position};
        return Span{position, position + 1};
    case QAccessible::WordBoundary:
        return segment(text, QTextBoundaryFinder::Word, inside);
    case QAccessible::SentenceBoundary:
        return segment(text, QTextBoundaryFinder::Sentence, inside);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        Span line = lineAt(inside);
        line.start = std::clamp(line.start, 0, inside);
        line.end = std::clamp(line.end, inside + 1, length);
        return line;
    }
    case QAccessible::NoBoundary:
        break;
    }
    return Span{0, length};
}

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
           c == QChar(QChar::ParagraphSeparator) || c == QChar(QChar::LineSeparator);
}

// The position whose unit an offset asks about, or -1 outside the text. A word move stops at
// the end of a line: what it passed is the word before the line end, not the line end.
int asked(const QString &text, int offset, QAccessible::TextBoundaryType boundary)
{
    if (offset == -1)
        return int(text.size());
    if (offset < 0 || offset > text.size())
        return -1;
    if (boundary == QAccessible::WordBoundary && offset > 0 && offset < text.size() &&
        isLineEnd(text.at(offset)) && !isLineEnd(text.at(offset - 1)))
        return offset - 1;
    return offset;
}

QString answer(const QString &text, Span span, int *startOffset, int *endOffset)
{
    *startOffset = span.start;
    *endOffset = span.end;
    return text.mid(span.start, span.end - span.start);
}

} // namespace

QString at(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
           const LineAt &lineAt, int *startOffset, int *endOffset)
{
    const int position = asked(text, offset, boundary);
    if (position < 0)
        return answer(text, Span{}, startOffset, endOffset);
    return answer(text, unitAt(text, position, boundary, lineAt), startOffset, endOffset);
}

QString before(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
               const LineAt &lineAt, int *startOffset, int *endOffset)
{
    const int position = asked(text, offset, boundary);
    if (position < 0)
        return answer(text, Span{}, startOffset, endOffset);
    const Span here = unitAt(text, position, boundary, lineAt);
    const int start = here.end > here.start ? here.start : position;
    if (start == 0)
        return answer(text, Span{0, 0}, startOffset, endOffset);
    return answer(text, unitAt(text, start - 1, boundary, lineAt), startOffset, endOffset);
}

QString after(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
              const LineAt &lineAt, int *startOffset, int *endOffset)
{
    const int position = asked(text, offset, boundary);
    if (position < 0)
        return answer(text, Span{}, startOffset, endOffset);
    const int length = int(text.size());
    const Span here = unitAt(text, position, boundary, lineAt);
    const int end = here.end > here.start ? here.end : position;
    if (end >= length)
        return answer(text, Span{length, length}, startOffset, endOffset);
    return answer(text, unitAt(text, end, boundary, lineAt), startOffset, endOffset);
}

QString slice(const QString &text, int start, int end)
{
    if (end == -1 || end > text.size())
        end = int(text.size());
    if (start < 0 || start >= end)
        return QString();
    return text.mid(start, end - start);
}

} // namespace textunits
