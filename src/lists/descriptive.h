// The "Descriptive List" window.
#pragma once

#include "dialogs/dialog.h"

class Descriptive : public Dialog {
    Q_OBJECT
public:
    Descriptive(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
