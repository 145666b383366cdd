// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the test programs.
#pragma once

#include "buffer/documentbuffer.h"
#include "main/mainwindow.h"
#include "widgets/paintthreads.h"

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

// A sanitizer reserves terabytes of address space for its shadow memory at start, so a
// test that limits the address space (RLIMIT_AS) cannot run in a sanitizer build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_ADDRESS_SPACE_SANITIZER()                                                       \
    QSKIP("a sanitizer's shadow memory leaves no room for an address-space limit")
#else
#define SKIP_UNDER_ADDRESS_SPACE_SANITIZER()                                                       \
    do {                                                                                           \
    } while (false)
#endif

// The leak check of AddressSanitizer needs a thread of its own at exit, so a test that
// forbids new threads (RLIMIT_NPROC) cannot run in that build.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_LEAK_CHECKER()                                                                  \
    QSKIP("the leak checker needs a thread of its own at exit, which this test forbids")
#else
#define SKIP_UNDER_LEAK_CHECKER()                                                                  \
    do {                                                                                           \
    } while (false)
#endif

// QTEST_MAIN, with the paint threads made at start as the program makes them: a test that
// limits threads or memory would otherwise freeze in the first large fill.
#define TAPESTREL_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        paintthreads::keepReady();                                                                 \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
