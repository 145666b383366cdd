// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/sidework.h"

#include "buffer/gapplacement.h"
#include "buffer/inputblock.h"

#include <Qsci/qsciscintillabase.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace sidework {

namespace {

// How long a job runs before the window goes on beside it: about as long as a repaint may
// wait unnoticed.
constexpr std::chrono::milliseconds moment(50);
// How often meanwhile runs.
constexpr int tickMs = 100;

} // namespace

void run(QsciScintillaBase &text, const std::function<void()> &work,
         const std::function<void()> &onEscape, const std::function<void()> &meanwhile)
{
    // The worker reads the text through a pointer into its block: the gap stays where it is
    // until the job is over. (Nothing else moves it meanwhile: the text is read-only, and a
    // read of a range inside the text leaves a gap at the text's end alone.)
    const GapPlacement::Hold gapStays(
        text.findChild<GapPlacement *>(QString(), Qt::FindDirectChildrenOnly));
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr thrown;
    // The wait beside the window, which the job ends when it is done.
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work();
            } catch (...) {
                thrown = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done = true;
            }
            ended.notify_all();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        // The system would start no thread (the process limit reached).
        work();
        return;
    }
    bool quick = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        quick = ended.wait_for(lock, moment, [&] { return done; });
    }
    if (!quick) {
        const long readOnly = text.SendScintilla(QsciScintillaBase::SCI_GETREADONLY);
        text.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
        {
            const InputBlock noInput(onEscape);
            QTimer tick;
            if (meanwhile) {
                QObject::connect(&tick, &QTimer::timeout, &loop, meanwhile);
                tick.start(tickMs);
                meanwhile();
            }
            loop.exec();
        }
        text.SendScintilla(QsciScintillaBase::SCI_SETREADONLY,
                           static_cast<unsigned long>(readOnly));
    }
    worker.join();
    if (thrown)
        std::rethrow_exception(thrown);
}

} // namespace sidework
