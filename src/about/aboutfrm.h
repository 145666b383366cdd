// The "About HTML Tapestrel" window: the program's name and version, the notice and a
// portrait. The About menu's other window, the help, is in helpwindow.h.
#pragma once

#include "about/helpwindow.h"
#include "dialogs/dialog.h"

class AboutFrm : public Dialog {
    Q_OBJECT
public:
    AboutFrm(DocumentBuffer *document, Platform &platform, QWidget *parent);

    static QString notice();
};
