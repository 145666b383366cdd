// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the text box: Undo, Redo, the commands of the command table that
// belong in it (Cut, Copy and Paste among them), Delete and Select All, the tools and the
// aids (View). An entry of the table triggers the command's own QAction, so it runs exactly
// what its menu item runs. Opened on a word that spelling marks, the menu begins with the
// dictionary's suggestions for it and Add to Dictionary.
#pragma once

#include <QtGlobal>

class DocumentBuffer;
class MainWindow;
class Platform;
class QMenu;

namespace textmenu {

// The menu for the text box as it stands now (what can be undone, the selection, the
// clipboard), opened at the byte offset at (-1: at the caret); the caller owns it.
QMenu *create(MainWindow *window, DocumentBuffer &text, Platform &platform, qint64 at = -1);

// Shows that menu whenever the text box asks for one (right click, the menu key).
void install(MainWindow *window, DocumentBuffer &text, Platform &platform);

} // namespace textmenu
