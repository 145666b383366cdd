// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the main window, one row each: the menu item, picture button and context
// menu entry that reach it, its shortcut, what it runs and where the focus goes after it.
// The window makes one QAction per row from this table, and the layout takes the places of
// the picture buttons from it.
#pragma once

#include <QSize>
#include <QString>

#include <span>

class DocumentBuffer;
class MainWindow;

// Where the keyboard focus is once a command has run.
enum class FocusAfter {
    TextBox,   // given to the text box (Text1)
    Unchanged, // left where it was, a clicked button included
    ByCommand, // the command decides by its outcome (file commands, dialogs)
};

// The two groups of picture buttons.
enum class ButtonStrip {
    Row,   // the row above the text, on the window's surface
    Panel, // the panel to the right of the text
};

struct ButtonPlace {
    ButtonStrip strip = ButtonStrip::Row;
    // Row: the Left and Width in twips (every row button stands at one Top, 375 high).
    // Panel: the Top in twips of the initial place (every panel button is 600 square, at
    // Left 240 in the panel); Width is unused.
    double offset = 0;
    double width = 0;
    // Panel only: the place from the top on a 480-pixel-high screen, where the panel
    // buttons are made smaller and restacked.
    int smallScreenSlot = 0;
};

struct CommandButton {
    const char *name = nullptr;    // the button's object name; nullptr: no button
    const char *picture = nullptr; // the file under :/icons, without .svg
    QSize pictureSize;
    // The button's tooltip and accessible name; over a panel button also the status hint.
    const char *hint = nullptr;
    ButtonPlace place{};
    int tabIndex = 0; // the button's place in the tab order after Text1, from 1
};

// The enabled state of an entry of the text box's context menu.
enum class ContextEnabled {
    Always,
    WithSelection,     // something is selected
    WithClipboardText, // the clipboard holds text
};

// Where an entry stands in the text box's context menu.
enum class ContextGroup {
    None,      // not in the context menu
    Clipboard, // after Undo and Redo, before Delete
    Tools,     // after Select All, below a separator
    View,      // check items after the tools, below a separator
};

// The state of a check item of the context menu.
struct ContextCheck {
    bool checked = false;
    bool enabled = true;
    QString note; // its tooltip: why it is disabled, or does nothing for this document
};

struct ContextItem {
    ContextGroup group = ContextGroup::None;
    const char *caption = nullptr; // with its & access key; the shortcut is shown beside it
    ContextEnabled enabled = ContextEnabled::Always;
    // For a check item, its state as the menu opens; nullptr for a plain entry.
    ContextCheck (*check)(MainWindow &window) = nullptr;
};

// A row of the table. Rows are written with designated initialisers; a field left out
// takes the default below, so a row names only what the command has.
struct Command {
    // The QAction's object name; for a menu item the item's name.
    const char *name = nullptr;
    // The menu the item stands in, as a path of menu names ("Insert/List"); nullptr: the
    // command has no menu item.
    const char *menu = nullptr;
    // The menu item's caption with its & access key (UTF-8); nullptr for a command without
    // a menu item, whose QAction takes the button's hint as its text.
    const char *caption = nullptr;
    // In portable text ("Ctrl+X"); it works wherever the focus is in the window. nullptr
    // for none.
    const char *shortcut = nullptr;
    // nullptr for a button that only shows its hint and does nothing when clicked.
    void (*run)(MainWindow &window) = nullptr;
    FocusAfter focus = FocusAfter::Unchanged;
    CommandButton button{}; // no button unless given
    ContextItem context{};  // not in the context menu unless given
    // The text box's signal for its own keys of this command, which run it too.
    void (DocumentBuffer::*textKeys)() = nullptr;
};

// A menu of the menu bar, or a submenu.
struct MenuInfo {
    const char *path;    // names from the menu bar down, "Edit/Font"
    const char *caption; // with its & access key
};

// Every command, menu items in their menus' order.
std::span<const Command> commandTable();

// The menus in the order they stand on the menu bar; a submenu stands in its parent menu
// where the first command that belongs in it does.
std::span<const MenuInfo> menuTable();
