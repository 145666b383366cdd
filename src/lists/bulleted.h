// The "Bulleted List" window.
#pragma once

#include "dialogs/dialog.h"

class Bulleted : public Dialog {
    Q_OBJECT
public:
    Bulleted(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
