// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/graphicdialog.h"

#include "widgets/accessiblenames.h"
#include "widgets/widgets3d.h"

#include <QLineEdit>
#include <QPushButton>

// Collects an inline image, its alternative text, an alignment and an optional link, and writes
// them into the document as one fragment. The two link tick boxes exclude each other: each one's
// toggled slot unticks the other and enables its own box and heading. The alignment options store
// their choice in m_alignment as they are selected, while the text boxes and ticks are read in
// confirm(). load() fills the image box from the document's selection.
GraphicDialog::GraphicDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("LinkGraph"), QStringLiteral("Graphics"), 9405, 5265, document,
             platform, parent)
{
    // The etched rectangle around the inline-image part of the window.
    addLine(QStringLiteral("Line4"), colours::darkGrey(), 120, 120, 7680, 120);
    addLine(QStringLiteral("Line1"), colours::darkGrey(), 120, 120, 120, 2400);
    addLine(QStringLiteral("Line2"), colours::white(), 120, 2400, 7680, 2400);
    addLine(QStringLiteral("Line3"), colours::white(), 7680, 120, 7680, 2400);

    addHeading(QStringLiteral("Panel3D1"), QStringLiteral("Enter path/filename of Inline Image:"),
               240, 240, 3375, 375);
    m_image = addLineEdit(QStringLiteral("GraphText"), 240, 720, 3735, 375);
    addHeading(QStringLiteral("Panel3D4"),
               QStringLiteral("Enter ALTernative text to replace image in text browsers:"), 240,
               1320, 4935, 375);
    m_alt = addLineEdit(QStringLiteral("Alt"), 240, 1800, 4575, 375);

    Frame3D *alignFrame =
        addFrame3D(QStringLiteral("AlignFrame"), QStringLiteral("Align"), 5520, 360, 2055, 1815);
    // The options lie over the frame but belong to the window: one group of three, which a
    // reader hears as the frame's.
    Option3D *top =
        addOption(QStringLiteral("Option3D1"), QStringLiteral("Top"), 5760, 840, 1095, 375);
    Option3D *middle =
        addOption(QStringLiteral("Option3D2"), QStringLiteral("Middle"), 5760, 1320, 1215, 375);
    Option3D *bottom = addOption(QStringLiteral("Option3D3"), QStringLiteral("Bottom (Default)"),
                                 5760, 1800, 1695, 375);
    accessiblenames::groupIn(alignFrame, {top, middle, bottom});

    m_externalImageHeading = addHeading(
        QStringLiteral("Panel3D3"),
        QStringLiteral("Enter path/filename of External Image to link to:"), 240, 2760, 4215, 375);
    // Both link parts start disabled to match their unticked boxes; toggled() reports changes
    // only, so no slot runs to set this first state.
    m_externalImageHeading->setEnabled(false);
    m_externalImage = addLineEdit(QStringLiteral("XimageLink"), 240, 3240, 4215, 375);
    m_externalImage->setText(QStringLiteral("*.jpg"));
    m_externalImage->setEnabled(false);
    m_linkExternalImage =
        addCheck(QStringLiteral("Check3D1"), QStringLiteral("Link Graphic to &External Image"),
                 5400, 3240, 2895, 375);

    m_webSiteHeading = addHeading(QStringLiteral("Panel3D2"),
                                  QStringLiteral("Enter URL to link to:"), 240, 3840, 1935, 375);
    m_webSiteHeading->setEnabled(false);
    m_webSite = addLineEdit(QStringLiteral("GraphLink"), 240, 4320, 4215, 375);
    m_webSite->setText(QStringLiteral("http://"));
    m_webSite->setEnabled(false);
    accessiblenames::nameAfter(m_image, QStringLiteral("Panel3D1"));
    accessiblenames::nameAfter(m_alt, QStringLiteral("Panel3D4"));
    accessiblenames::nameAfter(m_externalImage, m_externalImageHeading);
    accessiblenames::nameAfter(m_webSite, m_webSiteHeading);
    m_linkWebSite =
        addCheck(QStringLiteral("Check3D2"), QStringLiteral("Link Graphic to &Web Site (URL)"),
                 5400, 4320, 3015, 375);

    QPushButton *ok =
        addButton(QStringLiteral("LgraphOK"), QStringLiteral("&OK"), 8040, 720, 1095, 495);
    QPushButton *cancel =
        addButton(QStringLiteral("CANCELBUT"), QStringLiteral("&Cancel"), 8040, 1320, 1095, 495);

    // The focus starts in the image box. The two link boxes keep their places here although
    // disabled, and Tab reaches each one once its tick enables it.
    setTabIndexOrder({m_image, m_webSite, m_linkExternalImage, ok, cancel, m_linkWebSite,
                      m_externalImage, m_alt, top, middle, bottom});

    connect(m_linkExternalImage, &QCheckBox::toggled, this, &GraphicDialog::externalImageToggled);
    connect(m_linkWebSite, &QCheckBox::toggled, this, &GraphicDialog::webSiteToggled);
    // Choosing another option emits toggled() twice, once for the option being cleared and once
    // for the new one. Ignoring the cleared one makes the result independent of which signal comes
    // first. Until an option is selected, m_alignment keeps its initial value.
    const auto chooses = [this](Option3D *option, html::Alignment alignment) {
        connect(option, &QRadioButton::toggled, this, [this, alignment](bool selected) {
            if (selected)
                m_alignment = alignment;
        });
    };
    chooses(top, html::Alignment::Top);
    chooses(middle, html::Alignment::Middle);
    chooses(bottom, html::Alignment::Bottom);
    connect(ok, &QPushButton::clicked, this, &GraphicDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &GraphicDialog::reject);
}

QString GraphicDialog::fileNameHint()
{
    return QStringLiteral("*.gif         (Don't type the DOS path.)");
}

QString GraphicDialog::alignment() const
{
    return html::alignmentAttribute(m_alignment);
}

void GraphicDialog::load()
{
    const QString selected = selectedText();
    // A selection is taken as the file name; otherwise the box shows a pattern with a typing hint.
    m_image->setText(selected.isEmpty() ? fileNameHint() : selected);
}

void GraphicDialog::externalImageToggled(bool ticked)
{
    // Unticking the other box runs webSiteToggled(false) before setChecked() returns, which
    // disables the URL box. That call has ticked false and so does not come back here. With the
    // web site ticked, ticking this one therefore ends with the URL box disabled and the external
    // image box enabled.
    if (ticked)
        m_linkWebSite->setChecked(false);
    // Disabling leaves the typed text in place, so it is there again when the box is ticked anew.
    m_externalImage->setEnabled(ticked);
    m_externalImageHeading->setEnabled(ticked);
}

void GraphicDialog::webSiteToggled(bool ticked)
{
    // The mirror image of externalImageToggled(); the test for ticked is what ends the mutual
    // calls, and it also lets both boxes be unticked.
    if (ticked)
        m_linkExternalImage->setChecked(false);
    m_webSite->setEnabled(ticked);
    m_webSiteHeading->setEnabled(ticked);
}

void GraphicDialog::confirm()
{
    html::GraphicInputs in;
    in.image = m_image->text();
    in.alt = m_alt->text();
    in.alignment = m_alignment;
    // The toggled slots leave at most one box ticked, so the order of the tests decides nothing;
    // with neither ticked there is no link.
    in.link = m_linkExternalImage->isChecked() ? html::ImageLink::ExternalImage
              : m_linkWebSite->isChecked()     ? html::ImageLink::WebSite
                                               : html::ImageLink::None;
    // Both link texts are handed over whatever the ticks say, even from a disabled box; in.link
    // tells which one is meant.
    in.externalImage = m_externalImage->text();
    in.webSite = m_webSite->text();
    // When an input is missing, its message is shown and the window stays open with the entries
    // intact.
    writeFragmentAndClose(html::graphic(in));
}
