// SPDX-License-Identifier: GPL-3.0-or-later
// The Go to Line window, object name GoToLine: asks for a line number (lines counted from
// 1, as the text box counts them) and moves the caret to the start of that line.
#pragma once

#include <QDialog>

#include <optional>

class DocumentBuffer;
class QLabel;
class QLineEdit;

class GoToLineDialog : public QDialog {
    Q_OBJECT
public:
    GoToLineDialog(DocumentBuffer *buffer, QWidget *parent);

    // Shows the window modally; the text box has the focus afterwards.
    static void run(DocumentBuffer *buffer, QWidget *parent);

    // The line that text names, when it is a whole number from 1 to lastLine.
    static std::optional<qint64> parseLine(const QString &text, qint64 lastLine);

    void accept() override;

private:
    DocumentBuffer *m_buffer;
    qint64 m_lastLine;
    QLineEdit *m_number;
    QLabel *m_message;
};
