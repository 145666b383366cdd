// SPDX-License-Identifier: GPL-3.0-or-later
// The "HyperText" window (LINKTEXT): builds a link around a text from the link text and its target.
#pragma once

#include "dialogbase/dialog.h"

class HyperlinkDialog : public Dialog {
    Q_OBJECT
public:
    HyperlinkDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

protected:
    void load() override;

private:
    void confirm();

    QLineEdit *m_linkText;
    QLineEdit *m_target;
};
