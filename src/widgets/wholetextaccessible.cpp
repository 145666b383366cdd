// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/wholetextaccessible.h"

#include <algorithm>
#include <climits>

// Serves a widget's text to assistive technology through Qt's text interface, with at most one
// selection. Queries read wholeText() and selectedSpan() afresh, so no copy of the text is kept
// here. Unit moves go to textunits, with lines() telling where a line lies. Changes to the
// selection pass through setSelection(), which clamps both ends before select().
WholeTextAccessible::WholeTextAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{}

void *WholeTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void *, since a base class's pointer can differ
    // from the object's own and the caller can't adjust it afterwards.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString WholeTextAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return wholeText();
    return QAccessibleWidget::text(t);
}

// Both ends stay -1 for any index but 0, the same answer an absent selection gives.
void WholeTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    if (selectionIndex != 0)
        return;
    const textunits::Span span = selectedSpan();
    *startOffset = span.start;
    *endOffset = span.end;
}

// A negative start in selectedSpan() means nothing is selected.
int WholeTextAccessible::selectionCount() const
{
    return selectedSpan().start >= 0 ? 1 : 0;
}

// There is just one selection, so adding one is setting number 0.
void WholeTextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void WholeTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        deselect();
}

void WholeTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        select(clamped(startOffset), clamped(endOffset));
}

QString WholeTextAccessible::text(int startOffset, int endOffset) const
{
    return textunits::slice(wholeText(), startOffset, endOffset);
}

int WholeTextAccessible::characterCount() const
{
    return int(wholeText().size());
}

// At the end of the text the last unit is answered: in "ab cd", offset 5 by word gives "cd" with
// the span 3 to 5.
QString WholeTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int *startOffset, int *endOffset) const
{
    return textunits::at(wholeText(), offset, boundaryType, lines(boundaryType), startOffset,
                         endOffset);
}

// In "ab cd", offset 3 by word gives the space at 2 to 3, as the run between words is a unit too.
QString WholeTextAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    return textunits::before(wholeText(), offset, boundaryType, lines(boundaryType), startOffset,
                             endOffset);
}

QString WholeTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    return textunits::after(wholeText(), offset, boundaryType, lines(boundaryType), startOffset,
                            endOffset);
}

QString WholeTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // -1 stands for the end, and an offset equal to the length is accepted, as a cursor may stand
    // there.
    if (offset < -1 || offset > characterCount())
        return QString();
    *startOffset = 0;
    *endOffset = characterCount();
    // An empty string with a valid span says the whole text is one run without attributes.
    return QString();
}

textunits::LineAt WholeTextAccessible::lines(QAccessible::TextBoundaryType) const
{
    // The whole text counts as one line. textunits cuts INT_MAX to the length, so five characters
    // give 0 to 5.
    return [](int) { return textunits::Span{0, INT_MAX}; };
}

// In a text of five characters 9 becomes 5 and -3 becomes 0.
int WholeTextAccessible::clamped(int offset) const
{
    return std::clamp(offset, 0, characterCount());
}
