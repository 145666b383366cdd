// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/paintthreads.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace paintthreads {

namespace {

// Enough for the fills of a text editor's window; each kept thread is a stack's worth of
// address space.
constexpr int mostThreads = 4;
// How long the threads may take to start before the pool is taken as it is.
constexpr int startMs = 5000;

} // namespace

bool keepReady()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int count = std::clamp(QThread::idealThreadCount(), 1, mostThreads);
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(count);
    // Each task waits until all have started, so each is on a thread of its own. A task
    // that never runs (its thread could not start) must find its semaphores still there.
    const auto started = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i) {
        pool->start([started, release] {
            started->release();
            release->acquire();
        });
    }
    const bool all = started->tryAcquire(count, startMs);
    release->release(count);
    if (!all)
        std::fprintf(stderr, "tapestrel: the system started too few threads for painting; "
                             "the window may stop responding\n");
    return all;
}

} // namespace paintthreads
