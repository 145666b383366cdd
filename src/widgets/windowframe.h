// SPDX-License-Identifier: GPL-3.0-or-later
// The title bar and borders the window manager puts around a window.
#pragma once

#include <QMargins>

class QWidget;

namespace windowframe {

// The frame on each side of the window's client area, each side counted outwards from it;
// null until the window manager has framed the window.
QMargins margins(const QWidget *window);

} // namespace windowframe
