// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/hyperlinkdialog.h"

#include <QLineEdit>
#include <QPushButton>

HyperlinkDialog::HyperlinkDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LINKTEXT"), QStringLiteral("HyperText"), 7305, 3090, document,
             platform, parent)
{
    m_panel3D1 =
        addHeading(QStringLiteral("Panel3D1"),
                   QStringLiteral("Enter text to be hyperlinked below:"), 360, 720, 3015, 375);
    m_ltext1 = addLineEdit(QStringLiteral("Ltext1"), 360, 1200, 5535, 375);
    m_panel3D2 =
        addHeading(QStringLiteral("Panel3D2"),
                   QStringLiteral("Enter URL, Anchor, Sound file or External Image to link to:"),
                   360, 1920, 5175, 375);
    m_httpsite = addLineEdit(QStringLiteral("httpsite"), 360, 2400, 5535, 375);
    m_httpsite->setText(QStringLiteral("http://"));
    m_ltextOK = addButton(QStringLiteral("LtextOK"), QStringLiteral("&OK"), 6120, 120, 1095, 495);
    m_command2 =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 6120, 720, 1095, 495);

    setTabIndexOrder({m_ltext1, m_httpsite, m_ltextOK, m_command2});

    connect(m_ltextOK, &QPushButton::clicked, this, &HyperlinkDialog::confirm);
    connect(m_command2, &QPushButton::clicked, this, &HyperlinkDialog::reject);
}

void HyperlinkDialog::load()
{
    m_ltext1->setText(selectedText());
}

void HyperlinkDialog::confirm()
{
    if (m_ltext1->text().isEmpty()) {
        missingInput(QStringLiteral("Please enter text to be linked in the box below."));
        return;
    }
    if (m_httpsite->text().isEmpty()) {
        missingInput(QStringLiteral("Please enter Web site to be linked in the appropriate box"));
        return;
    }
    const QChar q = QLatin1Char('"');
    writeFragmentAndClose(QStringLiteral("<A HREF=") + q + m_httpsite->text() + q +
                          QStringLiteral(">") + m_ltext1->text() + QStringLiteral("</A>"));
}
