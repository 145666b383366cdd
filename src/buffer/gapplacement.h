// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the text's gap near the caret. The component holds the document in one block with a
// gap where the last edit was; the first key after a jump moves the gap there, which in a
// large document is a copy of up to its whole length while the user waits for the letter.
// Here the gap follows the caret instead, once the jump has been painted, in steps small
// enough that a key typed meanwhile waits no longer than one step.
#pragma once

#include <QObject>

class QsciScintillaBase;

class GapPlacement : public QObject {
    Q_OBJECT
public:
    explicit GapPlacement(QsciScintillaBase *view);

    // While one lives the gap stays where it is: someone reads the text's bytes through a
    // pointer into the block (a search on a worker thread).
    class Hold {
    public:
        explicit Hold(GapPlacement *placement);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        GapPlacement *m_placement;
    };

    // The view shows another document, its caret where the component put it without a
    // selection change: the gap goes to the caret after the next paint, as after a jump.
    void followCaret() { m_wanted = true; }

    // Documents smaller than this move their gap in no time; theirs is left alone.
    static constexpr long smallestMoved = 4L << 20;
    // The most bytes one step moves.
    static constexpr long stepBytes = 8L << 20;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void schedule();
    void step();
    QsciScintillaBase *m_view;
    bool m_wanted = false;
    bool m_scheduled = false;
    int m_holds = 0;
};
