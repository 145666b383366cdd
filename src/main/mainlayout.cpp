// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/mainlayout.h"

#include "main/commandtable.h"

namespace {

// Every picture button stands this high in the row above the text.
constexpr double rowButtonHeight = 375;
// The panel buttons are this big, at this Left in the panel, until a small screen shrinks
// them.
constexpr double panelButtonSize = 600;
constexpr double panelButtonLeft = 240;

} // namespace

MainLayout initialLayout()
{
    MainLayout l;
    auto &c = l.controls;
    c[QStringLiteral("Text1")] = {120, 2520, 9855, 5295};
    c[QStringLiteral("Panel3D1")] = {10440, 1080, 1095, 6855};
    c[QStringLiteral("Label1")] = {10440, 720, 1095, 255};
    for (const Command &command : commandTable()) {
        const CommandButton &b = command.button;
        if (!b.name)
            continue;
        const QString name = QString::fromLatin1(b.name);
        if (b.place.strip == ButtonStrip::Row)
            c[name] = {b.place.offset, 1920, b.place.width, rowButtonHeight};
        else
            c[name] = {panelButtonLeft, b.place.offset, panelButtonSize, panelButtonSize};
    }

    auto &ln = l.lines;
    ln[QStringLiteral("Line1")] = {120, 1800, 9120, 1800};
    ln[QStringLiteral("Line2")] = {120, 1800, 120, 2280};
    ln[QStringLiteral("Line3")] = {120, 2280, 9120, 2280};
    ln[QStringLiteral("Line4")] = {9120, 1800, 9120, 2280};
    ln[QStringLiteral("Line5")] = {10440, 720, 11520, 720};
    ln[QStringLiteral("Line6")] = {10440, 960, 11520, 960};
    ln[QStringLiteral("Line7")] = {10440, 720, 10440, 960};
    ln[QStringLiteral("Line8")] = {11520, 720, 11520, 960};
    return l;
}

MainLayout computeLayout(double W, double H)
{
    MainLayout l = initialLayout();
    auto &c = l.controls;
    auto &ln = l.lines;

    // The window covers the whole screen.
    l.window = {0, 0, W, H};

    // The document buffer takes most of it.
    QRectF &text = c[QStringLiteral("Text1")];
    text.moveTop(H * 0.1);
    text.setHeight(H * 0.8);
    text.setWidth(W * 0.83);

    // The panel and the hint label move to the right edge; the panel grows with the screen.
    QRectF &panel = c[QStringLiteral("Panel3D1")];
    panel.moveLeft(W * 0.87);
    c[QStringLiteral("Label1")].moveLeft(W * 0.87);
    panel.setHeight(H * 0.75);

    // Only a 480-pixel-high screen restacks smaller panel buttons, one under the other
    // from near the panel's top; the panel narrows to fit them.
    const bool smallScreen = H == 7200;
    const double small = H / 13;
    if (smallScreen)
        panel.setWidth(small * 1.8);

    for (const Command &command : commandTable()) {
        const CommandButton &b = command.button;
        if (!b.name)
            continue;
        QRectF &place = c[QString::fromLatin1(b.name)];
        if (b.place.strip == ButtonStrip::Row)
            // The whole row stands just above the text.
            place.moveTop(text.top() - 480);
        else if (smallScreen)
            place = QRectF(place.left(), 120 + b.place.smallScreenSlot * small, small, small);
    }

    // The frame of the button row: only Y changes.
    const double upper = text.top() - 540;
    const double lower = text.top() - 60;
    ln[QStringLiteral("Line1")] = {120, upper, 9120, upper};
    ln[QStringLiteral("Line2")] = {120, upper, 120, lower};
    ln[QStringLiteral("Line3")] = {120, lower, 9120, lower};
    ln[QStringLiteral("Line4")] = {9120, upper, 9120, lower};

    // The frame of the hint label, from the panel's left edge and its unchanged top.
    const double x = W * 0.87;
    const double top = panel.top() - 360;
    const double bottom = panel.top() - 120;
    ln[QStringLiteral("Line5")] = {x, top, x + 1080, top};
    ln[QStringLiteral("Line6")] = {x, bottom, x + 1080, bottom};
    ln[QStringLiteral("Line7")] = {x, top, x, bottom};
    ln[QStringLiteral("Line8")] = {x + 1080, top, x + 1080, ln[QStringLiteral("Line8")].y2()};
    return l;
}
