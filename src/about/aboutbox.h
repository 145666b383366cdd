// SPDX-License-Identifier: GPL-3.0-or-later
// The "About HTML Tapestrel" window (AboutFrm): the program's name and version, the notice and a
// portrait. The About menu's other window, the help, is in helpwindow.h.
#pragma once

#include "about/helpwindow.h"
#include "dialogbase/dialog.h"

class AboutBox : public Dialog {
    Q_OBJECT
public:
    AboutBox(DocumentBuffer *document, Platform &platform, QWidget *parent);

    static QString notice();
};
