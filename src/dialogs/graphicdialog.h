// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graphics" window (LinkGraph): builds an inline image with optional alternative text and
// alignment, optionally linked to an external image or a web address.
#pragma once

#include "dialogs/dialog.h"

class GraphicDialog : public Dialog {
    Q_OBJECT
public:
    GraphicDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

    // Shown in the file-name box when nothing is selected.
    static QString fileNameHint();
    // What the chosen alignment option adds to the image element.
    QString alignment() const { return m_alignment; }

protected:
    void load() override;

private:
    void externalImageToggled(bool ticked);
    void webSiteToggled(bool ticked);
    void confirm();

    QString m_alignment;

    Panel3D *m_panel3D1;
    QLineEdit *m_graphText;
    Panel3D *m_panel3D4;
    QLineEdit *m_alt;
    Frame3D *m_alignFrame;
    Option3D *m_option3D1;
    Option3D *m_option3D2;
    Option3D *m_option3D3;
    Panel3D *m_panel3D3;
    QLineEdit *m_ximageLink;
    Check3D *m_check3D1;
    Panel3D *m_panel3D2;
    QLineEdit *m_graphLink;
    Check3D *m_check3D2;
    QPushButton *m_lgraphOK;
    QPushButton *m_cancelBut;
};
