// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/busypointer.h"

#include "buffer/linecolouring.h"

#include <Qsci/qsciscintillabase.h>

#include <QGuiApplication>

using Sci = QsciScintillaBase;

void BusyPointer::expectLayout(const QsciScintillaBase &view)
{
    // Qt stacks override cursors, so a second push before the next paint would outlast the single
    // restore in end().
    if (m_shown)
        return;
    const long caret = view.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line =
        view.SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    // Counted in bytes without the line end, from document positions alone.
    const long lineLength =
        view.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)) -
        view.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    if (lineLength < linecolouring::slowLayoutFrom)
        return;
    m_shown = true;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void BusyPointer::end()
{
    // Called after each paint, on hiding and on destruction, often with nothing shown; restoring
    // then would pop an override cursor set elsewhere.
    if (!m_shown)
        return;
    m_shown = false;
    QGuiApplication::restoreOverrideCursor();
}
