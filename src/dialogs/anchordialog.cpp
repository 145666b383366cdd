// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/anchordialog.h"

#include "widgets/widgets3d.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>
#include <utility>

namespace {

// The help texts are pieces each followed by a run of spaces; in the label the longer runs
// put the next piece on a line of its own.
QString joined(std::initializer_list<std::pair<const char *, int>> pieces)
{
    QString text;
    for (const auto &[piece, spaces] : pieces)
        text += QString::fromLatin1(piece) + QString(spaces, QLatin1Char(' '));
    return text;
}

} // namespace

QString AnchorDialog::openingHelp()
{
    return joined({{"Use: To link from a specific location in \"source\" document A (your "
                    "document) to a specific point in a \"destination\" document B.",
                    152},
                   {"The specific destination point could also be at a location in the source", 4},
                   {"document A (your document).", 60}});
}

QString AnchorDialog::linkHelp()
{
    return joined(
        {{"-In the Hyperlink text box, enter the text or inline image filename that will be", 11},
         {"hyperlinked to the Destination point in the target Document B.", 15},
         {"-In the next box enter the Destination Document Name and the Destination", 12},
         {"Anchor Name in the displayed format.", 2},
         {"Remember the # sign between", 13},
         {"the document name and anchor name.", 47},
         {"-When the hyperlink text is selected by someone browsing your Web site,", 15},
         {"they will be linked to the Destination point in the Destination Document.", 1}});
}

QString AnchorDialog::namedAnchorHelp()
{
    return QStringLiteral("In the above box, enter the anchor name that will serve as a bookmark "
                          "in the destination document");
}

AnchorDialog::AnchorDialog(DocumentBuffer *document, Platform &platform, QWidget *parent)
    : Dialog(QStringLiteral("Anchor1"), QStringLiteral("Anchor"), 8775, 5565, document, platform,
             parent)
{
    m_frame3D1 =
        addFrame3D(QStringLiteral("Frame3D1"), QStringLiteral("Choose:"), 240, 120, 8295, 1095);
    m_label3 = addPlainLabel(QStringLiteral("Label3"), QStringLiteral("Source Document A"), 960,
                             720, 1935, 255, false, m_frame3D1);
    m_label2 = addPlainLabel(QStringLiteral("Label2"), QStringLiteral("Destination Document B"),
                             5160, 720, 2295, 255, false, m_frame3D1);
    // The options lie over the frame but belong to the window; the labels inside the frame
    // continue their captions.
    m_option3D1 = addOption(QStringLiteral("Option3D1"),
                            QStringLiteral("Enter Source Anchor Name in the"), 480, 360, 3375, 495);
    m_option3D2 =
        addOption(QStringLiteral("Option3D2"),
                  QStringLiteral("Enter Destination Anchor Name in the"), 4560, 360, 3735, 495);

    m_panel3D2 = addHeading(QStringLiteral("Panel3D2"), QStringLiteral(""), 240, 1320, 2775, 375);
    m_source = addLineEdit(QStringLiteral("Source"), 240, 1800, 3615, 375);
    m_source->setEnabled(false);
    m_check3D1 = addCheck(QStringLiteral("Check3D1"), QStringLiteral("Hyperlinked Graphic"), 4800,
                          1800, 2175, 375);
    m_check3D1->setEnabled(false);
    m_panel3D1 = addHeading(QStringLiteral("Panel3D1"),
                            QStringLiteral("Enter Destination Anchor text:"), 240, 2520, 4815, 375);
    m_target = addLineEdit(QStringLiteral("Target"), 240, 3000, 4935, 375);
    m_target->setEnabled(false);

    m_frame3D2 =
        addFrame3D(QStringLiteral("Frame3D2"), QStringLiteral("Help:"), 240, 3480, 6855, 1935);
    m_label1 =
        addHelpLabel(QStringLiteral("Label1"), openingHelp(), 120, 360, 6615, 1455, m_frame3D2);

    m_command1 =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 7560, 4320, 1095, 495);
    m_command2 =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 7560, 4920, 1095, 495);

    setTabIndexOrder(
        {m_command1, m_command2, m_target, m_source, m_option3D1, m_option3D2, m_check3D1});

    connect(m_option3D1, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            enterLinkMode();
    });
    connect(m_option3D2, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            enterNamedAnchorMode();
    });
    // The tick itself is read only on OK.
    connect(m_check3D1, &QCheckBox::toggled, this, [this] { m_source->setFocus(); });
    connect(m_command1, &QPushButton::clicked, this, &AnchorDialog::confirm);
    connect(m_command2, &QPushButton::clicked, this, &AnchorDialog::reject);
}

void AnchorDialog::enterLinkMode()
{
    m_panel3D2->setCaption(QStringLiteral("Enter Hyperlink text or graphic"));
    m_panel3D1->setCaption(QStringLiteral("Enter Document name and Destination Anchor Name:"));
    m_source->setEnabled(true);
    m_check3D1->setEnabled(true);
    m_source->setFocus();
    m_label1->setText(linkHelp());
    m_target->setEnabled(true);
    m_target->setText(QStringLiteral("http://www...document.html#[destination anchor name]"));
}

void AnchorDialog::enterNamedAnchorMode()
{
    m_source->setEnabled(false);
    m_check3D1->setEnabled(false);
    m_panel3D2->setCaption(QStringLiteral(""));
    m_panel3D1->setCaption(QStringLiteral("Enter Destination Anchor text:"));
    m_target->setEnabled(true);
    m_target->setText(QStringLiteral("[destination anchor text]"));
    m_label1->setText(namedAnchorHelp());
    m_target->setFocus();
}

void AnchorDialog::confirm()
{
    if (m_source->text().isEmpty() && m_option3D1->isChecked()) {
        missingInput(QStringLiteral("Please enter text to be linked in the box below."));
        m_source->setFocus();
        return;
    }
    if (m_target->text().isEmpty()) {
        missingInput(
            QStringLiteral("Please enter Anchor text to be linked in the appropriate box"));
        return;
    }
    const QChar q = QLatin1Char('"');
    QString fragment;
    if (m_option3D2->isChecked())
        fragment = QStringLiteral("<A NAME=") + q + m_target->text() + q + QLatin1Char('>') +
                   m_source->text() + QStringLiteral("</A>");
    else if (!m_check3D1->isChecked())
        fragment = QStringLiteral("<A HREF=") + q + m_target->text() + q + QLatin1Char('>') +
                   m_source->text() + QStringLiteral("</A>");
    else
        fragment = QStringLiteral("<A HREF=") + q + m_target->text() + q +
                   QStringLiteral("><IMG SRC=") + q + m_source->text() + q +
                   QStringLiteral("></A>");
    writeFragmentAndClose(fragment);
}
