// The "About HTML Tapestrel" window.
#pragma once

#include "dialogs/dialog.h"

class AboutFrm : public Dialog {
    Q_OBJECT
public:
    AboutFrm(DocumentBuffer *document, Platform &platform, QWidget *parent);
};
