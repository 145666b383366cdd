// SPDX-License-Identifier: GPL-3.0-or-later
// Enter on a focused push button presses it, as Space does, on every desktop. The button
// does not become the window's default for it: Enter anywhere else in the window keeps its
// own meaning, or none.
#pragma once

class QPushButton;
class QString;
class QWidget;

namespace enterpress {

// Return and keypad Enter press the button while it has the focus; a held key presses it
// once, as a held Space does.
void install(QPushButton *button);

// A push button of the given caption and object name that never becomes the window's
// default, neither by itself nor by having the focus; Enter presses it only while it has
// the focus (install()).
QPushButton *newButton(const QString &caption, const QString &name, QWidget *parent);

} // namespace enterpress
