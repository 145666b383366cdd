// SPDX-License-Identifier: GPL-3.0-or-later
// The "Anchor" window (Anchor1): makes either a link to a named point in a document or the named
// point itself, as chosen with its two option buttons; a help frame explains the choice.
#pragma once

#include "dialogs/dialog.h"

class AnchorDialog : public Dialog {
    Q_OBJECT
public:
    AnchorDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

    // The help shown when the window opens, in link mode and in named-anchor mode.
    static QString openingHelp();
    static QString linkHelp();
    static QString namedAnchorHelp();

private:
    void enterLinkMode();
    void enterNamedAnchorMode();
    void confirm();

    Frame3D *m_frame3D1;
    Option3D *m_option3D1;
    QLabel *m_label3;
    Option3D *m_option3D2;
    QLabel *m_label2;
    Panel3D *m_panel3D2;
    QLineEdit *m_source;
    Check3D *m_check3D1;
    Panel3D *m_panel3D1;
    QLineEdit *m_target;
    Frame3D *m_frame3D2;
    QLabel *m_label1;
    QPushButton *m_command1;
    QPushButton *m_command2;
};
