// SPDX-License-Identifier: GPL-3.0-or-later
// The text box copies the selection as it changes (for other programs), when it is dragged
// and when all is selected; a copy too large for the memory left gives up that one action,
// never the program with the document. The guard runs such an action, catches the failure
// and reports it once the action has unwound, once for a burst of failures.
#pragma once

#include <QObject>

#include <functional>
#include <new>
#include <utility>

class MemoryGuard {
public:
    MemoryGuard(QObject &context, std::function<void()> report)
        : m_context(context), m_report(std::move(report))
    {}

    // Runs action and answers what it answers, or gaveUp when it ran out of memory.
    template <typename Action, typename Result> Result run(Action &&action, Result gaveUp)
    {
        try {
            return action();
        } catch (const std::bad_alloc &) {
            ranOut();
            return gaveUp;
        }
    }
    template <typename Action> void run(Action &&action)
    {
        try {
            action();
        } catch (const std::bad_alloc &) {
            ranOut();
        }
    }

private:
    void ranOut();
    QObject &m_context;
    std::function<void()> m_report;
    bool m_pending = false;
};
