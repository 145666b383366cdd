// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/inputblock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>

InputBlock::InputBlock(std::function<void()> onEscape) : m_onEscape(std::move(onEscape))
{
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock()
{
    // A loop that took no input has left it waiting; it comes now, and goes nowhere.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

bool InputBlock::eventFilter(QObject *, QEvent *e)
{
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // Taken, so that no shortcut runs a command either; the key itself is dropped next.
        e->accept();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Refused, so the program the text came from keeps it.
        e->ignore();
        return true;
    case QEvent::Close:
        // The window system's close button; the program's own closing goes on.
        if (!e->spontaneous())
            return false;
        e->ignore();
        return true;
    case QEvent::KeyPress:
        if (m_onEscape && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            m_onEscape();
        return true;
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}
