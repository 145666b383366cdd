// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/gotolinedialog.h"

#include "buffer/documentbuffer.h"
#include "buffer/textsearch.h"
#include "widgets/accessiblenames.h"
#include "widgets/widgets3d.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for a line number in a modal window and moves the buffer's caret there. The constructor
// counts the lines once and fills the box with the present line; OK, or Enter through the default
// button, leads to accept, which has parseLine check the text against that count. A bad number
// leaves the window open with a message, while a good one moves the caret and closes it. The count
// stays right only as long as the text does not change while the window is open.
GoToLineDialog::GoToLineDialog(DocumentBuffer *buffer, QWidget *parent)
    : QDialog(parent), m_buffer(buffer), m_lastLine(textsearch::lineCount(*buffer))
{
    accessiblenames::installReaderInterfaces();
    setObjectName(QStringLiteral("GoToLine"));
    setWindowTitle(QStringLiteral("Go to Line"));
    paintGrey(this);

    const qint64 present = textsearch::lineAt(*buffer, buffer->selectionStart());
    auto *info = new QLabel(QStringLiteral("The caret is on line %1; the last line is %2.")
                                .arg(present)
                                .arg(m_lastLine),
                            this);
    info->setObjectName(QStringLiteral("GoToLineInfo"));
    auto *label = new QLabel(QStringLiteral("&Line number:"), this);
    m_number = new QLineEdit(QString::number(present), this);
    m_number->setObjectName(QStringLiteral("GoToLineNumber"));
    // The present line is selected, so the first digit typed replaces it.
    m_number->selectAll();
    label->setBuddy(m_number);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("GoToLineMessage"));
    accessiblenames::speaksOutcomes(m_message);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("GoToLineOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("GoToLineCancel"));
    connect(ok, &QPushButton::clicked, this, &GoToLineDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_number, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addLayout(row);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    m_number->setFocus(Qt::OtherFocusReason);
}

// exec returns once the window is closed, so the focus goes back to the buffer after OK and Cancel
// alike.
void GoToLineDialog::run(DocumentBuffer *buffer, QWidget *parent)
{
    GoToLineDialog dialog(buffer, parent);
    dialog.exec();
    buffer->setFocus(Qt::OtherFocusReason);
}

// With lastLine 120, " 14 " gives 14, while "0", "121", "+5" and "1 4" give nothing.
std::optional<qint64> GoToLineDialog::parseLine(const QString &text, qint64 lastLine)
{
    const QString digits = text.trimmed();
    // toLongLong alone would accept a sign. An empty text passes this loop and is turned down by
    // the conversion, as is a number too large for 64 bits.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 line = digits.toLongLong(&ok);
    if (!ok || line < 1 || line > lastLine)
        return std::nullopt;
    return line;
}

void GoToLineDialog::accept()
{
    const std::optional<qint64> line = parseLine(m_number->text(), m_lastLine);
    if (!line) {
        // Said in the window itself, which stays open for another try.
        accessiblenames::announce(
            m_message, QStringLiteral("Type a line number from 1 to %1.").arg(m_lastLine));
        m_number->setFocus(Qt::OtherFocusReason);
        m_number->selectAll();
        return;
    }
    // A range of length 0 places the caret without selecting anything. The line is known to exist,
    // because parseLine has held it to 1 to m_lastLine.
    textsearch::showRange(*m_buffer, textsearch::lineStart(*m_buffer, *line), 0);
    // The base class is named because a plain accept() would call this method again.
    QDialog::accept();
}
