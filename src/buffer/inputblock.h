// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps all user input away from the program for as long as a document loads or a long
// search runs.
#pragma once

#include <QObject>

#include <functional>

// While it lives, the program takes no input: keys, clicks, wheel turns and drops meant for
// any of its windows are dropped, a window's close button does nothing, and the busy cursor
// shows. For the time a document is loading: what the user typed or dropped then was meant
// for the document on show, and must not land in the one replacing it; and for a search
// that reads the document beside the window, which must not change under it. Escape runs
// onEscape when one is given. When it ends, input the system held back in the meantime is
// taken in and dropped as well.
class InputBlock : public QObject {
public:
    explicit InputBlock(std::function<void()> onEscape = {});
    ~InputBlock() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::function<void()> m_onEscape;
};
