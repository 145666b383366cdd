// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the captions of a fixed-size window readable: the places of its controls are fixed
// in twips, so where the platform's font is too wide for them the font is made smaller.
#pragma once

class QFont;
class QLabel;
class QWidget;

namespace textfit {

// True when the text of every label, push button and frame title inside window fits the
// control's place (word-wrapped labels by their height, all others by their width).
bool fits(const QWidget *window);

// Steps the window's font down from its current size until its buttons and frame titles
// fit, at most to a readable floor; a label that still overflows then gets a smaller font
// of its own.
void shrinkToFit(QWidget *window);

// Gives a one-line label the base font, made smaller where its text would not fit its
// width, at most to the readable floor.
void fitLabel(QLabel *label, const QFont &base);

} // namespace textfit
