// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/anchordialog.h"

#include "html/fragments.h"
#include "widgets/accessiblenames.h"
#include "widgets/widgets3d.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
    Frame3D *choice =
        addFrame3D(QStringLiteral("Frame3D1"), QStringLiteral("Choose:"), 240, 120, 8295, 1095);
    addPlainLabel(QStringLiteral("Label3"), QStringLiteral("Source Document A"), 960, 720, 1935,
                  255, false, choice);
    addPlainLabel(QStringLiteral("Label2"), QStringLiteral("Destination Document B"), 5160, 720,
                  2295, 255, false, choice);
    // The options lie over the frame but belong to the window; the labels inside the frame
    // continue their captions. A reader hears them as the frame's group.
    m_linkOption =
        addOption(QStringLiteral("Option3D1"), QStringLiteral("Enter Source Anchor Name in the"),
                  480, 360, 3375, 495);
    m_namedAnchorOption =
        addOption(QStringLiteral("Option3D2"),
                  QStringLiteral("Enter Destination Anchor Name in the"), 4560, 360, 3735, 495);
    accessiblenames::groupIn(choice, {m_linkOption, m_namedAnchorOption});

    m_sourceHeading =
        addHeading(QStringLiteral("Panel3D2"), QStringLiteral(""), 240, 1320, 2775, 375);
    m_source = addLineEdit(QStringLiteral("Source"), 240, 1800, 3615, 375);
    m_source->setEnabled(false);
    m_graphic = addCheck(QStringLiteral("Check3D1"), QStringLiteral("Hyperlinked Graphic"), 4800,
                         1800, 2175, 375);
    m_graphic->setEnabled(false);
    m_targetHeading =
        addHeading(QStringLiteral("Panel3D1"), QStringLiteral("Enter Destination Anchor text:"),
                   240, 2520, 4815, 375);
    m_target = addLineEdit(QStringLiteral("Target"), 240, 3000, 4935, 375);
    m_target->setEnabled(false);

    // A reader hears an option's whole caption, which the label below it continues, and
    // each box by its heading; the source box's heading shows only once it is in use.
    for (auto [option, label] : {std::pair{m_linkOption, QStringLiteral("Label3")},
                                 std::pair{m_namedAnchorOption, QStringLiteral("Label2")}})
        option->setAccessibleName(option->text() + QLatin1Char(' ') +
                                  choice->findChild<QLabel *>(label)->text());
    m_source->setAccessibleName(QStringLiteral("Enter Hyperlink text or graphic"));
    accessiblenames::nameAfter(m_source, m_sourceHeading);
    accessiblenames::nameAfter(m_target, m_targetHeading);

    Frame3D *helpFrame =
        addFrame3D(QStringLiteral("Frame3D2"), QStringLiteral("Help:"), 240, 3480, 6855, 1935);
    m_help = addHelpLabel(QStringLiteral("Label1"), QString(), 120, 360, 6615, 1455, helpFrame);
    showHelp(openingHelp());

    QPushButton *ok =
        addButton(QStringLiteral("Command1"), QStringLiteral("&OK"), 7560, 4320, 1095, 495);
    QPushButton *cancel =
        addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"), 7560, 4920, 1095, 495);

    setTabIndexOrder(
        {ok, cancel, m_target, m_source, m_linkOption, m_namedAnchorOption, m_graphic});

    connect(m_linkOption, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            enterLinkMode();
    });
    connect(m_namedAnchorOption, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            enterNamedAnchorMode();
    });
    // The tick itself is read only on OK.
    connect(m_graphic, &QCheckBox::toggled, this, [this] { m_source->setFocus(); });
    connect(ok, &QPushButton::clicked, this, &AnchorDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &AnchorDialog::reject);
}

void AnchorDialog::enterLinkMode()
{
    m_sourceHeading->setCaption(QStringLiteral("Enter Hyperlink text or graphic"));
    m_targetHeading->setCaption(QStringLiteral("Enter Document name and Destination Anchor Name:"));
    accessiblenames::nameAfter(m_source, m_sourceHeading);
    accessiblenames::nameAfter(m_target, m_targetHeading);
    m_source->setEnabled(true);
    m_graphic->setEnabled(true);
    focusAfterChoice(m_source);
    showHelp(linkHelp());
    m_target->setEnabled(true);
    m_target->setText(QStringLiteral("http://www...document.html#[destination anchor name]"));
}

void AnchorDialog::enterNamedAnchorMode()
{
    m_source->setEnabled(false);
    m_graphic->setEnabled(false);
    m_sourceHeading->setCaption(QStringLiteral(""));
    m_targetHeading->setCaption(QStringLiteral("Enter Destination Anchor text:"));
    accessiblenames::nameAfter(m_target, m_targetHeading);
    m_target->setEnabled(true);
    m_target->setText(QStringLiteral("[destination anchor text]"));
    showHelp(namedAnchorHelp());
    focusAfterChoice(m_target);
}

void AnchorDialog::focusAfterChoice(QLineEdit *box)
{
    box->setFocus();
    // An option chosen with an arrow key is selected inside the key's handling, which then
    // gives the focus to that option; once the key is done the focus goes to the box of the
    // mode chosen last.
    m_modeBox = box;
    QTimer::singleShot(0, this, [this] {
        QWidget *focus = focusWidget();
        if (m_modeBox->isEnabled() && (focus == m_linkOption || focus == m_namedAnchorOption))
            m_modeBox->setFocus();
    });
}

void AnchorDialog::showHelp(const QString &help)
{
    m_help->setText(help);
    // A reader skips a label inside a frame, so the help is also the description of the
    // window and of the boxes it explains, read with the one that has the focus; the runs of
    // spaces that lay it out are one space each there.
    const QString description = help.simplified();
    for (QWidget *described : {static_cast<QWidget *>(this), static_cast<QWidget *>(m_source),
                               static_cast<QWidget *>(m_target)})
        described->setAccessibleDescription(description);
}

void AnchorDialog::confirm()
{
    html::AnchorInputs in;
    in.mode = m_linkOption->isChecked()          ? html::AnchorMode::Link
              : m_namedAnchorOption->isChecked() ? html::AnchorMode::Named
                                                 : html::AnchorMode::Unchosen;
    in.graphic = m_graphic->isChecked();
    in.source = m_source->text();
    in.target = m_target->text();
    const html::Fragment fragment = html::anchor(in);
    if (!writeFragmentAndClose(fragment) && fragment.missing == html::Missing::LinkText)
        m_source->setFocus();
}
