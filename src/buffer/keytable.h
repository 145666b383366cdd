// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the text box: the movement and editing keys of a plain multi-line edit box,
// plus the few this editor adds on purpose. The component's own editing keys (case
// changes, line duplication and transposition, overtype, column selection by keyboard)
// are not among them.
#pragma once

#include <span>

class QsciScintillaBase;

namespace keytable {

struct Binding {
    int key;       // a Scintilla key code (SCK_... or an upper-case letter)
    int modifiers; // SCMOD_... flags
    int command;   // the SCI_... command the key runs
    const char *what;
};

// Every key the text box answers itself. The clipboard keys are not here: they run the
// main window's Cut, Copy and Paste commands.
std::span<const Binding> bindings();

// Clears all of the component's key bindings and assigns the table.
void install(QsciScintillaBase &editor);

} // namespace keytable
