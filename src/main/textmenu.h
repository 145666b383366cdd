// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the text box: Undo, Redo, Cut, Copy, Paste, Delete and Select All.
// Its Cut, Copy and Paste trigger the window's own Edit menu items, so they run exactly the
// commands of the Edit menu.
#pragma once

class DocumentBuffer;
class Platform;
class QMenu;
class QWidget;

namespace textmenu {

// The menu for the text box as it stands now (what can be undone, the selection, the
// clipboard); the caller owns it.
QMenu *create(QWidget *window, DocumentBuffer &text, Platform &platform);

// Shows that menu whenever the text box asks for one (right click, the menu key).
void install(QWidget *window, DocumentBuffer &text, Platform &platform);

} // namespace textmenu
