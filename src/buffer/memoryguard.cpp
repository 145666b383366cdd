// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/memoryguard.h"

// Queues one report on the context's event loop, however many failures come before it runs.
void MemoryGuard::ranOut()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_pending = false;
            m_report();
        },
        Qt::QueuedConnection);
}
