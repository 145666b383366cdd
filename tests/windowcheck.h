// SPDX-License-Identifier: GPL-3.0-or-later
// Checks that a fixed-size window shows all of its controls: each lies inside its container,
// no two side by side overlap, and every caption fits its place.
#pragma once

#include "widgets/textfit.h"

#include <QGroupBox>
#include <QTest>
#include <QWidget>

namespace windowcheck {

inline void controlsInsideAndApart(const QWidget *container)
{
    QList<const QWidget *> children;
    for (const QObject *o : container->children()) {
        const auto *w = qobject_cast<const QWidget *>(o);
        if (w && !w->isWindow() && w->isVisibleTo(container))
            children.append(w);
    }
    const QRect area = container->rect();
    for (qsizetype i = 0; i < children.size(); ++i) {
        const QWidget *w = children.at(i);
        QVERIFY2(area.contains(w->geometry()),
                 qPrintable(w->objectName() + QStringLiteral(" sticks out of ") +
                            container->objectName()));
        // A label's place may reach one pixel into the control below it, as in the
        // designs; its text does not.
        for (qsizetype j = i + 1; j < children.size(); ++j) {
            const QRect both = w->geometry().intersected(children.at(j)->geometry());
            QVERIFY2(both.isEmpty() || both.width() <= 1 || both.height() <= 1,
                     qPrintable(w->objectName() + QStringLiteral(" overlaps ") +
                                children.at(j)->objectName()));
        }
        // Frames and panels hold controls of their own.
        if (qobject_cast<const QGroupBox *>(w) || w->inherits("Panel3D"))
            controlsInsideAndApart(w);
        if (QTest::currentTestFailed())
            return;
    }
}

inline void showsEverything(const QWidget *window)
{
    controlsInsideAndApart(window);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(textfit::fits(window), "a caption is cut off");
}

} // namespace windowcheck
