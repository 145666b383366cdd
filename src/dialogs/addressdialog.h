// SPDX-License-Identifier: GPL-3.0-or-later
// The "Address" window (AddressForm): puts the author's contact line into the document as an
// address block.
#pragma once

#include "dialogbase/dialog.h"

class AddressDialog : public Dialog {
    Q_OBJECT
public:
    AddressDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

protected:
    void load() override;

private:
    void confirm();

    QLineEdit *m_address;
};
