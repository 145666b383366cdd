// The "Address" window.
#pragma once

#include "dialogs/dialog.h"

// A Dialog whose constructor settles its name, caption and size.
class AddressForm : public Dialog {
    Q_OBJECT
public:
    AddressForm(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
