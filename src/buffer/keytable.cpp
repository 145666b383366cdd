// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/keytable.h"

#include <Qsci/qsciscintillabase.h>

namespace keytable {

namespace {

// Holds the key bindings as two constant tables and sends them to a Scintilla editor, one message
// for each binding. install wipes the component's keys and loads the main table; setWrapped then
// touches just the keys named in the small table, taking their commands from one table or the
// other. Since install puts the unwrapped Home and End back, setWrapped has to come after it while
// lines wrap.
constexpr int None = 0;
constexpr int Shift = QsciScintillaBase::SCMOD_SHIFT;
constexpr int Ctrl = QsciScintillaBase::SCMOD_CTRL;

using B = QsciScintillaBase;

// Each pair of key and modifiers stands here once. With a duplicate the later entry would win, as
// assigning a key replaces its command.
constexpr Binding table[] = {
    // Caret movement, and the same with Shift extending the selection.
    {B::SCK_LEFT, None, B::SCI_CHARLEFT, "character left"},
    {B::SCK_LEFT, Shift, B::SCI_CHARLEFTEXTEND, "extend a character left"},
    {B::SCK_RIGHT, None, B::SCI_CHARRIGHT, "character right"},
    {B::SCK_RIGHT, Shift, B::SCI_CHARRIGHTEXTEND, "extend a character right"},
    {B::SCK_LEFT, Ctrl, B::SCI_WORDLEFT, "word left"},
    {B::SCK_LEFT, Ctrl | Shift, B::SCI_WORDLEFTEXTEND, "extend a word left"},
    {B::SCK_RIGHT, Ctrl, B::SCI_WORDRIGHT, "word right"},
    {B::SCK_RIGHT, Ctrl | Shift, B::SCI_WORDRIGHTEXTEND, "extend a word right"},
    {B::SCK_UP, None, B::SCI_LINEUP, "line up"},
    {B::SCK_UP, Shift, B::SCI_LINEUPEXTEND, "extend a line up"},
    {B::SCK_DOWN, None, B::SCI_LINEDOWN, "line down"},
    {B::SCK_DOWN, Shift, B::SCI_LINEDOWNEXTEND, "extend a line down"},
    {B::SCK_HOME, None, B::SCI_HOME, "start of the line"},
    {B::SCK_HOME, Shift, B::SCI_HOMEEXTEND, "extend to the start of the line"},
    {B::SCK_END, None, B::SCI_LINEEND, "end of the line"},
    {B::SCK_END, Shift, B::SCI_LINEENDEXTEND, "extend to the end of the line"},
    {B::SCK_HOME, Ctrl, B::SCI_DOCUMENTSTART, "start of the text"},
    {B::SCK_HOME, Ctrl | Shift, B::SCI_DOCUMENTSTARTEXTEND, "extend to the start of the text"},
    {B::SCK_END, Ctrl, B::SCI_DOCUMENTEND, "end of the text"},
    {B::SCK_END, Ctrl | Shift, B::SCI_DOCUMENTENDEXTEND, "extend to the end of the text"},
    {B::SCK_PRIOR, None, B::SCI_PAGEUP, "page up"},
    {B::SCK_PRIOR, Shift, B::SCI_PAGEUPEXTEND, "extend a page up"},
    {B::SCK_NEXT, None, B::SCI_PAGEDOWN, "page down"},
    {B::SCK_NEXT, Shift, B::SCI_PAGEDOWNEXTEND, "extend a page down"},
    {'A', Ctrl, B::SCI_SELECTALL, "select all"},
    // Editing.
    {B::SCK_BACK, None, B::SCI_DELETEBACK, "delete the character before the caret"},
    {B::SCK_BACK, Shift, B::SCI_DELETEBACK, "delete the character before the caret"},
    {B::SCK_DELETE, None, B::SCI_CLEAR, "delete the character after the caret"},
    {B::SCK_BACK, Ctrl, B::SCI_DELWORDLEFT, "delete to the start of the word"},
    {B::SCK_DELETE, Ctrl, B::SCI_DELWORDRIGHT, "delete to the start of the next word"},
    {B::SCK_RETURN, None, B::SCI_NEWLINE, "line break (CR LF)"},
    {B::SCK_RETURN, Shift, B::SCI_NEWLINE, "line break (CR LF)"},
    // What this editor adds: undo and redo, and Ctrl+Tab for a tab character (Tab itself
    // moves the focus along the window's tab order).
    {'Z', Ctrl, B::SCI_UNDO, "undo"},
    {'Y', Ctrl, B::SCI_REDO, "redo"},
    {'Z', Ctrl | Shift, B::SCI_REDO, "redo"},
    {B::SCK_TAB, Ctrl, B::SCI_TAB, "tab character"},
};

// Each pair here also needs an entry in the main table: setWrapped finds the command to give back
// there, and without one the wrapped command would stay on.
constexpr Binding wrapped[] = {
    {B::SCK_HOME, None, B::SCI_HOMEDISPLAY, "start of the shown line"},
    {B::SCK_HOME, Shift, B::SCI_HOMEDISPLAYEXTEND, "extend to the start of the shown line"},
    {B::SCK_END, None, B::SCI_LINEENDDISPLAY, "end of the shown line"},
    {B::SCK_END, Shift, B::SCI_LINEENDDISPLAYEXTEND, "extend to the end of the shown line"},
};

void assign(QsciScintillaBase &editor, const Binding &b)
{
    // Scintilla takes the key code in the low 16 bits and the modifiers above them: Ctrl+Z is 90 +
    // (2 << 16) = 131162.
    editor.SendScintilla(QsciScintillaBase::SCI_ASSIGNCMDKEY,
                         static_cast<unsigned long>(b.key + (b.modifiers << 16)),
                         static_cast<long>(b.command));
}

} // namespace

std::span<const Binding> bindings()
{
    return table;
}

void install(QsciScintillaBase &editor)
{
    // Assigning only adds or replaces, so without this the component's keys that the table doesn't
    // name would go on working.
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARALLCMDKEYS);
    for (const Binding &b : table)
        assign(editor, b);
}

std::span<const Binding> wrappedBindings()
{
    return wrapped;
}

void setWrapped(QsciScintillaBase &editor, bool on)
{
    // The outer loop names the key, the inner one finds its command in the table for the state
    // asked for. With on false, Shift+Home matches the main table's entry and gets SCI_HOMEEXTEND
    // back. Modifiers are compared too, so Ctrl+Home still goes to the start of the text.
    for (const Binding &w : wrapped)
        for (const Binding &b : on ? std::span<const Binding>(wrapped) : bindings())
            if (b.key == w.key && b.modifiers == w.modifiers)
                assign(editor, b);
}

} // namespace keytable
