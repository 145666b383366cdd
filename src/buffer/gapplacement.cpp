// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/gapplacement.h"

#include <Qsci/qsciscintillabase.h>

#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace {
using Sci = QsciScintillaBase;
}

GapPlacement::GapPlacement(QsciScintillaBase *view) : QObject(view), m_view(view)
{
    // The component tells of a moved caret from inside the paint that shows it (or from
    // idle work after one), so the move is queued from here to run once that paint is done:
    // waiting for the next paint would leave it to the first key after a jump.
    connect(view, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & Sci::SC_UPDATE_SELECTION) {
            m_wanted = true;
            schedule();
        }
    });
    view->viewport()->installEventFilter(this);
}

GapPlacement::Hold::Hold(GapPlacement *placement) : m_placement(placement)
{
    if (m_placement)
        ++m_placement->m_holds;
}

GapPlacement::Hold::~Hold()
{
    if (m_placement && --m_placement->m_holds == 0 && m_placement->m_wanted)
        m_placement->schedule();
}

bool GapPlacement::eventFilter(QObject *watched, QEvent *e)
{
    // The move waits for the paint that shows where the caret went, so the jump itself is
    // seen as soon as it would be without it.
    if (e->type() == QEvent::Paint && m_wanted)
        schedule();
    return QObject::eventFilter(watched, e);
}

void GapPlacement::schedule()
{
    if (m_scheduled || m_holds > 0)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &GapPlacement::step);
}

void GapPlacement::step()
{
    m_scheduled = false;
    if (m_holds > 0)
        return;
    m_wanted = false;
    const long length = m_view->SendScintilla(Sci::SCI_GETLENGTH);
    if (length < smallestMoved)
        return;
    const long caret = m_view->SendScintilla(Sci::SCI_GETCURRENTPOS);
    long gap = m_view->SendScintilla(Sci::SCI_GETGAPPOSITION);
    if (gap == caret)
        return;
    if (gap < caret) {
        // The component moves its gap forward only to the end (asking for the whole text as
        // one block); from there it comes back in steps.
        m_view->SendScintilla(Sci::SCI_GETCHARACTERPOINTER);
        gap = length;
    }
    // Asking for a range that reaches over the gap moves the gap to the range's start; the
    // range is not read. Each step moves at most stepBytes.
    const long to = std::max(caret, gap - stepBytes);
    m_view->SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(to),
                          length - to + 1);
    if (to != caret) {
        m_wanted = true;
        schedule();
    }
}
