// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/windowframe.h"

#include <QWidget>

// Takes each side as the distance between outer and client rectangle: client left 104 and outer
// left 100 give 4.
QMargins windowframe::margins(const QWidget *window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}
