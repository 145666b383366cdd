// SPDX-License-Identifier: GPL-3.0-or-later
// Twips (1/1440 inch) to device-independent pixels, the one place where they are converted.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cmath>

namespace twips {

constexpr int perPixel = 15;

// A place in twips: left, top, width and height, as the windows are designed.
using Rect = QRectF;

inline int toPixels(double twips)
{
    return int(std::lround(twips / perPixel));
}
inline int fromPixels(int pixels)
{
    return pixels * perPixel;
}
inline QRect toPixels(double left, double top, double width, double height)
{
    // Edges are rounded, not sizes, so neighbouring controls meet where their twips meet.
    const int x = toPixels(left);
    const int y = toPixels(top);
    return QRect(x, y, toPixels(left + width) - x, toPixels(top + height) - y);
}
inline QRect toPixels(const Rect &place)
{
    return toPixels(place.left(), place.top(), place.width(), place.height());
}
inline QSize sizeToPixels(double width, double height)
{
    return QSize(toPixels(width), toPixels(height));
}

} // namespace twips
