// SPDX-License-Identifier: GPL-3.0-or-later
// The editing commands of the main window: tag wrap, fixed insertions (entities, paragraph
// break, rule), Cut, Copy, Paste and the two font steps. Each acts on the document buffer;
// where the focus goes afterwards is the command table's part.
#pragma once

#include <QByteArray>

class DocumentBuffer;
class QWidget;
class Platform;

namespace commands {

// With a selection the tags enclose it and the caret follows the closing tag; without one
// the empty pair goes in and the caret stands between the tags.
void tagWrap(DocumentBuffer &buffer, const QByteArray &open, const QByteArray &close);

// Replaces the selection with the text.
void insertFixed(DocumentBuffer &buffer, const QByteArray &text);

// Cut and Copy say so, and change nothing, when the selection is too large for the memory
// left to copy it.
void cut(DocumentBuffer &buffer, Platform &platform);
void copy(DocumentBuffer &buffer, Platform &platform);
// The warning that an action was given up for want of memory.
void outOfMemory(Platform &platform, QWidget *parent);
// The warning that a paste was refused for the long lines it would make.
void linesTooLongToPaste(Platform &platform, QWidget *parent);
void paste(DocumentBuffer &buffer, Platform &platform);

void enlargeFont(DocumentBuffer &buffer);
void reduceFont(DocumentBuffer &buffer);

} // namespace commands
