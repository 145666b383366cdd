// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/descriptivelistdialog.h"

#include "widgets/accessiblenames.h"
#include "widgets/widgets3d.h"

#include <QLineEdit>
#include <QPushButton>

// Builds the controls frame by frame, then ties three buttons to writeEntry(), which differ only
// in the list step they pass. The two entry boxes are kept as members because writeEntry() reads
// them later; the buttons are needed only here.
DescriptiveListDialog::DescriptiveListDialog(DocumentBuffer *document, Platform &platform,
                                             QWidget *parent)
    : ListBuilder(QStringLiteral("Descriptive"), QStringLiteral("Descriptive List"), 7995, 7305,
                  document, platform, parent)
{
    Frame3D *entries = addFrame3D(QStringLiteral("Frame3D1"),
                                  QStringLiteral("Enter Descriptive List Topic and List Text"), 120,
                                  240, 5055, 3855);
    addPlainLabel(QStringLiteral("Label1"), QStringLiteral("Descriptive List Topic:"), 120, 600,
                  1935, 255, false, entries);
    // Places inside a frame count from that frame: 120 + 4815 leaves 120 of its width of 5055 free
    // at the right.
    m_topic = addTallLineEdit(QStringLiteral("Text1"), 120, 840, 4815, 1095, entries);
    addPlainLabel(QStringLiteral("Label2"), QStringLiteral("List Text to follow List Topic:"), 120,
                  2160, 2535, 255, false, entries);
    m_listText = addTallLineEdit(QStringLiteral("Text2"), 120, 2400, 4815, 1335, entries);
    // Each box is named and labelled by its own label rather than by the frame around both.
    accessiblenames::labelBy(m_topic, QStringLiteral("Label1"));
    // The string has to stay the same as the name given to the label above.
    accessiblenames::labelBy(m_listText, QStringLiteral("Label2"));

    QPushButton *first =
        addButton(QStringLiteral("Command1"), QStringLiteral("&Insert 1st Topic and Text"), 5400,
                  480, 2415, 495);
    QPushButton *further = addButton(QStringLiteral("Command2"),
                                     QStringLiteral("&Add Topic and Text"), 5760, 1200, 1815, 495);
    QPushButton *last =
        addButton(QStringLiteral("Command3"), QStringLiteral("Add &Last Topic and Text"), 5520,
                  1920, 2295, 495);
    QPushButton *done = addButton(QStringLiteral("Command4"), QStringLiteral("&Done/Cancel"), 5880,
                                  2640, 1455, 495);

    Frame3D *pictureFrame = addFrame3D(QStringLiteral("Frame3D2"),
                                       QStringLiteral("Descriptive List"), 6000, 3960, 1575, 1455);
    addPicture(QStringLiteral("Image1"), QStringLiteral(":/icons/list-descriptive.svg"), 360, 360,
               855, 855, pictureFrame);
    Frame3D *helpFrame =
        addFrame3D(QStringLiteral("Frame3D3"), QStringLiteral("Help"), 120, 4440, 5535, 2655);
    addPlainLabel(QStringLiteral("Label3"), helpText(), 120, 360, 5055, 2175, true, helpFrame);
    // A reader skips a label inside a frame; the help is read with either entry box instead.
    for (QLineEdit *box : {m_topic, m_listText})
        box->setAccessibleDescription(helpText());

    // Passing this as the context object ends the connection with the dialog, so the lambda cannot
    // run on a destroyed window.
    connect(first, &QPushButton::clicked, this, [this] { writeEntry(html::ListStep::First); });
    connect(further, &QPushButton::clicked, this, [this] { writeEntry(html::ListStep::Further); });
    connect(last, &QPushButton::clicked, this, [this] { writeEntry(html::ListStep::Last); });
    // Goes around writeEntry(), so text still in the boxes is not written.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);

    // Nothing is pre-filled; whatever is selected in the document is replaced by the first
    // entry written.
    setTabIndexOrder({m_topic, m_listText, first, further, last, done});
    // Comes last so that all the controls exist when the fitting runs over the window.
    finishLayout();
}

// Turns the two boxes into a fragment, writes it, and then either closes the window or gets it
// ready for the next entry.
void DescriptiveListDialog::writeEntry(html::ListStep step)
{
    // The texts are passed untrimmed, and descriptiveEntry() tests only for emptiness, so a single
    // space counts as filled in.
    const html::Fragment fragment =
        html::descriptiveEntry(step, m_topic->text(), m_listText->text());
    // With both boxes empty, First and Further report Topic, so the upper box gets the focus. Any
    // other failure leads to the list text box.
    if (!writeFragment(fragment)) {
        (fragment.missing == html::Missing::Topic ? m_topic : m_listText)->setFocus();
        // Both boxes keep their text, so the user can fill in what is lacking and click again.
        return;
    }
    // The last click closes the list and the window.
    if (step == html::ListStep::Last) {
        // Also reached when descriptiveEntry() dropped a half-filled entry, since that fragment is
        // complete.
        accept();
        return;
    }
    // Cleared only after a successful write; otherwise the next click would write the same entry
    // again.
    m_topic->clear();
    m_listText->clear();
    m_topic->setFocus();
}

// Static because it needs no window. The constructor uses it for the help label and for the
// accessible description of both boxes, so a change here reaches all three.
QString DescriptiveListDialog::helpText()
{
    return QStringLiteral(
        "-Type the first list topic and following list text in the appropriate text boxes above "
        "(one item at a time.)\n"
        "-Click on the \"Insert 1st Topic and Text\" button to insert the first item of the list "
        "into your HTML document.\n"
        "-Now type in the next list topic and list text and click on \"Add Topic and Text\" "
        "button.  Repeat this step until you reach the last list item.  Type in the last list item "
        "and click on the \"Add Last List Item\" button.\n"
        "-If you are adding list items to a previous list, click \"Done/Cancel\" when you have "
        "finished.");
}
