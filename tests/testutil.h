// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the test programs.
#pragma once

#include "buffer/documentbuffer.h"
#include "main/mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testutil {

// Runs check on the modal window that opens while trigger runs, then closes that window if
// check left it open. Returns false when no modal window opened.
inline bool withModal(const std::function<void()> &trigger,
                      const std::function<void(QWidget *)> &check)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || seen)
            return;
        seen = true;
        timer.stop();
        check(modal);
        if (QApplication::activeModalWidget() == modal)
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
    });
    timer.start();
    trigger();
    timer.stop();
    return seen;
}

} // namespace testutil
