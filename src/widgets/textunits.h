// SPDX-License-Identifier: GPL-3.0-or-later
// The units a screen reader moves by in a short text it is given whole: characters, words,
// sentences and lines, for the text interfaces of the windows' boxes and the help text.
// Qt's own versions of these (QAccessibleTextInterface's defaults) do not return for some
// offsets at the end of a text, and a reader asks there all the time.
#pragma once

#include <QAccessible>
#include <QString>

#include <functional>

namespace textunits {

struct Span {
    int start = -1;
    int end = -1;
};

// The line around an offset inside the text (0 <= offset < length), its line end included.
using LineAt = std::function<Span(int offset)>;

// The unit at, before or after an offset, with its span; -1 stands for the end of the text.
// Outside the text both ends are -1 and the text is empty; where there is no such unit
// (before the first, after the last) the span is empty at the start or the end. The word at
// a line end is the one that ends there, as a word move that stops at the line end passed it.
// The characters from start up to end (-1: the end of the text); empty where the range
// holds none, whatever the offsets.
QString slice(const QString &text, int start, int end);

QString at(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
           const LineAt &lineAt, int *startOffset, int *endOffset);
QString before(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
               const LineAt &lineAt, int *startOffset, int *endOffset);
QString after(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
              const LineAt &lineAt, int *startOffset, int *endOffset);

} // namespace textunits
