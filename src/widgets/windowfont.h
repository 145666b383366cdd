// SPDX-License-Identifier: GPL-3.0-or-later
// The face the windows were designed in: "MS Sans Serif" at 8.25 points, or where it is not
// installed the face fontconfig puts in its place.
#pragma once

#include <QFont>
#include <QString>

namespace windowfont {

// The designed family's name, as the font is asked for by it.
QString family();
// The main window's face: the family at 8.25 points.
QFont face();
// Every secondary window's face: the same, drawn slightly condensed, as the common sans
// fonts are wider than the one the places were designed for.
QFont dialogFace();

} // namespace windowfont
