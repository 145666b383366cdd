// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/hyperlinkdialog.h"

#include "html/fragments.h"
#include "widgets/accessiblenames.h"

#include <QLineEdit>
#include <QPushButton>

// Both line edits are created here, before load() and confirm() use their pointers.
HyperlinkDialog::HyperlinkDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LINKTEXT"), QStringLiteral("HyperText"), 7305, 3090, document,
             platform, parent)
{
    addHeading(QStringLiteral("Panel3D1"), QStringLiteral("Enter text to be hyperlinked below:"),
               360, 720, 3015, 375);
    m_linkText = addLineEdit(QStringLiteral("Ltext1"), 360, 1200, 5535, 375);
    addHeading(QStringLiteral("Panel3D2"),
               QStringLiteral("Enter URL, Anchor, Sound file or External Image to link to:"), 360,
               1920, 5175, 375);
    m_target = addLineEdit(QStringLiteral("httpsite"), 360, 2400, 5535, 375);
    m_target->setText(QStringLiteral("http://"));
    QPushButton *ok =
        addButton(QStringLiteral("LtextOK"), QStringLiteral("&OK"), 6120, 120, 1095, 495);
    QPushButton *cancel =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 6120, 720, 1095, 495);

    // The strings repeat the object names given to the headings above, so renaming a heading means
    // changing it here too.
    accessiblenames::nameAfter(m_linkText, QStringLiteral("Panel3D1"));
    accessiblenames::nameAfter(m_target, QStringLiteral("Panel3D2"));
    setTabIndexOrder({m_linkText, m_target, ok, cancel});

    connect(ok, &QPushButton::clicked, this, &HyperlinkDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &HyperlinkDialog::reject);
}

// Fills only the link text, so the target keeps the prefix set in the constructor.
void HyperlinkDialog::load()
{
    m_linkText->setText(selectedText());
}

void HyperlinkDialog::confirm()
{
    // Both texts go to html::hyperlink as typed, with no trimming or check for an empty box here.
    writeFragmentAndClose(html::hyperlink(m_linkText->text(), m_target->text()));
}
