// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/sidework.h"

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
// How often the wait looks whether the job is done, and how many of those make a tick of
// meanwhile.
constexpr int lookEveryMs = 20;
constexpr int looksPerTick = 5;

} // namespace

void run(QsciScintillaBase &text, const std::function<void()> &work,
         const std::function<void()> &onEscape, const std::function<void()> &meanwhile)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr thrown;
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
        });
    } catch (const std::system_error &) {
        // The system would start no thread (the process limit reached).
        work();
        return;
    }
    auto finished = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return done;
    };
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
            QEventLoop loop;
            QTimer look;
            int looks = 0;
            QObject::connect(&look, &QTimer::timeout, &loop, [&] {
                if (finished())
                    loop.quit();
                else if (++looks % looksPerTick == 0 && meanwhile)
                    meanwhile();
            });
            look.start(lookEveryMs);
            if (meanwhile)
                meanwhile();
            if (!finished())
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
