// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/addressdialog.h"

#include "html/fragments.h"
#include "widgets/accessiblenames.h"

#include <QLineEdit>
#include <QPushButton>

// Asks for a contact line and writes it into the document as an address block. The constructor
// builds one text box and two buttons; load() then fills the box, OK runs confirm() and Cancel
// goes to reject().
AddressDialog::AddressDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("AddressForm"), QStringLiteral("Address"), 7305, 3030, document,
             platform, parent)
{
    QPushButton *ok =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 6000, 240, 1095, 495);
    QPushButton *cancel =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 6000, 840, 1095, 495);
    addHeading(QStringLiteral("Panel3D1"), QStringLiteral("Enter Email Address information here:"),
               120, 1440, 3255, 375);
    m_address = addLineEdit(QStringLiteral("AddressText"), 120, 1920, 6255, 375);

    accessiblenames::nameAfter(m_address, QStringLiteral("Panel3D1"));
    setTabIndexOrder({m_address, ok, cancel});

    connect(ok, &QPushButton::clicked, this, &AddressDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &AddressDialog::reject);
}

void AddressDialog::load()
{
    const QString selected = selectedText();
    // With nothing selected the box opens on a stock phrase to finish. A selection is taken over
    // instead, so OK replaces it with its edited form.
    m_address->setText(selected.isEmpty() ? QStringLiteral("You can email me at") : selected);
}

void AddressDialog::confirm()
{
    writeFragmentAndClose(html::address(m_address->text()));
}
