// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/graphicdialog.h"

#include "widgets/widgets3d.h"

#include <QLineEdit>
#include <QPushButton>

GraphicDialog::GraphicDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LinkGraph"), QStringLiteral("Graphics"), 9405, 5265, document,
             platform, parent)
{
    // The etched rectangle around the inline-image part of the window.
    addLine(QStringLiteral("Line4"), colours::darkGrey(), 120, 120, 7680, 120);
    addLine(QStringLiteral("Line1"), colours::darkGrey(), 120, 120, 120, 2400);
    addLine(QStringLiteral("Line2"), colours::white(), 120, 2400, 7680, 2400);
    addLine(QStringLiteral("Line3"), colours::white(), 7680, 120, 7680, 2400);

    m_panel3D1 =
        addHeading(QStringLiteral("Panel3D1"),
                   QStringLiteral("Enter path/filename of Inline Image:"), 240, 240, 3375, 375);
    m_graphText = addLineEdit(QStringLiteral("GraphText"), 240, 720, 3735, 375);
    m_panel3D4 =
        addHeading(QStringLiteral("Panel3D4"),
                   QStringLiteral("Enter ALTernative text to replace image in text browsers:"), 240,
                   1320, 4935, 375);
    m_alt = addLineEdit(QStringLiteral("Alt"), 240, 1800, 4575, 375);

    m_alignFrame =
        addFrame3D(QStringLiteral("AlignFrame"), QStringLiteral("Align"), 5520, 360, 2055, 1815);
    // The options lie over the frame but belong to the window: one group of three.
    m_option3D1 =
        addOption(QStringLiteral("Option3D1"), QStringLiteral("Top"), 5760, 840, 1095, 375);
    m_option3D2 =
        addOption(QStringLiteral("Option3D2"), QStringLiteral("Middle"), 5760, 1320, 1215, 375);
    m_option3D3 = addOption(QStringLiteral("Option3D3"), QStringLiteral("Bottom (Default)"), 5760,
                            1800, 1695, 375);

    m_panel3D3 = addHeading(QStringLiteral("Panel3D3"),
                            QStringLiteral("Enter path/filename of External Image to link to:"),
                            240, 2760, 4215, 375);
    m_panel3D3->setEnabled(false);
    m_ximageLink = addLineEdit(QStringLiteral("XimageLink"), 240, 3240, 4215, 375);
    m_ximageLink->setText(QStringLiteral("*.jpg"));
    m_ximageLink->setEnabled(false);
    m_check3D1 = addCheck(QStringLiteral("Check3D1"),
                          QStringLiteral("Link Graphic to &External Image"), 5400, 3240, 2895, 375);

    m_panel3D2 = addHeading(QStringLiteral("Panel3D2"), QStringLiteral("Enter URL to link to:"),
                            240, 3840, 1935, 375);
    m_panel3D2->setEnabled(false);
    m_graphLink = addLineEdit(QStringLiteral("GraphLink"), 240, 4320, 4215, 375);
    m_graphLink->setText(QStringLiteral("http://"));
    m_graphLink->setEnabled(false);
    m_check3D2 = addCheck(QStringLiteral("Check3D2"),
                          QStringLiteral("Link Graphic to &Web Site (URL)"), 5400, 4320, 3015, 375);

    m_lgraphOK = addButton(QStringLiteral("LgraphOK"), QStringLiteral("&OK"), 8040, 720, 1095, 495);
    m_cancelBut =
        addButton(QStringLiteral("CANCELBUT"), QStringLiteral("&Cancel"), 8040, 1320, 1095, 495);

    setTabIndexOrder({m_graphText, m_graphLink, m_check3D1, m_lgraphOK, m_cancelBut, m_check3D2,
                      m_ximageLink, m_alt, m_option3D1, m_option3D2, m_option3D3});

    connect(m_check3D1, &QCheckBox::toggled, this, &GraphicDialog::externalImageToggled);
    connect(m_check3D2, &QCheckBox::toggled, this, &GraphicDialog::webSiteToggled);
    connect(m_option3D1, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            m_alignment = QStringLiteral(" ALIGN=Top");
    });
    connect(m_option3D2, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            m_alignment = QStringLiteral(" ALIGN=Middle");
    });
    connect(m_option3D3, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            m_alignment.clear();
    });
    connect(m_lgraphOK, &QPushButton::clicked, this, &GraphicDialog::confirm);
    connect(m_cancelBut, &QPushButton::clicked, this, &GraphicDialog::reject);
}

QString GraphicDialog::fileNameHint()
{
    return QStringLiteral("*.gif         (Don't type the DOS path.)");
}

void GraphicDialog::load()
{
    const QString selected = selectedText();
    m_graphText->setText(selected.isEmpty() ? fileNameHint() : selected);
}

void GraphicDialog::externalImageToggled(bool ticked)
{
    if (ticked)
        m_check3D2->setChecked(false);
    m_ximageLink->setEnabled(ticked);
    m_panel3D3->setEnabled(ticked);
}

void GraphicDialog::webSiteToggled(bool ticked)
{
    if (ticked)
        m_check3D1->setChecked(false);
    m_graphLink->setEnabled(ticked);
    m_panel3D2->setEnabled(ticked);
}

void GraphicDialog::confirm()
{
    const QChar q = QLatin1Char('"');
    const QString altPart =
        m_alt->text().isEmpty() ? QString() : QStringLiteral(" ALT=") + q + m_alt->text() + q;
    if (m_graphText->text().isEmpty()) {
        missingInput(QStringLiteral("Please enter text to be linked in the box below."));
        return;
    }
    // Both link boxes are tested whether or not their link is chosen.
    if (m_graphLink->text().isEmpty()) {
        missingInput(QStringLiteral("Please enter Web site to be linked in the appropriate box"));
        return;
    }
    if (m_ximageLink->text().isEmpty()) {
        missingInput(QStringLiteral(
            "Please enter filename of External image to be linked in the appropriate box"));
        return;
    }
    const QString image =
        QStringLiteral("<IMG SRC=") + q + m_graphText->text() + q + altPart + m_alignment + '>';
    QString fragment = image;
    if (m_check3D1->isChecked())
        fragment = QStringLiteral("<A HREF=") + q + m_ximageLink->text() + q + '>' + image +
                   QStringLiteral("</A>");
    else if (m_check3D2->isChecked())
        fragment = QStringLiteral("<A HREF=") + q + m_graphLink->text() + q + '>' + image +
                   QStringLiteral("</A>");
    writeFragmentAndClose(fragment);
}
