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

// While long lines wrap, Home and End (with Shift too) go to the start and end of the
// shown line instead of the whole line; Up and Down move by the shown line by themselves.
std::span<const Binding> wrappedBindings();
// Assigns the keys of wrappedBindings, or gives those keys back their bindings of the table.
void setWrapped(QsciScintillaBase &editor, bool wrapped);

} // namespace keytable
