// The "Numbered List" window.
#pragma once

#include "dialogs/dialog.h"

class Numbered : public Dialog {
    Q_OBJECT
public:
    Numbered(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
