// SPDX-License-Identifier: GPL-3.0-or-later
// The busy pointer while the text box lays out a line so long that it takes a noticeable
// time: shown from the change that makes it lay the caret's line out until the next paint.
#pragma once

class QsciScintillaBase;

class BusyPointer {
public:
    BusyPointer() = default;
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    ~BusyPointer() { end(); }

    // Shows it when the caret's line in view is long enough to need it.
    void expectLayout(const QsciScintillaBase &view);
    // The layout is done (painted) or will not come (hidden).
    void end();

private:
    bool m_shown = false;
};
