// SPDX-License-Identifier: GPL-3.0-or-later
// The text interface a screen reader reads a short text through when the text is handed
// over whole: the read-only help and the one-line boxes of the windows. It answers every
// query over the whole string, by character, word, sentence, line and paragraph
// (textunits), and reaches the widget's own caret and selection through the few functions
// a subclass gives.
#pragma once

#include "widgets/textunits.h"

#include <QAccessibleWidget>

class WholeTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    WholeTextAccessible(QWidget *widget, QAccessible::Role role);

    void *interface_cast(QAccessible::InterfaceType type) override;
    // The value is the whole text.
    QString text(QAccessible::Text t) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    // Plain text: one run without attributes of its own.
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    // The text as a reader is given it.
    virtual QString wholeText() const = 0;
    // The line around an offset for a line or paragraph query; by default the whole text
    // is one line.
    virtual textunits::LineAt lines(QAccessible::TextBoundaryType boundaryType) const;
    // The selected range; both ends -1 when nothing is selected.
    virtual textunits::Span selectedSpan() const = 0;
    // Selects from anchor to caret, both inside the text; the caret may stand before
    // the anchor.
    virtual void select(int anchor, int caret) = 0;
    virtual void deselect() = 0;

    // The offset moved inside the text.
    int clamped(int offset) const;
};
