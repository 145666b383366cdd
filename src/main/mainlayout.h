// SPDX-License-Identifier: GPL-3.0-or-later
// The one-time layout of the main window: a pure function from the screen size in twips to
// the place of every control and drawn line, in twips.
#pragma once

#include "widgets/twips.h"

#include <QHash>
#include <QLineF>
#include <QString>

struct MainLayout {
    twips::Rect window;
    // Keyed by control name; panel buttons are relative to Panel3D1.
    QHash<QString, twips::Rect> controls;
    // Line1 to Line8, from (X1, Y1) to (X2, Y2).
    QHash<QString, QLineF> lines;
};

// The places the controls have when the window is created, before the load step.
MainLayout initialLayout();
// The places after the load step on a screen of W × H twips.
MainLayout computeLayout(double W, double H);
