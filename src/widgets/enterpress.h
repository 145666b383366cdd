// SPDX-License-Identifier: GPL-3.0-or-later
// Enter on a focused push button presses it, as Space does, on every desktop. The button
// does not become the window's default for it: Enter anywhere else in the window keeps its
// own meaning, or none.
#pragma once

class QPushButton;

namespace enterpress {

// Return and keypad Enter press the button while it has the focus; a held key presses it
// once, as a held Space does.
void install(QPushButton *button);

} // namespace enterpress
