// SPDX-License-Identifier: GPL-3.0-or-later
// The "Graphics" window (LinkGraph): builds an inline image with optional alternative text and
// alignment, optionally linked to an external image or a web address.
#pragma once

#include "dialogbase/dialog.h"
#include "html/fragments.h"

class GraphicDialog : public Dialog {
    Q_OBJECT
public:
    GraphicDialog(DocumentBuffer *document, Platform &platform, QWidget *parent);

    // Shown in the file-name box when nothing is selected.
    static QString fileNameHint();
    // What the chosen alignment option adds to the image element.
    QString alignment() const;

protected:
    void load() override;

private:
    void externalImageToggled(bool ticked);
    void webSiteToggled(bool ticked);
    void confirm();

    html::Alignment m_alignment = html::Alignment::Bottom;

    QLineEdit *m_image;
    QLineEdit *m_alt;
    Panel3D *m_externalImageHeading;
    QLineEdit *m_externalImage;
    Check3D *m_linkExternalImage;
    Panel3D *m_webSiteHeading;
    QLineEdit *m_webSite;
    Check3D *m_linkWebSite;
};
