// The "HyperText" window.
#pragma once

#include "dialogs/dialog.h"

// Declares no state or overrides, so Dialog supplies all behaviour.
class LINKTEXT : public Dialog {
    Q_OBJECT
public:
    LINKTEXT(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
