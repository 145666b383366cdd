// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology is told about the windows' controls beyond what Qt tells it:
// text boxes named after their headings, the drawn lines left out, one focus per box,
// options read in the frame they lie over, menu items that open a submenu told as such.
#pragma once

#include <QList>
#include <QString>

class Frame3D;
class Panel3D;
class QAbstractButton;
class QLabel;
class QObject;
class QWidget;

namespace accessiblenames {

// Names the text box after the caption of the heading above it. A heading without a
// caption (one that shows only in another mode) leaves the name the box had. A one-line box
// is also labelled by the heading's caption whenever that has a text.
void nameAfter(QWidget *box, const Panel3D *heading);
// The same for the heading of that name beside the box.
void nameAfter(QWidget *box, const QString &headingName);
// Makes the label of that name beside the box its buddy: the box is named and labelled by it.
void labelBy(QWidget *box, const QString &labelName);

// Options that lie over a frame but belong to the window, read as the frame's group: the
// frame holds them, in this order, and labels each, as a frame labels the options inside it.
// Before the window is shown.
void groupIn(Frame3D *frame, const QList<QAbstractButton *> &options);

// A window's status line, told to a reader as a notification named by what it says. Before
// the window is shown.
void speaksOutcomes(QLabel *status);
// Shows text in the status line and has a reader told spoken (or the text itself when
// spoken is empty) now, the same words again too. With both empty it is cleared silently.
void announce(QLabel *status, const QString &text, const QString &spoken = QString());

// Forgets the accessible interface Qt made for the object, so that the next query makes it
// with the factories as they are now. Only for a window not yet shown to a reader.
void dropInterface(QObject *object);

// Drawn lines are decoration a reader passes by, the viewport of a scrolled text box is
// part of the box, not a second focused object beside it, every one-line box reads its
// whole text, grouped options are found in their frame, and a menu item that opens a
// submenu has a popup, and a status line says each outcome. Called by the main window before any
// window is made, and by every drawn line and every dialog.
void installReaderInterfaces();

} // namespace accessiblenames
