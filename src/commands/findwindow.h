// SPDX-License-Identifier: GPL-3.0-or-later
// The Find and Replace window, object name FindWindow: a small window that stays open beside
// the main window, with the text to find, the replacement, match case, whole word, regular
// expression and the direction. What happened (wrapped around, not found, how many were
// replaced, a bad expression) is said in its own status line, never in a message box, and
// so is how far a long search has come; Escape stops it.
#pragma once

#include "commands/finder.h"

#include <QDialog>

class DocumentBuffer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindWindow : public QDialog {
    Q_OBJECT
public:
    FindWindow(DocumentBuffer *buffer, QWidget *parent);

    enum class Mode { Find, Replace };
    // The window of the main window parent, made on first use; shown, raised and with
    // the text to find (or the replacement) focused and selected. A short selection on
    // one line becomes the text to find.
    static FindWindow *showFor(QWidget *parent, DocumentBuffer *buffer, Mode mode);
    // Find Next or Find Previous with what the window holds, from the text box's keys;
    // with nothing to find yet, the window opens instead.
    static void findAgain(QWidget *parent, DocumentBuffer *buffer, bool backward);

    finder::Query query() const;
    QString status() const;

    void findNext();
    void findPrevious();
    void replaceOne();
    void replaceAll();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    // The constructor's three steps.
    void makeControls();
    void connectControls();
    void layOut();

    void setMode(Mode mode);
    void report(const finder::Result &result);
    // Shows a long search's progress in the status line.
    finder::ShowProgress progress();
    bool backward() const;

    DocumentBuffer *m_buffer;
    QLabel *m_findLabel;
    QLineEdit *m_find;
    QLabel *m_replaceLabel;
    QLineEdit *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regex;
    QGroupBox *m_direction;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_next;
    QPushButton *m_replaceOne;
    QPushButton *m_replaceAll;
    QPushButton *m_close;
    QLabel *m_status;
};
