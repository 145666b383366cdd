// The "Anchor" window.
#pragma once

#include "dialogs/dialog.h"

// A Dialog with its own caption and size, nothing more.
class Anchor1 : public Dialog {
    Q_OBJECT
public:
    Anchor1(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
