// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/addressdialog.h"

#include <QLineEdit>
#include <QPushButton>

AddressDialog::AddressDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("AddressForm"), QStringLiteral("Address"), 7305, 3030, document,
             platform, parent)
{
    m_command1 = addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 6000, 240, 1095, 495);
    m_command2 =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 6000, 840, 1095, 495);
    m_panel3D1 =
        addHeading(QStringLiteral("Panel3D1"),
                   QStringLiteral("Enter Email Address information here:"), 120, 1440, 3255, 375);
    m_addressText = addLineEdit(QStringLiteral("AddressText"), 120, 1920, 6255, 375);

    setTabIndexOrder({m_addressText, m_command1, m_command2});

    connect(m_command1, &QPushButton::clicked, this, &AddressDialog::confirm);
    connect(m_command2, &QPushButton::clicked, this, &AddressDialog::reject);
}

void AddressDialog::load()
{
    const QString selected = selectedText();
    m_addressText->setText(selected.isEmpty() ? QStringLiteral("You can email me at") : selected);
}

void AddressDialog::confirm()
{
    if (m_addressText->text().isEmpty()) {
        missingInput(QStringLiteral("Please enter Address information in the box below."));
        return;
    }
    writeFragmentAndClose(QStringLiteral("<ADDRESS>") + m_addressText->text() +
                          QStringLiteral("</ADDRESS>"));
}
