// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/textfit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Checks whether captions fit their controls in a window and lowers font sizes where they don't.
// Three predicates measure a label, a push button and a group box title, and allFit() runs them
// over the window's descendants. shrinkToFit() first lowers the window's font for buttons and
// titles, then treats each overflowing label by itself. Every loop measures again after setting a
// font and stops at the floor.
constexpr double smallestPoints = 6.0;
constexpr double step = 0.5;

bool labelFits(const QLabel *label)
{
    if (label->text().isEmpty())
        return true;
    // A wrapped text can always take more lines, so its height at the label's present width
    // decides.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    const QSize need = label->sizeHint();
    return need.width() <= label->width() && need.height() <= label->height();
}

bool buttonFits(const QPushButton *button)
{
    if (button->text().isEmpty())
        return true;
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    const int margin =
        button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
        2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    return text.width() + margin <= button->width() && text.height() + 4 <= button->height();
}

bool frameFits(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return true;
    const QFontMetrics metrics = box->fontMetrics();
    // The title sits in the top edge with a little indent on the left.
    if (metrics.size(Qt::TextShowMnemonic, box->title()).width() + 16 > box->width())
        return false;
    // The controls inside start below the title.
    for (const QObject *child : box->children()) {
        // A child window's y() is not measured from the frame, so it is left out. With a title 17
        // pixels high, a control at y 16 fails and one at 17 passes.
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (widget && !widget->isWindow() && widget->y() < metrics.height())
            return false;
    }
    return true;
}

bool allFit(const QWidget *window, bool withLabels)
{
    if (withLabels)
        for (const QLabel *label : window->findChildren<QLabel *>())
            if (!labelFits(label))
                return false;
    for (const QPushButton *button : window->findChildren<QPushButton *>())
        if (!buttonFits(button))
            return false;
    for (const QGroupBox *box : window->findChildren<QGroupBox *>())
        if (!frameFits(box))
            return false;
    return true;
}

} // namespace

namespace textfit {

bool fits(const QWidget *window)
{
    return allFit(window, true);
}

void shrinkToFit(QWidget *window)
{
    // pointSizeF() is -1 for a font sized in pixels, which has no point size to step down.
    QFont font = window->font();
    if (font.pointSizeF() <= 0)
        return;
    // Buttons and frame titles share one size so the window looks even.
    while (!allFit(window, false) && font.pointSizeF() - step >= smallestPoints) {
        // The next size is tested before it is set: 7 goes to 6.5 and 6, then stops, while 8.25
        // ends at 6.25.
        font.setPointSizeF(font.pointSizeF() - step);
        window->setFont(font);
    }
    // A label that is still too long for its place gets a smaller font of its own.
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // This runs after the window's font has settled, because a label's own size no longer
        // follows the window's.
        QFont own = label->font();
        while (!labelFits(label) && own.pointSizeF() - step >= smallestPoints) {
            own.setPointSizeF(own.pointSizeF() - step);
            label->setFont(own);
        }
    }
}

void fitLabel(QLabel *label, const QFont &base)
{
    QFont font = base;
    label->setFont(font);
    // Starting from base each time lets a label grow back when its text becomes shorter.
    while (!labelFits(label) && font.pointSizeF() - step >= smallestPoints) {
        font.setPointSizeF(font.pointSizeF() - step);
        label->setFont(font);
    }
}

} // namespace textfit
