// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/mainlayout.h"

MainLayout initialLayout()
{
    MainLayout l;
    auto &c = l.controls;
    c[QStringLiteral("Text1")] = {120, 2520, 9855, 5295};
    const struct {
        const char *name;
        double left;
    } row[] = {{"Command3D22", 240},  {"Command3D23", 600},  {"Command3D25", 960},
               {"Command3D24", 1320}, {"Command3D12", 1920}, {"Command3D13", 2280},
               {"Command3D14", 2640}, {"Command3D9", 3240},  {"Command3D10", 3600},
               {"Command3D11", 3960}};
    for (const auto &b : row)
        c[QString::fromLatin1(b.name)] = {b.left, 1920, 375, 375};
    for (int n = 1; n <= 7; ++n)
        c[QStringLiteral("Command3D%1").arg(n)] = {4560.0 + 480.0 * (n - 1), 1920, 495, 375};
    c[QStringLiteral("Command3D8")] = {7920, 1920, 495, 375};
    c[QStringLiteral("Command3D15")] = {8400, 1920, 615, 375};
    c[QStringLiteral("Panel3D1")] = {10440, 1080, 1095, 6855};
    const struct {
        const char *name;
        double top;
    } panel[] = {{"Command3D16", 240},  {"Command3D17", 960},  {"Command3D18", 1680},
                 {"Command3D21", 2400}, {"Command3D26", 3120}, {"Command3D28", 3840},
                 {"Command3D27", 4560}, {"Command3D19", 6000}};
    for (const auto &b : panel)
        c[QString::fromLatin1(b.name)] = {240, b.top, 600, 600};
    c[QStringLiteral("Label1")] = {10440, 720, 1095, 255};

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

    // 1. The window covers the whole screen.
    l.window = {0, 0, W, H};

    // 2. The document buffer.
    QRectF &text = c[QStringLiteral("Text1")];
    text.moveTop(H * 0.1);
    text.setHeight(H * 0.8);
    text.setWidth(W * 0.83);

    // 3. The formatting buttons stand just above the text.
    for (int n = 1; n <= 15; ++n)
        c[QStringLiteral("Command3D%1").arg(n)].moveTop(text.top() - 480);

    // 4 to 6. The panel and the hint label move to the right edge.
    QRectF &panel = c[QStringLiteral("Panel3D1")];
    panel.moveLeft(W * 0.87);
    c[QStringLiteral("Label1")].moveLeft(W * 0.87);
    panel.setHeight(H * 0.75);

    // 7. Only a 480-pixel-high screen restacks smaller panel buttons.
    if (H == 7200) {
        const double h = H / 13;
        auto square = [&](const char *name, double top) {
            QRectF &b = c[QString::fromLatin1(name)];
            b = QRectF(b.left(), top, h, h);
        };
        square("Command3D16", 120);
        panel.setWidth(h * 1.8);
        const char *order[] = {"Command3D17", "Command3D18", "Command3D26", "Command3D27",
                               "Command3D28", "Command3D19", "Command3D21"};
        double top = 120;
        for (const char *name : order) {
            top += h;
            square(name, top);
        }
    }

    // 8. The file buttons join the row.
    for (int n = 22; n <= 25; ++n)
        c[QStringLiteral("Command3D%1").arg(n)].moveTop(text.top() - 480);

    // 9. The frame of the button row: only Y changes.
    const double upper = text.top() - 540;
    const double lower = text.top() - 60;
    ln[QStringLiteral("Line1")] = {120, upper, 9120, upper};
    ln[QStringLiteral("Line2")] = {120, upper, 120, lower};
    ln[QStringLiteral("Line3")] = {120, lower, 9120, lower};
    ln[QStringLiteral("Line4")] = {9120, upper, 9120, lower};

    // 10. The frame of the hint label, from the panel's left edge and its unchanged top.
    const double x = W * 0.87;
    const double top = panel.top() - 360;
    const double bottom = panel.top() - 120;
    ln[QStringLiteral("Line5")] = {x, top, x + 1080, top};
    ln[QStringLiteral("Line6")] = {x, bottom, x + 1080, bottom};
    ln[QStringLiteral("Line7")] = {x, top, x, bottom};
    ln[QStringLiteral("Line8")] = {x + 1080, top, x + 1080, ln[QStringLiteral("Line8")].y2()};
    return l;
}
