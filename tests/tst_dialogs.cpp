// SPDX-License-Identifier: GPL-3.0-or-later
// The four insert dialogs and the conventions they share: design state, pre-fill, checks
// and messages, fragments written into the document, focus and tab order, Enter and Esc,
// cancelling, centring, and opening from the main window.
#include "buffer/documentbuffer.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "testutil.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// The four insert windows.
enum class Window { Hyperlink, Graphic, Anchor, Address };

// The window's design name, its objectName.
QString nameOf(Window window)
{
    // Address leaves the switch by break and gets its name from the return after it, so each path
    // returns a value. With no default label, a compiler can still warn about an enumerator that
    // has no case.
    switch (window) {
    case Window::Hyperlink:
        return QStringLiteral("LINKTEXT");
    case Window::Graphic:
        return QStringLiteral("LinkGraph");
    case Window::Anchor:
        return QStringLiteral("Anchor1");
    case Window::Address:
        break;
    }
    return QStringLiteral("AddressForm");
}

// The button that confirms the window.
const char *okButton(Window window)
{
    // Anchor and Address confirm with the same name, Command1. The name is looked up inside one
    // open window, so the two do not clash.
    switch (window) {
    case Window::Hyperlink:
        return "LtextOK";
    case Window::Graphic:
        return "LgraphOK";
    case Window::Anchor:
    case Window::Address:
        break;
    }
    return "Command1";
}

const QString q = QStringLiteral("\"");
// Defined ahead of fileHint because namespace-scope objects of one source file are initialised in
// the order they are written, and fileHint is built from it.
const QString spaces9 = QString(9, QLatin1Char(' '));
// The nine spaces and the words in brackets are part of the box's text, not decoration.
// graphicFragments expects all of it as the file name when the user leaves the box alone.
const QString fileHint =
    QStringLiteral("*.gif") + spaces9 + QStringLiteral("(Don't type the DOS path.)");
// The text that link mode puts into the Target box. It is an ordinary text, not a placeholder:
// left untouched, it is written into the HREF as it stands.
const QString linkTemplate = QStringLiteral("http://www...document.html#[destination anchor name]");
// The same for named-anchor mode, where it ends up in the NAME attribute. Switching modes puts the
// matching one of the two templates back over whatever was typed.
const QString nameTemplate = QStringLiteral("[destination anchor text]");

// The messages are compared whole, so one changed character fails a check. This one serves three
// windows: an empty link text, an empty graphic file name, and link mode of the anchor window
// without text.
const QString msgLinkText = QStringLiteral("Please enter text to be linked in the box below.");
const QString msgWebSite =
    QStringLiteral("Please enter Web site to be linked in the appropriate box");
const QString msgExternal =
    QStringLiteral("Please enter filename of External image to be linked in the appropriate box");
// Expected for an empty Target box, in both anchor modes and also when OK is pressed before any
// mode is chosen.
const QString msgAnchor =
    QStringLiteral("Please enter Anchor text to be linked in the appropriate box");
const QString msgAddress = QStringLiteral("Please enter Address information in the box below.");

// The text around the selection in every document the tests start from.
const QByteArray before = "<P>Some text ";
// The text before the selection is 13 bytes long, so a selection or caret made by setDocument
// starts at offset 13. The line end here also shows that text after the fragment is left as it
// was.
const QByteArray after = " and more.\r\n";

// Joins the pieces, each followed by its own number of spaces: {"a", 2} and {"b", 1} give "a  b ".
// The help texts need these exact runs, which would be hard to count inside one long literal.
QString pieces(std::initializer_list<std::pair<QString, int>> list)
{
    QString text;
    for (const auto &[piece, count] : list)
        text += piece + QString(count, QLatin1Char(' '));
    return text;
}

// The padding adds 152 + 4 + 60 = 216 spaces to 226 other characters, counting the single spaces
// between words, which makes the 442 that anchorHelpTexts checks. The last run leaves the text
// ending in spaces, and they count in the comparison.
QString helpH0()
{
    return pieces({{QStringLiteral("Use: To link from a specific location in \"source\" document A "
                                   "(your document) to a specific point in a \"destination\" "
                                   "document B."),
                    152},
                   {QStringLiteral("The specific destination point could also be at a location "
                                   "in the source"),
                    4},
                   {QStringLiteral("document A (your document)."), 60}});
}

// Eight runs of padding, 116 spaces in all, join 455 other characters to the 571 that
// anchorHelpTexts checks. A change to a piece or to a count has to keep in step with that total.
QString helpH1()
{
    return pieces(
        {{QStringLiteral("-In the Hyperlink text box, enter the text or inline image filename "
                         "that will be"),
          11},
         {QStringLiteral("hyperlinked to the Destination point in the target Document B."), 15},
         {QStringLiteral("-In the next box enter the Destination Document Name and the "
                         "Destination"),
          12},
         {QStringLiteral("Anchor Name in the displayed format."), 2},
         {QStringLiteral("Remember the # sign between"), 13},
         {QStringLiteral("the document name and anchor name."), 47},
         {QStringLiteral("-When the hyperlink text is selected by someone browsing your Web "
                         "site,"),
          15},
         {QStringLiteral("they will be linked to the Destination point in the Destination "
                         "Document."),
          1}});
}

// This text has no padding runs, so it is written directly and not through pieces.
QString helpH2()
{
    return QStringLiteral("In the above box, enter the anchor name that will serve as a bookmark "
                          "in the destination document");
}

// One control of a window as it stands when the window opens.
struct Control {
    // The objectName by which control, box and button find the widget, so it has to match exactly.
    const char *name;
    const char *container; // nullptr: the window itself
    // A class name for QObject::inherits, which also accepts a class derived from it. A row saying
    // QLineEdit therefore passes for a subclass of QLineEdit.
    const char *kind;
    QString text;
    // In twips, measured from the top left of the container, because the test compares them, once
    // converted to pixels, with the widget's geometry, and that is relative to its parent.
    double left, top, width, height;
    // Rows leave this out for a control that starts enabled and write false for one that is off
    // until the user chooses something.
    bool enabled = true;
};

// Gives the expected controls of a freshly opened window when nothing is selected in the document.
// The texts are as textOf reads them, so the & that marks a shortcut letter stays in, as in "&OK".
QList<Control> design(Window window)
{
    if (window == Window::Hyperlink)
        return {
            {"Panel3D1", nullptr, "Panel3D", "Enter text to be hyperlinked below:", 360, 720, 3015,
             375},
            {"Ltext1", nullptr, "QLineEdit", "", 360, 1200, 5535, 375},
            {"Panel3D2", nullptr, "Panel3D",
             "Enter URL, Anchor, Sound file or External Image to link to:", 360, 1920, 5175, 375},
            {"httpsite", nullptr, "QLineEdit", "http://", 360, 2400, 5535, 375},
            {"LtextOK", nullptr, "QPushButton", "&OK", 6120, 120, 1095, 495},
            {"Command2", nullptr, "QPushButton", "&Cancel", 6120, 720, 1095, 495},
        };
    // The three option buttons lie within the rectangle of AlignFrame, yet their container is
    // nullptr: they are children of the window, with coordinates counted from the window. The
    // group box is only drawn around them.
    if (window == Window::Graphic)
        return {
            {"Panel3D1", nullptr, "Panel3D", "Enter path/filename of Inline Image:", 240, 240, 3375,
             375},
            {"GraphText", nullptr, "QLineEdit", fileHint, 240, 720, 3735, 375},
            {"Panel3D4", nullptr, "Panel3D",
             "Enter ALTernative text to replace image in text browsers:", 240, 1320, 4935, 375},
            {"Alt", nullptr, "QLineEdit", "", 240, 1800, 4575, 375},
            {"AlignFrame", nullptr, "Frame3D", "Align", 5520, 360, 2055, 1815},
            {"Option3D1", nullptr, "Option3D", "Top", 5760, 840, 1095, 375},
            {"Option3D2", nullptr, "Option3D", "Middle", 5760, 1320, 1215, 375},
            {"Option3D3", nullptr, "Option3D", "Bottom (Default)", 5760, 1800, 1695, 375},
            {"Panel3D3", nullptr, "Panel3D",
             "Enter path/filename of External Image to link to:", 240, 2760, 4215, 375, false},
            {"XimageLink", nullptr, "QLineEdit", "*.jpg", 240, 3240, 4215, 375, false},
            {"Check3D1", nullptr, "Check3D", "Link Graphic to &External Image", 5400, 3240, 2895,
             375},
            {"Panel3D2", nullptr, "Panel3D", "Enter URL to link to:", 240, 3840, 1935, 375, false},
            {"GraphLink", nullptr, "QLineEdit", "http://", 240, 4320, 4215, 375, false},
            {"Check3D2", nullptr, "Check3D", "Link Graphic to &Web Site (URL)", 5400, 4320, 3015,
             375},
            {"LgraphOK", nullptr, "QPushButton", "&OK", 8040, 720, 1095, 495},
            {"CANCELBUT", nullptr, "QPushButton", "&Cancel", 8040, 1320, 1095, 495},
        };
    // Here the labels really are children of their frames. Label3 at 960, 720 inside Frame3D1,
    // which starts at 240, 120, is therefore at 1200, 840 in the window. The option buttons over
    // the same frame belong to the window.
    if (window == Window::Anchor)
        return {
            {"Frame3D1", nullptr, "Frame3D", "Choose:", 240, 120, 8295, 1095},
            {"Option3D1", nullptr, "Option3D", "Enter Source Anchor Name in the", 480, 360, 3375,
             495},
            {"Label3", "Frame3D1", "QLabel", "Source Document A", 960, 720, 1935, 255},
            {"Option3D2", nullptr, "Option3D", "Enter Destination Anchor Name in the", 4560, 360,
             3735, 495},
            {"Label2", "Frame3D1", "QLabel", "Destination Document B", 5160, 720, 2295, 255},
            {"Panel3D2", nullptr, "Panel3D", "", 240, 1320, 2775, 375},
            {"Source", nullptr, "QLineEdit", "", 240, 1800, 3615, 375, false},
            {"Check3D1", nullptr, "Check3D", "Hyperlinked Graphic", 4800, 1800, 2175, 375, false},
            {"Panel3D1", nullptr, "Panel3D", "Enter Destination Anchor text:", 240, 2520, 4815,
             375},
            {"Target", nullptr, "QLineEdit", "", 240, 3000, 4935, 375, false},
            {"Frame3D2", nullptr, "Frame3D", "Help:", 240, 3480, 6855, 1935},
            {"Label1", "Frame3D2", "QLabel", helpH0(), 120, 360, 6615, 1455},
            {"Command1", nullptr, "QPushButton", "&OK", 7560, 4320, 1095, 495},
            {"Command2", nullptr, "QPushButton", "&Cancel", 7560, 4920, 1095, 495},
        };
    // What remains is the address window, whose default words stand in the box because the
    // document has no selection.
    return {
        {"Command1", nullptr, "QPushButton", "&OK", 6000, 240, 1095, 495},
        {"Command2", nullptr, "QPushButton", "&Cancel", 6000, 840, 1095, 495},
        {"Panel3D1", nullptr, "Panel3D", "Enter Email Address information here:", 120, 1440, 3255,
         375},
        {"AddressText", nullptr, "QLineEdit", "You can email me at", 120, 1920, 6255, 375},
    };
}

// Reads the words a control shows, through whichever accessor its class has. For a line edit that
// is the content, which is how stateOf notices typing. A class with no text here, such as a drawn
// line, gives an empty string.
QString textOf(const QWidget *w)
{
    if (auto *panel = qobject_cast<const Panel3D *>(w))
        return panel->caption();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *frame = qobject_cast<const QGroupBox *>(w))
        return frame->title();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    return QString();
}

// The search goes through all levels of children, so it also finds a label inside a frame. The
// result is null when no widget has the name; apply and opensInDesignState check for that and
// report the name.
QWidget *control(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

// The typed search gives null when the name belongs to some other kind of widget, so a box has to
// be a line edit and not just a widget of that name.
QLineEdit *box(QWidget *window, const char *name)
{
    return window->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// QAbstractButton covers push buttons, check boxes and option buttons, so one helper can both
// click and read them all.
QAbstractButton *button(QWidget *window, const char *name)
{
    return window->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// Clicks a control where a user would: a check box or option button on its indicator.
void click(QWidget *w)
{
    // A check box or option button answers clicks only on its indicator and label. These controls
    // can be wider than their words, so the centre of the widget may miss; 8 pixels from the left
    // edge at half height is on the indicator.
    QPoint at = w->rect().center();
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        at = QPoint(8, w->height() / 2);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

// Replaces the text of a box by typing, as a user would.
void typeInto(QLineEdit *edit, const QString &text)
{
    // A failing QVERIFY returns from this helper only, not from the test that called it. That is
    // why apply looks at currentTestFailed after each step.
    QVERIFY(edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    // The old text has to be deleted explicitly: for a step such as "Target=" no key is typed
    // afterwards, and without the Delete the box would keep what it had.
    QTest::keySequence(edit, QKeySequence::SelectAll);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Catches keys that the box dropped or changed, so a later failure cannot be blamed on a text
    // that was never entered.
    QCOMPARE(edit->text(), text);
}

// Runs the user's steps: "Name" clicks a control, "Name=text" types text into a box.
void apply(QWidget *window, const QStringList &steps)
{
    for (const QString &step : steps) {
        const qsizetype eq = step.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? step : step.left(eq);
        QWidget *w = control(window, name);
        QVERIFY2(w, qPrintable(QStringLiteral("no control ") + name));
        if (eq < 0) {
            // A click on a disabled control has no effect, so without this check a step list in
            // the wrong order would pass as if it had been carried out.
            QVERIFY2(w->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
            click(w);
        } else {
            auto *edit = qobject_cast<QLineEdit *>(w);
            QVERIFY(edit);
            typeInto(edit, step.mid(eq + 1));
        }
        // Stops at the first failed step, as the following ones would act on a window in an
        // unexpected state. The callers repeat this test after apply for the same reason.
        if (QTest::currentTestFailed())
            return;
    }
}

// Everything a user can change in a window, to compare before and after.
QStringList stateOf(QWidget *window)
{
    // Makes one line per named control, such as "Check3D1:Hyperlinked Graphic [x] on". Focus,
    // caret and text selection are not in it, so tests that care about those check them
    // separately. Two lists are equal only if the controls also come in the same order.
    QStringList state;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Labels are left out here and widgets without a name are not part of the design. The one
        // label whose text depends on the user, Label1 with the help of the anchor window, is
        // added after the loop.
        if (w->objectName().isEmpty() || w->inherits("QLabel"))
            continue;
        QString s = w->objectName() + QLatin1Char(':') + textOf(w);
        // Push buttons get an empty mark as well, since they are buttons that are not checked;
        // this is the same in both lists compared.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            s += b->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        s += w->isEnabled() ? QStringLiteral(" on") : QStringLiteral(" off");
        state.append(s);
    }
    if (auto *label = window->findChild<QLabel *>(QStringLiteral("Label1")))
        state.append(label->text());
    return state;
}

QString focusName()
{
    // No widget has the focus while no window of the program is active. The fixed word then makes
    // the comparison fail with something readable instead of following a null pointer.
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

} // namespace

// QTest calls each private slot once for each row of the slot named like it with _data added, and
// init and cleanup run around each of those calls. The slots for fragments and checks only supply
// rows and forward to writesFragment and refusesMissingInput, so their _data slots have to declare
// the columns which those two fetch.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // What all four share.
    void windowHasFixedSizeAndNoMinimiseOrMaximise_data();
    void windowHasFixedSizeAndNoMinimiseOrMaximise();
    void opensInDesignState_data();
    void opensInDesignState();
    void captionsFitTheirPlaces_data();
    void captionsFitTheirPlaces();
    void centredOnScreenByOuterSize_data();
    void centredOnScreenByOuterSize();
    void firstFocusAndTabOrder_data();
    void firstFocusAndTabOrder();
    void openingSelectsNothingSoTypingAddsToTheBox_data();
    void openingSelectsNothingSoTypingAddsToTheBox();
    void enterAndEscNeitherConfirmNorClose_data();
    void enterAndEscNeitherConfirmNorClose();
    void cancelAndCloseLeaveDocumentAndReopenFresh_data();
    void cancelAndCloseLeaveDocumentAndReopenFresh();
    void singleLineBoxKeepsLongMultiLineSelection();
    void singleByteDocumentGetsReferencesForOtherCharacters();

    // The fragments each window writes, and the checks before it writes.
    void hyperlinkFragments_data();
    // A slot of its own for each window is needed because QTest finds the rows by the slot's name;
    // the body is shared.
    void hyperlinkFragments() { writesFragment(); }
    void hyperlinkChecks_data();
    void hyperlinkChecks() { refusesMissingInput(); }
    void graphicFragments_data();
    void graphicFragments() { writesFragment(); }
    void graphicChecks_data();
    void graphicChecks() { refusesMissingInput(); }
    void graphicLinkChoice_data();
    void graphicLinkChoice();
    void anchorFragments_data();
    void anchorFragments() { writesFragment(); }
    void anchorChecks_data();
    void anchorChecks() { refusesMissingInput(); }
    void anchorHelpTexts();
    void anchorModes_data();
    void anchorModes();
    void anchorModeFocusHoweverChosen_data();
    void anchorModeFocusHoweverChosen();
    void addressFragments_data();
    void addressFragments() { writesFragment(); }
    void addressChecks_data();
    void addressChecks() { refusesMissingInput(); }

    // From the main window.
    void linkWrittenThroughMainWindow();

private:
    std::unique_ptr<Dialog> make(Window window);
    std::unique_ptr<Dialog> open(Window window);
    void setDocument(const QByteArray &selected);
    // This and refusesMissingInput are plain private methods, not slots, so QTest does not run
    // them by themselves, where they would have no rows to fetch.
    void writesFragment();
    void refusesMissingInput();

    // Both are handed to each dialog that make creates. The dialogs are locals of the test
    // function, so they are gone before cleanup releases these two.
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<DocumentBuffer> m_doc;
};

// Runs before each data row, so no message, screen size or document text carries over from one row
// to the next. A test that needs a selection calls setDocument again before it opens a window.
void DialogsTest::init()
{
    m_platform = std::make_unique<FakePlatform>();
    m_doc = std::make_unique<DocumentBuffer>(nullptr);
    setDocument(QByteArray());
}

// Releases in the reverse order of init.
void DialogsTest::cleanup()
{
    m_doc.reset();
    m_platform.reset();
}

// The dialogs get no parent, which leaves the returned pointer as their sole owner. A Qt parent
// would delete them as well.
std::unique_ptr<Dialog> DialogsTest::make(Window window)
{
    switch (window) {
    case Window::Hyperlink:
        return std::make_unique<HyperlinkDialog>(m_doc.get(), *m_platform, nullptr);
    case Window::Graphic:
        return std::make_unique<GraphicDialog>(m_doc.get(), *m_platform, nullptr);
    case Window::Anchor:
        return std::make_unique<AnchorDialog>(m_doc.get(), *m_platform, nullptr);
    case Window::Address:
        break;
    }
    return std::make_unique<AddressDialog>(m_doc.get(), *m_platform, nullptr);
}

// The window shown and active, so that the focus inside it can be seen. A window that does
// not become active fails the test: focus checks on it would prove nothing.
std::unique_ptr<Dialog> DialogsTest::open(Window window)
{
    // The dialog is shown with show and not with exec, so the call returns at once and the test
    // itself can send the clicks and keys.
    auto dialog = make(window);
    dialog->show();
    // The plain function is used because the QFAIL macro contains a bare return, which does not
    // compile in a function that returns a value. It records the failure, and the window is still
    // returned, so the caller goes on to its own checks.
    if (!QTest::qWaitForWindowActive(dialog.get()))
        QTest::qFail("the dialog did not become active", __FILE__, __LINE__);
    return dialog;
}

// Must be called before open, since a dialog takes its first text from the selection it finds.
// With "word" bytes 13 to 16 are selected; with nothing selected the caret stands at 13, between
// the two fixed texts.
void DialogsTest::setDocument(const QByteArray &selected)
{
    QVERIFY(fixtures::setBytes(*m_doc, before + selected + after));
    if (selected.isEmpty())
        m_doc->setSelectionStart(before.size());
    else
        m_doc->selectRange(before.size(), selected.size());
}

void DialogsTest::windowHasFixedSizeAndNoMinimiseOrMaximise_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");
    // The sizes are in twips and are those of the area inside the frame, which is what
    // QWidget::size gives after conversion to pixels.
    QTest::newRow("LINKTEXT") << Window::Hyperlink << "HyperText" << QSize(7305, 3090);
    QTest::newRow("LinkGraph") << Window::Graphic << "Graphics" << QSize(9405, 5265);
    QTest::newRow("Anchor1") << Window::Anchor << "Anchor" << QSize(8775, 5565);
    QTest::newRow("AddressForm") << Window::Address << "Address" << QSize(7305, 3030);
}

void DialogsTest::windowHasFixedSizeAndNoMinimiseOrMaximise()
{
    QFETCH(Window, window);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    auto dialog = open(window);
    QCOMPARE(dialog->objectName(), nameOf(window));
    QCOMPARE(dialog->windowTitle(), caption);
    QVERIFY(dialog->isModal());
    const QSize pixels = twips::sizeToPixels(client.width(), client.height());
    QCOMPARE(dialog->size(), pixels);
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the size
    // alone would only show how it opened.
    QCOMPARE(dialog->minimumSize(), pixels);
    QCOMPARE(dialog->maximumSize(), pixels);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(dialog->palette().color(QPalette::Window), QColor(192, 192, 192));
    // No push button is the default: nothing answers Enter for the whole window.
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        // Inside a QDialog a push button is autoDefault unless that is turned off, and Enter
        // pressed in a text box would then click one. Both properties have to be off for Enter to
        // do nothing.
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    }
}

void DialogsTest::opensInDesignState_data()
{
    QTest::addColumn<Window>("window");
    for (Window w : {Window::Hyperlink, Window::Graphic, Window::Anchor, Window::Address})
        QTest::newRow(qPrintable(nameOf(w))) << w;
}

void DialogsTest::opensInDesignState()
{
    QFETCH(Window, window);
    auto dialog = open(window);
    for (const Control &c : design(window)) {
        const QString name = QString::fromLatin1(c.name);
        QWidget *w = control(dialog.get(), name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(w->inherits(c.kind), qPrintable(name));
        const QString container = c.container ? QString::fromLatin1(c.container) : nameOf(window);
        // The parent is compared by name: a frame for the labels in the anchor window, otherwise
        // the window itself, whose objectName is nameOf(window).
        QCOMPARE(w->parentWidget()->objectName(), container);
        QCOMPARE(textOf(w), c.text);
        QCOMPARE(w->geometry(), twips::toPixels(c.left, c.top, c.width, c.height));
        QVERIFY2(w->isEnabled() == c.enabled, qPrintable(name));
        // No option or check box starts ticked, not even the one labelled as the default
        // alignment.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            QVERIFY2(!b->isChecked(), qPrintable(name));
    }
    if (window == Window::Graphic) {
        // The dialog keeps the alignment apart from the option buttons, so it is checked on its
        // own. The cast holds because make creates a GraphicDialog for this window.
        QCOMPARE(static_cast<GraphicDialog *>(dialog.get())->alignment(), QString());
        // The etched rectangle: dark grey top and left, white bottom and right.
        const struct {
            const char *name;
            QColor colour;
            double x1, y1, x2, y2;
        } lines[] = {{"Line4", QColor(128, 128, 128), 120, 120, 7680, 120},
                     {"Line1", QColor(128, 128, 128), 120, 120, 120, 2400},
                     {"Line2", QColor(255, 255, 255), 120, 2400, 7680, 2400},
                     {"Line3", QColor(255, 255, 255), 7680, 120, 7680, 2400}};
        for (const auto &l : lines) {
            auto *line = dialog->findChild<DrawnLine *>(QString::fromLatin1(l.name));
            QVERIFY2(line, l.name);
            QCOMPARE(line->colour(), l.colour);
            // Packing both end points into one QRectF compares four coordinates at once. The lines
            // are horizontal or vertical, so one side of the rectangle has length zero.
            QCOMPARE(QRectF(QPointF(line->x1(), line->y1()), QPointF(line->x2(), line->y2())),
                     QRectF(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2)));
            QCOMPARE(line->parentWidget(), dialog.get());
        }
    }
}

void DialogsTest::captionsFitTheirPlaces_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("LINKTEXT") << Window::Hyperlink << QStringList();
    QTest::newRow("LinkGraph") << Window::Graphic << QStringList();
    // The anchor window gets three rows because choosing an option replaces the help in Label1 and
    // the headings over the boxes; each set of texts has to fit the same places.
    QTest::newRow("Anchor1 opening help") << Window::Anchor << QStringList();
    QTest::newRow("Anchor1 link help") << Window::Anchor << QStringList{"Option3D1"};
    QTest::newRow("Anchor1 named-anchor help") << Window::Anchor << QStringList{"Option3D2"};
    QTest::newRow("AddressForm") << Window::Address << QStringList();
}

void DialogsTest::captionsFitTheirPlaces()
{
    QFETCH(Window, window);
    QFETCH(QStringList, steps);
    auto dialog = open(window);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    QStyle *style = dialog->style();
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        // Skips what the design does not name and what is hidden at the moment.
        if (w->objectName().isEmpty() || !w->isVisible())
            continue;
        const QFontMetrics fm(w->font());
        QString text = textOf(w);
        // The ampersand marks the shortcut letter and is not drawn as a character, so "&OK" has to
        // be measured as "OK".
        text.remove(QLatin1Char('&'));
        int needed = 0;
        int room = w->width();
        if (auto *label = qobject_cast<SpacedLabel *>(w)) {
            // This label wraps its text, so the question is how tall it becomes at the given
            // width. The text is measured after laidOut, with word wrap and inside the contents
            // rectangle. The continue then skips the test of a single line's width below.
            const QRect used = fm.boundingRect(label->contentsRect(), Qt::TextWordWrap,
                                               SpacedLabel::laidOut(label->text()));
            QVERIFY2(used.height() <= label->height(), qPrintable(w->objectName()));
            continue;
        }
        if (qobject_cast<Panel3D *>(w)) {
            // The bevel and the caption's margins.
            needed = fm.horizontalAdvance(text) + 10;
            QVERIFY2(fm.height() + 4 <= w->height(), qPrintable(w->objectName()));
        } else if (qobject_cast<QCheckBox *>(w)) {
            // A check box needs room for its indicator, the gap beside it and the words. The first
            // two are asked from the style in use, so the test follows the style instead of
            // assuming pixel counts.
            needed = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w) +
                     fm.horizontalAdvance(text);
        } else if (qobject_cast<QRadioButton *>(w)) {
            // Option buttons have metrics of their own in QStyle, separate from those of check
            // boxes.
            needed = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w) +
                     fm.horizontalAdvance(text);
        } else if (qobject_cast<QPushButton *>(w)) {
            needed = fm.horizontalAdvance(text) + 12;
        } else if (qobject_cast<QGroupBox *>(w) || qobject_cast<QLabel *>(w)) {
            needed = fm.horizontalAdvance(text);
            QVERIFY2(fm.height() <= w->height(), qPrintable(w->objectName()));
        } else {
            // Boxes for typing scroll a text that is too long, and drawn lines have none, so there
            // is no caption to fit.
            continue;
        }
        QVERIFY2(needed <= room,
                 qPrintable(w->objectName() + QStringLiteral(" needs ") + QString::number(needed) +
                            QStringLiteral(" of ") + QString::number(room)));
    }
}

void DialogsTest::centredOnScreenByOuterSize_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QSize>("screen");
    // The screens are given in twips, 15 to the pixel of the row's name: 640 x 15 = 9600 and 480 x
    // 15 = 7200.
    QTest::newRow("LINKTEXT on 640x480") << Window::Hyperlink << QSize(9600, 7200);
    QTest::newRow("LinkGraph on 1024x768") << Window::Graphic << QSize(15360, 11520);
    QTest::newRow("Anchor1 on 800x600") << Window::Anchor << QSize(12000, 9000);
    QTest::newRow("AddressForm on 1280x1024") << Window::Address << QSize(19200, 15360);
    // Larger than the screen: placed with negative edges, not clamped.
    QTest::newRow("LinkGraph on a tiny screen") << Window::Graphic << QSize(6000, 3000);
}

void DialogsTest::centredOnScreenByOuterSize()
{
    QFETCH(Window, window);
    QFETCH(QSize, screen);
    // Set before the dialog is made, so that any reading of the screen while it is created or
    // shown gets this size and not the default of the fake platform.
    m_platform->screen = screen;
    auto dialog = open(window);
    // The frame's size is known only once the window is shown, so it is read after open. It
    // includes the title bar and borders where the platform draws them.
    const QRect outer = dialog->frameGeometry();
    // Half of what the screen leaves over. LinkGraph is 9405 by 5265 twips inside its frame, so on
    // the 6000 by 3000 screen the left edge is at about -1702 or further left and the top at about
    // -1132 or higher.
    const double left = (screen.width() - twips::fromPixels(outer.width())) / 2.0;
    const double top = (screen.height() - twips::fromPixels(outer.height())) / 2.0;
    const QPoint centred(twips::toPixels(left), twips::toPixels(top));
    QCOMPARE(dialog->centredPosition(), centred);
    // The test platform nudges a window that would start off its screen; a real one
    // leaves it there.
    if (centred.x() < 0 || centred.y() < 0)
        QVERIFY(centred.x() < 0 && centred.y() < 0);
    else
        QCOMPARE(outer.topLeft(), centred);
}

void DialogsTest::firstFocusAndTabOrder_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("order");
    // Option buttons of one group are one stop: the selected one, or the first.
    QTest::newRow("LINKTEXT") << Window::Hyperlink << QStringList()
                              << QStringList{"Ltext1", "httpsite", "LtextOK", "Command2"};
    // XimageLink and GraphLink are missing from the order because they start disabled, and Tab
    // passes over disabled controls.
    QTest::newRow("LinkGraph opening")
        << Window::Graphic << QStringList()
        << QStringList{"GraphText", "Check3D1", "LgraphOK", "CANCELBUT",
                       "Check3D2",  "Alt",      "Option3D1"};
    // Ticking the box enables XimageLink, which takes its place between Check3D2 and Alt. The rest
    // of the order stays as it was.
    QTest::newRow("LinkGraph external image")
        << Window::Graphic << QStringList{"Check3D1"}
        << QStringList{"GraphText", "Check3D1",   "LgraphOK", "CANCELBUT",
                       "Check3D2",  "XimageLink", "Alt",      "Option3D1"};
    // Two things change here: GraphLink becomes a stop right after GraphText, and the option group
    // is now entered at Option3D2, the one selected.
    QTest::newRow("LinkGraph web site")
        << Window::Graphic << QStringList{"Check3D2", "Option3D2"}
        << QStringList{"GraphText", "GraphLink", "Check3D1", "LgraphOK",
                       "CANCELBUT", "Check3D2",  "Alt",      "Option3D2"};
    // No mode is chosen yet, so Source, Target and the check box are off and only the two push
    // buttons and the first option are left.
    QTest::newRow("Anchor1 opening")
        << Window::Anchor << QStringList() << QStringList{"Command1", "Command2", "Option3D1"};
    QTest::newRow("Anchor1 link mode")
        << Window::Anchor << QStringList{"Option3D1"}
        << QStringList{"Command1", "Command2", "Target", "Source", "Option3D1", "Check3D1"};
    // Source and Check3D1 are off in this mode, so two stops of link mode are gone and the option
    // stop is the one selected.
    QTest::newRow("Anchor1 named-anchor mode")
        << Window::Anchor << QStringList{"Option3D2"}
        << QStringList{"Command1", "Command2", "Target", "Option3D2"};
    QTest::newRow("AddressForm") << Window::Address << QStringList()
                                 << QStringList{"AddressText", "Command1", "Command2"};
}

// The ways a user chooses a mode option.
enum class Choice { Click, Space, Arrow };

void DialogsTest::anchorModeFocusHoweverChosen_data()
{
    // The column first names an option clicked beforehand, or is empty for none; then is the
    // option chosen in the way under test; focus is the box where the focus has to end.
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("focus");
    QTest::newRow("click link") << Choice::Click << ""
                                << "Option3D1"
                                << "Source";
    QTest::newRow("click named anchor") << Choice::Click << ""
                                        << "Option3D2"
                                        << "Target";
    QTest::newRow("Space on link") << Choice::Space << ""
                                   << "Option3D1"
                                   << "Source";
    QTest::newRow("Space on named anchor") << Choice::Space << ""
                                           << "Option3D2"
                                           << "Target";
    // An arrow key selects the option beside the focused one and, inside its handling,
    // focuses it; the focus still ends in that mode's box.
    QTest::newRow("arrow from link to named anchor") << Choice::Arrow << "Option3D1"
                                                     << "Option3D2"
                                                     << "Target";
    QTest::newRow("arrow from named anchor to link") << Choice::Arrow << "Option3D2"
                                                     << "Option3D1"
                                                     << "Source";
}

void DialogsTest::anchorModeFocusHoweverChosen()
{
    QFETCH(Choice, choice);
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QString, focus);
    auto dialog = open(Window::Anchor);
    if (!first.isEmpty())
        apply(dialog.get(), {first});
    QWidget *option = control(dialog.get(), then);
    switch (choice) {
    case Choice::Click:
        click(option);
        break;
    case Choice::Space:
        // Choosing by click goes through the mouse only, so for the key the option gets the focus
        // first, as if the user had tabbed to it.
        option->setFocus(Qt::TabFocusReason);
        QTest::keyClick(option, Qt::Key_Space);
        break;
    case Choice::Arrow: {
        // The arrow goes to the option already selected, not to the one wanted. The preparing
        // click has moved the focus on to that mode's box, so the option has to be given the focus
        // again. This needs a row with a non-empty first.
        QWidget *from = control(dialog.get(), first);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, first == QLatin1String("Option3D1") ? Qt::Key_Right : Qt::Key_Left);
        break;
    }
    }
    QVERIFY(button(dialog.get(), qPrintable(then))->isChecked());
    // QTRY_COMPARE keeps handling events until the names match, so it accepts a focus that moves
    // only after the click or key has been dealt with. It would also accept one that passes by,
    // hence the second look below.
    QTRY_COMPARE(focusName(), focus);
    // It stays there once every event of the choice is handled.
    QTest::qWait(50);
    QCOMPARE(focusName(), focus);
}

void DialogsTest::firstFocusAndTabOrder()
{
    QFETCH(Window, window);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, order);
    auto dialog = open(window);
    // Where the focus is on opening can be tested only if no step has clicked something else.
    if (steps.isEmpty())
        QCOMPARE(focusName(), order.first());
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    control(dialog.get(), order.first())->setFocus(Qt::TabFocusReason);
    QStringList forward;
    // One round more than there are stops, so the list also shows the return to the start.
    // AddressForm gives AddressText, Command1, Command2, AddressText.
    for (qsizetype i = 0; i <= order.size(); ++i) {
        forward.append(focusName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(forward, order + QStringList{order.first()});
    // The loop has pressed Tab once more after its last entry, so the focus is put back before
    // walking the other way.
    control(dialog.get(), order.first())->setFocus(Qt::TabFocusReason);
    QStringList backward;
    for (qsizetype i = 0; i <= order.size(); ++i) {
        backward.append(focusName());
        // Shift+Tab reaches a widget as the key Backtab with Shift held.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    // Walking back begins at the same stop and then goes from the last to the first: AddressText,
    // Command2, Command1, AddressText for AddressForm. The first name therefore stands at both
    // ends.
    QStringList reversed{order.first()};
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        reversed.append(order.at(i));
    QCOMPARE(backward, reversed);
}

void DialogsTest::openingSelectsNothingSoTypingAddsToTheBox_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    // The anchor window has no row because it opens with the focus on its OK button and not in a
    // text box.
    QTest::newRow("LINKTEXT, link text from the selection")
        << Window::Hyperlink << QByteArray("word");
    QTest::newRow("LinkGraph, file-name hint") << Window::Graphic << QByteArray();
    QTest::newRow("LinkGraph, image from the selection")
        << Window::Graphic << QByteArray("pic.gif");
    QTest::newRow("AddressForm, default address") << Window::Address << QByteArray();
    QTest::newRow("AddressForm, address from the selection")
        << Window::Address << QByteArray("me@example.org");
}

// The first box keeps what it was given: the caret stands at its end and the first key
// adds to the text instead of replacing it.
void DialogsTest::openingSelectsNothingSoTypingAddsToTheBox()
{
    QFETCH(Window, window);
    QFETCH(QByteArray, selected);
    setDocument(selected);
    auto dialog = open(window);
    auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(box);
    const QString given = box->text();
    // With an empty box, appending and replacing would give the same text and the test would prove
    // nothing.
    QVERIFY(!given.isEmpty());
    QVERIFY(!box->hasSelectedText());
    QCOMPARE(box->cursorPosition(), given.size());
    QTest::keyClick(box, Qt::Key_X);
    // Key_X without Shift types a small x, which has to land behind the text already given.
    QCOMPARE(box->text(), given + QLatin1Char('x'));
}

void DialogsTest::enterAndEscNeitherConfirmNorClose_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("controls");
    QTest::newRow("LINKTEXT") << Window::Hyperlink << QStringList{"Ltext1=word"}
                              << QStringList{"Ltext1", "httpsite", "LtextOK", "Command2"};
    // The steps tick Check3D2 so that GraphLink is enabled; a disabled box could not take the
    // focus that the loop gives to each listed control.
    QTest::newRow("LinkGraph") << Window::Graphic << QStringList{"Check3D2", "Option3D1"}
                               << QStringList{"GraphText", "Alt",       "GraphLink",
                                              "Check3D2",  "Option3D1", "LgraphOK"};
    QTest::newRow("Anchor1") << Window::Anchor << QStringList{"Option3D1", "Source=text"}
                             << QStringList{"Source", "Target", "Check3D1", "Command1"};
    QTest::newRow("AddressForm") << Window::Address << QStringList()
                                 << QStringList{"AddressText", "Command1", "Command2"};
}

void DialogsTest::enterAndEscNeitherConfirmNorClose()
{
    QFETCH(Window, window);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, controls);
    setDocument("selected");
    const QByteArray text = m_doc->wholeText();
    auto dialog = open(window);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    const QStringList state = stateOf(dialog.get());
    for (const QString &name : controls) {
        QWidget *w = control(dialog.get(), name);
        w->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), name);
        // Enter on a push button is the button's own business, not the window's.
        const bool isPushButton = qobject_cast<QPushButton *>(w) != nullptr;
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            if (isPushButton && key != Qt::Key_Escape)
                continue;
            QTest::keyClick(w, key);
            QVERIFY2(dialog->isVisible(), qPrintable(name));
            // QDialog::Rejected has the value 0 as well, so it is the visibility check that
            // notices Esc closing the window; this one notices an acceptance.
            QCOMPARE(dialog->result(), 0);
        }
    }
    QCOMPARE(stateOf(dialog.get()), state);
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(m_doc->wholeText(), text);
    QCOMPARE(m_doc->selectionStart(), qint64(before.size()));
    // The length of the word "selected": keys pressed in the dialog must not reach the document or
    // its selection.
    QCOMPARE(m_doc->selectionLength(), qint64(8));
}

void DialogsTest::cancelAndCloseLeaveDocumentAndReopenFresh_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("cancel"); // empty: the window's own close command
    const QStringList linktext{"Ltext1=changed", "httpsite=somewhere"};
    // The steps have to respect what is enabled at the time: XimageLink can be typed into only
    // after Check3D1, just as Source in the anchor window needs Option3D1.
    const QStringList linkgraph{"GraphText=x.gif", "Alt=alt", "Option3D2", "Check3D1",
                                "XimageLink=big.jpg"};
    const QStringList anchor{"Option3D1", "Check3D1", "Source=pic.gif", "Target=there"};
    const QStringList address{"AddressText=me@example.org"};
    QTest::newRow("LINKTEXT Cancel") << Window::Hyperlink << linktext << "Command2";
    QTest::newRow("LINKTEXT close") << Window::Hyperlink << linktext << "";
    QTest::newRow("LinkGraph Cancel") << Window::Graphic << linkgraph << "CANCELBUT";
    QTest::newRow("LinkGraph close") << Window::Graphic << linkgraph << "";
    QTest::newRow("Anchor1 Cancel") << Window::Anchor << anchor << "Command2";
    QTest::newRow("Anchor1 close") << Window::Anchor << anchor << "";
    QTest::newRow("AddressForm Cancel") << Window::Address << address << "Command2";
    QTest::newRow("AddressForm close") << Window::Address << address << "";
}

void DialogsTest::cancelAndCloseLeaveDocumentAndReopenFresh()
{
    QFETCH(Window, window);
    QFETCH(QStringList, steps);
    QFETCH(QString, cancel);
    setDocument("selected");
    const QByteArray text = m_doc->wholeText();
    QStringList fresh;
    {
        // This window serves only to record how a fresh one looks with the same selection. It is
        // destroyed at the end of the block, before the one under test is opened.
        auto first = open(window);
        fresh = stateOf(first.get());
        first->close();
    }
    auto dialog = open(window);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    // Makes sure the steps did change something; otherwise the comparison with the reopened window
    // could not show that the changes were dropped.
    QVERIFY(stateOf(dialog.get()) != fresh);
    if (cancel.isEmpty())
        dialog->close();
    else
        click(control(dialog.get(), cancel));
    QVERIFY(!dialog->isVisible());
    // Closing a QDialog by its close command rejects it, so both ways of leaving give the same
    // result.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(m_doc->wholeText(), text);
    QCOMPARE(m_doc->selectionStart(), qint64(before.size()));
    QCOMPARE(m_doc->selectionLength(), qint64(8));
    // The old object is gone before the next is made, so a leftover text could only come from
    // something that outlives a dialog.
    dialog.reset();

    auto again = open(window);
    QCOMPARE(stateOf(again.get()), fresh);
    // The alignment is not among the things stateOf lists, so it is compared separately.
    if (window == Window::Graphic)
        QCOMPARE(static_cast<GraphicDialog *>(again.get())->alignment(), QString());
}

void DialogsTest::singleLineBoxKeepsLongMultiLineSelection()
{
    // Longer than a line edit holds by default, with every kind of line end.
    QByteArray selected;
    // A QLineEdit holds 32767 characters unless told otherwise. Each round adds 16 bytes with one
    // CR LF, one LF and one CR, so 2500 rounds reach 40000.
    while (selected.size() < 40000)
        selected += "line\r\nnext\nlast\r";
    setDocument(selected);
    auto dialog = open(Window::Hyperlink);
    QCOMPARE(box(dialog.get(), "Ltext1")->text().toUtf8(), selected);
    click(button(dialog.get(), "LtextOK"));
    const QByteArray fragment = "<A HREF=\"http://\">" + selected + "</A>";
    QCOMPARE(m_doc->wholeText(), before + fragment + after);
}

void DialogsTest::singleByteDocumentGetsReferencesForOtherCharacters()
{
    // A byte that is no UTF-8 puts the document in the single-byte mode: its own bytes go
    // back unchanged, characters beyond it as numeric references.
    setDocument("caf\xe9");
    // Checks the precondition: in a UTF-8 document the characters set below would not need
    // references.
    QVERIFY(!m_doc->isUtf8());
    auto dialog = open(Window::Hyperlink);
    QCOMPARE(box(dialog.get(), "Ltext1")->text(), QStringLiteral("caf\u00e9"));
    // Set as an input method or a paste would, since not every character can be typed here.
    box(dialog.get(), "httpsite")->setText(QStringLiteral("\u20ac\u00e9\U0001F600.htm"));
    click(button(dialog.get(), "LtextOK"));
    QVERIFY(!dialog->isVisible());
    // U+20AC is 8364 in decimal and becomes a reference; U+00E9 fits the single-byte document and
    // goes back as the byte E9. U+1F600 takes two units in a QString, but has to give one
    // reference, 128512, and not two.
    QCOMPARE(m_doc->wholeText(),
             before + "<A HREF=\"&#8364;\xe9&#128512;.htm\">caf\xe9</A>" + after);
}

// Fragments: rows give the selected text, the user's steps and the fragment written.
void DialogsTest::writesFragment()
{
    QFETCH(Window, window);
    QFETCH(QByteArray, selected);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, fragment);
    // The order matters from here on: document, then window, then steps, then OK, because the
    // window reads the selection when it opens.
    setDocument(selected);
    auto dialog = open(window);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    click(button(dialog.get(), okButton(window)));
    // Comes first among the checks, so an unexpected refusal shows up as a message and not merely
    // as a window that stayed open.
    QCOMPARE(m_platform->messages.size(), 0);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_doc->wholeText(), before + fragment + after);
    QCOMPARE(m_doc->selectionStart(), qint64(before.size() + fragment.size()));
    QCOMPARE(m_doc->selectionLength(), qint64(0));
}

// Checks: the first failing test shows its message; the window stays as it was.
void DialogsTest::refusesMissingInput()
{
    QFETCH(Window, window);
    QFETCH(QByteArray, selected);
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    setDocument(selected);
    const QByteArray text = m_doc->wholeText();
    auto dialog = open(window);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    // Taken after the steps and before OK, so it holds what the user entered; a refusal must not
    // clear or reset any of it.
    const QStringList state = stateOf(dialog.get());
    click(button(dialog.get(), okButton(window)));
    // Exactly one message, also in the rows where several boxes are empty.
    QCOMPARE(m_platform->messages.size(), 1);
    const MessageRequest &shown = m_platform->messages.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Tapestrel"));
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::None);
    QVERIFY(dialog->isVisible());
    QCOMPARE(stateOf(dialog.get()), state);
    // A click gives the button the focus, and it normally stays there. Link mode of the anchor
    // window without text is the exception and moves it to Source.
    QCOMPARE(focusName(), focus);
    QCOMPARE(m_doc->wholeText(), text);
    QCOMPARE(m_doc->selectionStart(), qint64(before.size()));
    QCOMPARE(m_doc->selectionLength(), qint64(selected.size()));
}

void DialogsTest::hyperlinkFragments_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("fragment");
    const Window w = Window::Hyperlink;
    QTest::newRow("selected word wrapped in a link to the initial target")
        << w << QByteArray("word") << QStringList() << QByteArray("<A HREF=\"http://\">word</A>");
    QTest::newRow("edited link text replaces the selected word")
        << w << QByteArray("word")
        << QStringList{"Ltext1=other words", "httpsite=http://www.example.org/"}
        << QByteArray("<A HREF=\"http://www.example.org/\">other words</A>");
    QTest::newRow("nothing selected: inserted at the caret")
        << w << QByteArray() << QStringList{"Ltext1=Home", "httpsite=index.htm#top"}
        << QByteArray("<A HREF=\"index.htm#top\">Home</A>");
    // A space counts as text: the input is not trimmed before it is tested or written.
    QTest::newRow("link text of one space")
        << w << QByteArray() << QStringList{"Ltext1= "} << QByteArray("<A HREF=\"http://\"> </A>");
    QTest::newRow("target of one space")
        << w << QByteArray("x") << QStringList{"httpsite= "} << QByteArray("<A HREF=\" \">x</A>");
    QTest::newRow("quote and markup go in unchanged")
        << w << QByteArray("a") << QStringList{"Ltext1=<B>&amp;</B>", "httpsite=say\"hi\".htm"}
        << QByteArray("<A HREF=\"say\"hi\".htm\"><B>&amp;</B></A>");
    QTest::newRow("selection over several lines kept with its line ends")
        << w << QByteArray("one\r\ntwo\nthree\rfour") << QStringList()
        << QByteArray("<A HREF=\"http://\">one\r\ntwo\nthree\rfour</A>");
    // The literal is split before the e because a hexadecimal escape takes in all hex digits that
    // follow, and \x9fe would be one value too large for a char.
    QTest::newRow("non-ASCII selection kept byte for byte")
        << w
        << QByteArray("Gr\xc3\xbc\xc3\x9f"
                      "e")
        << QStringList()
        << QByteArray("<A HREF=\"http://\">Gr\xc3\xbc\xc3\x9f"
                      "e</A>");
}

void DialogsTest::hyperlinkChecks_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const Window w = Window::Hyperlink;
    QTest::newRow("nothing selected")
        << w << QByteArray() << QStringList() << msgLinkText << "LtextOK";
    // With both boxes empty the link text is tested first, and its message is the only one.
    QTest::newRow("both empty: only the first message")
        << w << QByteArray() << QStringList{"httpsite="} << msgLinkText << "LtextOK";
    QTest::newRow("link text cleared")
        << w << QByteArray("word") << QStringList{"Ltext1="} << msgLinkText << "LtextOK";
    QTest::newRow("target cleared")
        << w << QByteArray("word") << QStringList{"httpsite="} << msgWebSite << "LtextOK";
}

void DialogsTest::graphicFragments_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("fragment");
    const Window w = Window::Graphic;

    // Three tables are combined below into 3 x 6 x 5 = 90 rows, to show that the parts do not
    // influence each other. Each entry has the steps that bring it about and the text it adds to
    // the fragment.
    const struct {
        const char *name;
        QStringList steps;
        QString attribute;
    } alts[] = {{"no ALT", {}, ""},
                {"ALT", {"Alt=A \"cat\" & <dog>"}, " ALT=\"A \"cat\" & <dog>\""},
                {"ALT of spaces", {"Alt=   "}, " ALT=\"   \""}};
    // Bottom writes no attribute, just like no choice at all, and it also has to take back an
    // earlier Top.
    const struct {
        const char *name;
        QStringList steps;
        QString attribute;
    } aligns[] = {{"no alignment", {}, ""},
                  {"Top", {"Option3D1"}, " ALIGN=Top"},
                  {"Middle", {"Option3D2"}, " ALIGN=Middle"},
                  {"Bottom", {"Option3D3"}, ""},
                  {"Top then Bottom", {"Option3D1", "Option3D3"}, ""},
                  {"Top then Middle", {"Option3D1", "Option3D2"}, " ALIGN=Middle"}};
    // Ticking the second box unticks the first, so the link then uses the opening text of
    // GraphLink and not the image typed before. A second click on a ticked box clears it and no
    // link is written.
    const struct {
        const char *name;
        QStringList steps;
        QString href; // empty: no link
    } links[] = {
        {"no link", {}, ""},
        {"external image", {"Check3D1", "XimageLink=big/cat.jpg"}, "big/cat.jpg"},
        {"web site", {"Check3D2", "GraphLink=http://example.org/cats"}, "http://example.org/cats"},
        {"external then web site", {"Check3D1", "XimageLink=big/cat.jpg", "Check3D2"}, "http://"},
        {"web site ticked and cleared", {"Check3D2", "GraphLink=http://x/", "Check3D2"}, ""},
    };
    for (const auto &alt : alts)
        for (const auto &align : aligns)
            for (const auto &link : links) {
                // ALT goes before ALIGN. With ALT of spaces, Top and external image the row
                // expects <A HREF="big/cat.jpg"><IMG SRC="cat.gif" ALT="   " ALIGN=Top></A>.
                const QString image = QStringLiteral("<IMG SRC=\"cat.gif\"") + alt.attribute +
                                      align.attribute + QStringLiteral(">");
                const QString fragment = link.href.isEmpty()
                                             ? image
                                             : QStringLiteral("<A HREF=\"") + link.href +
                                                   QStringLiteral("\">") + image +
                                                   QStringLiteral("</A>");
                QTest::addRow("%s, %s, %s", alt.name, align.name, link.name)
                    << w << QByteArray("cat.gif") << alt.steps + align.steps + link.steps
                    << fragment.toUtf8();
            }

    // The hint is not recognised as such: with nothing selected and nothing typed it is written
    // whole, spaces and remark included.
    QTest::newRow("nothing selected: the whole hint is the file name")
        << w << QByteArray() << QStringList()
        << (QStringLiteral("<IMG SRC=\"") + fileHint + QStringLiteral("\">")).toUtf8();
    QTest::newRow("file name typed over the selection")
        << w << QByteArray("old.gif") << QStringList{"GraphText=new.png", "Alt=new"}
        << QByteArray("<IMG SRC=\"new.png\" ALT=\"new\">");
}

void DialogsTest::graphicChecks_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const Window w = Window::Graphic;
    QTest::newRow("file name cleared")
        << w << QByteArray() << QStringList{"GraphText="} << msgLinkText << "LgraphOK";
    // The file name is tested before either link box, so its message appears alone although all
    // three boxes are empty.
    QTest::newRow("file name and both link boxes empty: only the first message")
        << w << QByteArray("a.gif")
        << QStringList{"GraphText=", "Check3D1", "XimageLink=", "Check3D2", "GraphLink="}
        << msgLinkText << "LgraphOK";
    QTest::newRow("web box emptied while ticked")
        << w << QByteArray("a.gif") << QStringList{"Check3D2", "GraphLink="} << msgWebSite
        << "LgraphOK";
    // An emptied link box is refused even after its check box has been cleared again, when it
    // would not be used for the fragment.
    QTest::newRow("web box emptied and then cleared")
        << w << QByteArray("a.gif") << QStringList{"Check3D2", "GraphLink=", "Check3D2"}
        << msgWebSite << "LgraphOK";
    QTest::newRow("external box emptied and then cleared")
        << w << QByteArray("a.gif") << QStringList{"Check3D1", "XimageLink=", "Check3D1"}
        << msgExternal << "LgraphOK";
    // Check3D2 has unticked Check3D1, but both boxes are still tested, the web site before the
    // external image.
    QTest::newRow("both link boxes empty: the web site first")
        << w << QByteArray("a.gif")
        << QStringList{"Check3D1", "XimageLink=", "Check3D2", "GraphLink="} << msgWebSite
        << "LgraphOK";
}

void DialogsTest::graphicLinkChoice_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("web");
    QTest::addColumn<QString>("ximage");
    QTest::addColumn<QString>("graphlink");
    QTest::newRow("opening") << QStringList() << false << false << "*.jpg"
                             << "http://";
    QTest::newRow("external ticked") << QStringList{"Check3D1"} << true << false << "*.jpg"
                                     << "http://";
    QTest::newRow("web ticked") << QStringList{"Check3D2"} << false << true << "*.jpg"
                                << "http://";
    QTest::newRow("external ticked and cleared")
        << QStringList{"Check3D1", "Check3D1"} << false << false << "*.jpg"
        << "http://";
    // The two check boxes exclude each other, but unlike option buttons both can be clear. The
    // text of the box that goes off is kept.
    QTest::newRow("web ticked clears external")
        << QStringList{"Check3D1", "XimageLink=a.jpg", "Check3D2"} << false << true << "a.jpg"
        << "http://";
    // Both typed texts survive while their boxes are disabled, so a.jpg is back in use when the
    // first check box is ticked again.
    QTest::newRow("external ticked clears web and offers its text again")
        << QStringList{"Check3D1", "XimageLink=a.jpg", "Check3D2", "GraphLink=b/", "Check3D1"}
        << true << false << "a.jpg"
        << "b/";
}

void DialogsTest::graphicLinkChoice()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, external);
    QFETCH(bool, web);
    QFETCH(QString, ximage);
    QFETCH(QString, graphlink);
    auto dialog = open(Window::Graphic);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(button(dialog.get(), "Check3D1")->isChecked(), external);
    QCOMPARE(control(dialog.get(), QStringLiteral("XimageLink"))->isEnabled(), external);
    // The heading above each box goes on and off together with it.
    QCOMPARE(control(dialog.get(), QStringLiteral("Panel3D3"))->isEnabled(), external);
    QCOMPARE(button(dialog.get(), "Check3D2")->isChecked(), web);
    QCOMPARE(control(dialog.get(), QStringLiteral("GraphLink"))->isEnabled(), web);
    QCOMPARE(control(dialog.get(), QStringLiteral("Panel3D2"))->isEnabled(), web);
    QCOMPARE(box(dialog.get(), "XimageLink")->text(), ximage);
    QCOMPARE(box(dialog.get(), "GraphLink")->text(), graphlink);
    // The check boxes themselves never become disabled.
    QVERIFY(button(dialog.get(), "Check3D1")->isEnabled());
    QVERIFY(button(dialog.get(), "Check3D2")->isEnabled());
}

void DialogsTest::anchorFragments_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("fragment");
    const Window w = Window::Anchor;
    // The selection is never offered, and the fragment replaces it.
    const QByteArray sel("selected text");
    // Source is typed and Target is left alone, so the template itself becomes the HREF.
    QTest::newRow("link mode with the target template")
        << w << sel << QStringList{"Option3D1", "Source=Chapter 2"}
        << (QStringLiteral("<A HREF=\"") + linkTemplate + QStringLiteral("\">Chapter 2</A>"))
               .toUtf8();
    QTest::newRow("link mode with a target typed")
        << w << QByteArray() << QStringList{"Option3D1", "Source=Next", "Target=doc.htm#part2"}
        << QByteArray("<A HREF=\"doc.htm#part2\">Next</A>");
    // Check3D1 is enabled only in link mode, so Option3D1 has to come before it. The text of
    // Source is then written as the SRC of an image and not as words.
    QTest::newRow("link mode around a graphic")
        << w << sel
        << QStringList{"Option3D1", "Check3D1", "Source=arrow.gif", "Target=doc.htm#top"}
        << QByteArray("<A HREF=\"doc.htm#top\"><IMG SRC=\"arrow.gif\"></A>");
    // Source is empty and disabled in this mode, which is accepted here: the anchor simply gets no
    // content.
    QTest::newRow("named anchor with the template and no content")
        << w << sel << QStringList{"Option3D2"}
        << (QStringLiteral("<A NAME=\"") + nameTemplate + QStringLiteral("\"></A>")).toUtf8();
    QTest::newRow("named anchor with a name typed")
        << w << QByteArray() << QStringList{"Option3D2", "Target=part2"}
        << QByteArray("<A NAME=\"part2\"></A>");
    // Source keeps its text when the mode changes, and named-anchor mode writes it between the
    // tags although the user can no longer edit it.
    QTest::newRow("text typed in link mode becomes the named anchor's content")
        << w << sel << QStringList{"Option3D1", "Source=Part two", "Option3D2", "Target=part2"}
        << QByteArray("<A NAME=\"part2\">Part two</A>");
    QTest::newRow("the tick means nothing in named-anchor mode")
        << w << sel << QStringList{"Option3D1", "Check3D1", "Source=x.gif", "Option3D2"}
        << (QStringLiteral("<A NAME=\"") + nameTemplate + QStringLiteral("\">x.gif</A>")).toUtf8();
    // The tick is ignored in the other mode but not cleared, so the image form returns without
    // ticking again.
    QTest::newRow("the tick is still there after switching back")
        << w << sel
        << QStringList{"Option3D1", "Check3D1", "Source=x.gif", "Option3D2", "Option3D1"}
        << (QStringLiteral("<A HREF=\"") + linkTemplate +
            QStringLiteral("\"><IMG SRC=\"x.gif\"></A>"))
               .toUtf8();
    // Unlike Source, Target is overwritten by each change of mode: "mine" is replaced by the name
    // template and that by the link template.
    QTest::newRow("switching modes puts the template back")
        << w << sel << QStringList{"Option3D1", "Target=mine", "Option3D2", "Option3D1", "Source=a"}
        << (QStringLiteral("<A HREF=\"") + linkTemplate + QStringLiteral("\">a</A>")).toUtf8();
    QTest::newRow("spaces and quotes go in unchanged")
        << w << sel << QStringList{"Option3D1", "Source= ", "Target=a\"b"}
        << QByteArray("<A HREF=\"a\"b\"> </A>");
}

void DialogsTest::anchorChecks_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const Window w = Window::Anchor;
    // Target is still empty and no mode is chosen, so pressing OK straight away is refused with
    // the message about the anchor text.
    QTest::newRow("OK at once") << w << QByteArray("sel") << QStringList() << msgAnchor
                                << "Command1";
    // Source is tested before Target, and this is the refusal that also moves the focus to the box
    // to fill.
    QTest::newRow("link mode without text: focus to Source")
        << w << QByteArray() << QStringList{"Option3D1"} << msgLinkText << "Source";
    QTest::newRow("link mode with both empty: only the first message")
        << w << QByteArray() << QStringList{"Option3D1", "Target="} << msgLinkText << "Source";
    QTest::newRow("link mode with the target emptied")
        << w << QByteArray() << QStringList{"Option3D1", "Source=a", "Target="} << msgAnchor
        << "Command1";
    QTest::newRow("named-anchor mode with the name emptied")
        << w << QByteArray() << QStringList{"Option3D2", "Target="} << msgAnchor << "Command1";
}

void DialogsTest::anchorHelpTexts()
{
    // The lengths check the expected texts of this test first, so a wrong count of padding spaces
    // shows up here. After that the dialog's own texts are compared with them in full.
    QCOMPARE(helpH0().size(), 442);
    QCOMPARE(helpH1().size(), 571);
    QCOMPARE(helpH2().size(), 97);
    QCOMPARE(AnchorDialog::openingHelp(), helpH0());
    QCOMPARE(AnchorDialog::linkHelp(), helpH1());
    QCOMPARE(AnchorDialog::namedAnchorHelp(), helpH2());
}

void DialogsTest::anchorModes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("sourceHeading");
    QTest::addColumn<QString>("targetHeading");
    QTest::addColumn<bool>("sourceOn");
    QTest::addColumn<bool>("targetOn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("focus");
    const QString linkSource = QStringLiteral("Enter Hyperlink text or graphic");
    const QString linkTarget = QStringLiteral("Enter Document name and Destination Anchor Name:");
    const QString nameTarget = QStringLiteral("Enter Destination Anchor text:");
    QTest::newRow("opening") << QStringList() << "" << nameTarget << false << false << ""
                             << helpH0() << "Command1";
    QTest::newRow("link mode") << QStringList{"Option3D1"} << linkSource << linkTarget << true
                               << true << linkTemplate << helpH1() << "Source";
    QTest::newRow("named-anchor mode") << QStringList{"Option3D2"} << "" << nameTarget << false
                                       << true << nameTemplate << helpH2() << "Target";
    // The name Source=kept is also a signal to anchorModes, which then looks at whether the text
    // survived the change of mode.
    QTest::newRow("link then named-anchor mode")
        << QStringList{"Option3D1", "Source=kept", "Option3D2"} << "" << nameTarget << false << true
        << nameTemplate << helpH2() << "Target";
    QTest::newRow("named-anchor then link mode")
        << QStringList{"Option3D2", "Target=lost", "Option3D1"} << linkSource << linkTarget << true
        << true << linkTemplate << helpH1() << "Source";
    // Ticking the graphic box leaves Target as typed, since only a change of mode puts a template
    // there, but it does move the focus.
    QTest::newRow("ticking the graphic box moves focus to Source")
        << QStringList{"Option3D1", "Target=x", "Check3D1"} << linkSource << linkTarget << true
        << true << "x" << helpH1() << "Source";
    QTest::newRow("clearing it does too")
        << QStringList{"Option3D1", "Check3D1", "Target=x", "Check3D1"} << linkSource << linkTarget
        << true << true << "x" << helpH1() << "Source";
}

void DialogsTest::anchorModes()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, sourceHeading);
    QFETCH(QString, targetHeading);
    QFETCH(bool, sourceOn);
    QFETCH(bool, targetOn);
    QFETCH(QString, target);
    QFETCH(QString, help);
    QFETCH(QString, focus);
    auto dialog = open(Window::Anchor);
    apply(dialog.get(), steps);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(textOf(control(dialog.get(), QStringLiteral("Panel3D2"))), sourceHeading);
    QCOMPARE(textOf(control(dialog.get(), QStringLiteral("Panel3D1"))), targetHeading);
    QCOMPARE(control(dialog.get(), QStringLiteral("Source"))->isEnabled(), sourceOn);
    // The graphic check box goes with the Source box, as it says how the text of Source is
    // written.
    QCOMPARE(control(dialog.get(), QStringLiteral("Check3D1"))->isEnabled(), sourceOn);
    QCOMPARE(control(dialog.get(), QStringLiteral("Target"))->isEnabled(), targetOn);
    QCOMPARE(box(dialog.get(), "Target")->text(), target);
    QCOMPARE(textOf(control(dialog.get(), QStringLiteral("Label1"))), help);
    QCOMPARE(focusName(), focus);
    if (steps.contains(QStringLiteral("Source=kept")))
        QCOMPARE(box(dialog.get(), "Source")->text(), QStringLiteral("kept"));
    // Once a mode is chosen, one of the two options stays selected.
    const bool link = button(dialog.get(), "Option3D1")->isChecked();
    const bool named = button(dialog.get(), "Option3D2")->isChecked();
    // All rows with steps choose a mode, so an empty list is the one case where neither option may
    // be selected.
    QCOMPARE(link || named, !steps.isEmpty());
    QVERIFY(!(link && named));
}

void DialogsTest::addressFragments_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("fragment");
    const Window w = Window::Address;
    QTest::newRow("nothing selected: the default words")
        << w << QByteArray() << QStringList()
        << QByteArray("<ADDRESS>You can email me at</ADDRESS>");
    QTest::newRow("selected address wrapped") << w << QByteArray("me@example.org") << QStringList()
                                              << QByteArray("<ADDRESS>me@example.org</ADDRESS>");
    QTest::newRow("completed by the user")
        << w << QByteArray() << QStringList{"AddressText=You can email me at me@example.org"}
        << QByteArray("<ADDRESS>You can email me at me@example.org</ADDRESS>");
    QTest::newRow("spaces only") << w << QByteArray("x") << QStringList{"AddressText=   "}
                                 << QByteArray("<ADDRESS>   </ADDRESS>");
    // The line break goes into the fragment as the two bytes it was, as for a link text over
    // several lines.
    QTest::newRow("selection over two lines")
        << w << QByteArray("A. Writer\r\nme@example.org") << QStringList()
        << QByteArray("<ADDRESS>A. Writer\r\nme@example.org</ADDRESS>");
}

// The window has one box and so one check. The default words are put there only on opening; a box
// the user empties stays empty and is refused.
void DialogsTest::addressChecks_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("box cleared") << Window::Address << QByteArray() << QStringList{"AddressText="}
                                 << msgAddress << "Command1";
    QTest::newRow("selection cleared") << Window::Address << QByteArray("me@example.org")
                                       << QStringList{"AddressText="} << msgAddress << "Command1";
}

void DialogsTest::linkWrittenThroughMainWindow()
{
    // The main window brings its own buffer, so m_doc plays no part here; the fake platform is
    // shared and collects any message.
    MainWindow main(*m_platform);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QVERIFY(fixtures::setBytes(*main.buffer(), "see the index here"));
    // Selects "index", which starts at byte 8 behind "see the " and is 5 bytes long.
    main.buffer()->selectRange(8, 5);
    // The first function makes the click that opens the dialog; the second is handed the modal
    // window and closes it with OK. A failed check inside them leaves only that function, so the
    // outcome is tested again afterwards.
    const bool opened = testutil::withModal(
        [&] {
            QTest::mouseClick(main.findChild<QAbstractButton *>(QStringLiteral("Command3D16")),
                              Qt::LeftButton);
        },
        [&](QWidget *modal) {
            // The test platform may hand activation back to the main window late.
            modal->activateWindow();
            QTRY_VERIFY(modal->isActiveWindow());
            QCOMPARE(box(modal, "Ltext1")->text(), QStringLiteral("index"));
            typeInto(box(modal, "httpsite"), QStringLiteral("index.htm"));
            click(button(modal, "LtextOK"));
        });
    QVERIFY(opened);
    const QByteArray fragment = "<A HREF=\"index.htm\">index</A>";
    QCOMPARE(main.buffer()->wholeText(), "see the " + fragment + " here");
    // The fragment has 29 bytes, so the caret ends at 8 + 29 = 37, before " here".
    QCOMPARE(main.buffer()->selectionStart(), qint64(8 + fragment.size()));
    QCOMPARE(main.buffer()->selectionLength(), qint64(0));
    QVERIFY(m_platform->messages.isEmpty());
}

// Creates the QApplication that widgets need and runs the slots of the class. The include after it
// brings in the meta-object code, which is needed here because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
