// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the dialogs and list builders: every text box named
// after its heading, the labels that label a box linked to it, whole option captions,
// name changes when a mode changes the headings, and no decoration; and what the status
// lines of Find, Replace and Go to Line tell as each outcome comes.
#include "accessibilityon.h"
#include "buffer/documentbuffer.h"
#include "commands/findwindow.h"
#include "commands/gotolinedialog.h"
#include "dialogs/addressdialog.h"
#include "dialogs/anchordialog.h"
#include "dialogs/graphicdialog.h"
#include "dialogs/hyperlinkdialog.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/mainwindow.h"
#include "widgets/widgets3d.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Filled by record() as "objectName=name" strings. It sits at file scope because
// installUpdateHandler() takes a plain function, which can't reach members of the test object. It
// therefore outlives each test, and init() empties it. The second list is not emptied there, so a
// test that reads it clears it first.
QStringList nameChanges;
// The objects told to show, with their names then: a reader speaks a notification as it shows.
QStringList shown;

// The update handler Qt calls for each accessibility event while it is installed. The name is read
// through the interface at the moment of the event, so an entry holds what a reader would have
// been told then, not what the object is called later.
void record(QAccessibleEvent *event)
{
    // An event may carry no QObject, and without one there is no object name to file it under, so
    // such events are passed over.
    if (event->type() == QAccessible::NameChanged && event->object())
        nameChanges << event->object()->objectName() + QLatin1Char('=') +
                           event->accessibleInterface()->text(QAccessible::Name);
    if (event->type() == QAccessible::ObjectShow && event->object())
        shown << event->object()->objectName() + QLatin1Char('=') +
                     event->accessibleInterface()->text(QAccessible::Name);
}

// Asks for the interface of every event's object, as the bus bridge does.
void asABridge(QAccessibleEvent *event)
{
    // The call is made for its side effect: Qt creates and caches the interface when it is first
    // asked for. Event types that record() ignores do this too, so a box's interface can exist
    // before its name or its label is set, and the tests then check that it still answers with the
    // later values.
    if (event->object())
        event->accessibleInterface();
    record(event);
}

// Gives null when the window has no descendant widget of that name. The window itself is not found
// this way, since findChild() looks only below it. The interface belongs to Qt's cache and must
// not be deleted by the caller.
QAccessibleInterface *accessible(QWidget *window, const QString &name)
{
    auto *control = window->findChild<QWidget *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

} // namespace

// Each private slot is a test, and one with a partner ending in _data runs once for each row the
// partner adds. Tests of the dialogs get their window from make(), look up controls by object name
// through accessible(), and question the interface. Tests about announcements first switch
// accessibility on and install record() or asABridge(), then read the two lists above. init() and
// cleanup() stand around every row, so no row sees another's document, platform or handler.
class DialogsAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyBoxIsNamedAfterItsHeading_data();
    void everyBoxIsNamedAfterItsHeading();
    void anchorSourceIsLabelledWhileItsHeadingShows();
    void aHeadedBoxReadsAndEditsLikeAnyLineEdit();
    void anchorOptionsAreNamedByTheirWholeCaption();
    void modeChangesAreAnnounced();
    void drawnLinesArePassedBy();
    void aMultiLineEntryIsOneFocusedObject();
    void everyOneLineBoxReadsItsWholeText_data();
    void everyOneLineBoxReadsItsWholeText();
    void helpTextIsReadWithTheFocusedBox_data();
    void helpTextIsReadWithTheFocusedBox();
    void optionsAreReadInTheirFrame_data();
    void optionsAreReadInTheirFrame();
    void findTellsEachOutcomeAndMatch_data();
    void findTellsEachOutcomeAndMatch();
    void goToLineTellsItsRangeEachTry();

private:
    // The dialog made here is given the raw document pointer and a reference to the platform, so
    // it must be gone before cleanup() resets them. Keeping the result in a local of the test
    // ensures that.
    std::unique_ptr<QWidget> make(const QString &window);
    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<DocumentBuffer> m_doc;
};

// Runs before every data row, not just once per test function, so each row starts with an empty
// list of name changes and its own platform and document.
void DialogsAccessibleTest::init()
{
    m_platform = std::make_unique<FakePlatform>();
    m_doc = std::make_unique<DocumentBuffer>(nullptr);
    nameChanges.clear();
}

// Runs after a failed check as well. QVERIFY and QCOMPARE return from the test at once, so undoing
// the handler and the active state at the end of a test would be skipped on failure and would leak
// into the next one.
void DialogsAccessibleTest::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    testutil::setAccessibilityActive(false);
    // The document goes before the platform, the reverse of the order in init().
    m_doc.reset();
    m_platform.reset();
}

// The names are those used in the data tables. Any name not compared here builds the descriptive
// list dialog, which is how the rows that say "Descriptive" get theirs, so a new window needs its
// own branch before the last else.
std::unique_ptr<QWidget> DialogsAccessibleTest::make(const QString &window)
{
    std::unique_ptr<QWidget> w;
    if (window == QLatin1String("LINKTEXT"))
        w = std::make_unique<HyperlinkDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("LinkGraph"))
        w = std::make_unique<GraphicDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Anchor1"))
        w = std::make_unique<AnchorDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("AddressForm"))
        w = std::make_unique<AddressDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Numbered"))
        w = std::make_unique<NumberedListDialog>(m_doc.get(), *m_platform, nullptr);
    else if (window == QLatin1String("Bulleted"))
        w = std::make_unique<BulletedListDialog>(m_doc.get(), *m_platform, nullptr);
    else
        w = std::make_unique<DescriptiveListDialog>(m_doc.get(), *m_platform, nullptr);
    // Shown before it is returned, because whether a heading is visible decides whether its box
    // reports a label. The show also sends events, which is why a test that counts announcements
    // clears the list after calling make().
    w->show();
    return w;
}

void DialogsAccessibleTest::everyBoxIsNamedAfterItsHeading_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    // The label a reader finds through the box's labelled-by relation: the caption inside
    // the heading panel, or the label beside the box; empty where the heading shows nothing.
    QTest::addColumn<QString>("labelledBy");
    // A reader already listening while the window is made: Qt then makes the boxes'
    // interfaces as they are set up, before they are named.
    QTest::addColumn<bool>("listening");

    // Plain character pointers keep the table compact; fromUtf8() turns them into the QString
    // columns the test fetches.
    struct Row {
        const char *tag, *window, *box, *name, *labelledBy;
    };
    const Row rows[] = {
        {"hyperlink text", "LINKTEXT", "Ltext1",
         "Enter text to be hyperlinked below:", "Panel3D1Caption"},
        {"hyperlink target", "LINKTEXT", "httpsite",
         "Enter URL, Anchor, Sound file or External Image to link to:", "Panel3D2Caption"},
        {"graphic file", "LinkGraph", "GraphText",
         "Enter path/filename of Inline Image:", "Panel3D1Caption"},
        {"graphic alternative text", "LinkGraph", "Alt",
         "Enter ALTernative text to replace image in text browsers:", "Panel3D4Caption"},
        {"graphic external image", "LinkGraph", "XimageLink",
         "Enter path/filename of External Image to link to:", "Panel3D3Caption"},
        {"graphic link", "LinkGraph", "GraphLink", "Enter URL to link to:", "Panel3D2Caption"},
        {"anchor source, heading not yet shown", "Anchor1", "Source",
         "Enter Hyperlink text or graphic", ""},
        {"anchor target", "Anchor1", "Target", "Enter Destination Anchor text:", "Panel3D1Caption"},
        {"address", "AddressForm", "AddressText",
         "Enter Email Address information here:", "Panel3D1Caption"},
        {"descriptive topic", "Descriptive", "Text1", "Descriptive List Topic:", "Label1"},
        {"descriptive text", "Descriptive", "Text2", "List Text to follow List Topic:", "Label2"},
    };
    // The eleven rows are added twice, giving 22 runs. The suffix on the tag keeps the two runs of
    // a row apart in the results and lets either be picked by name.
    for (bool listening : {false, true}) {
        for (const Row &row : rows)
            QTest::addRow("%s%s", row.tag, listening ? ", a reader listening" : "")
                << QString::fromUtf8(row.window) << QString::fromUtf8(row.box)
                << QString::fromUtf8(row.name) << QString::fromUtf8(row.labelledBy) << listening;
    }
}

void DialogsAccessibleTest::everyBoxIsNamedAfterItsHeading()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(QString, labelledBy);
    QFETCH(bool, listening);
    // This has to come before make(): the handler must already be there while the dialog's
    // constructor sets up its boxes, or the interfaces would first be made by the lookup below,
    // when every name is in place.
    if (listening) {
        QVERIFY(testutil::setAccessibilityActive(true));
        QAccessible::installUpdateHandler(asABridge);
    }
    auto w = make(window);
    QAccessibleInterface *iface = accessible(w.get(), box);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // Qt also lists the frame around the box; the box's own label comes first.
    const auto labels = iface->relations(QAccessible::Label);
    // The anchor source row ends here. Its heading is hidden on opening, so the box has its name
    // but no label to point to, and first() below may not be called on an empty list.
    if (labelledBy.isEmpty()) {
        QVERIFY(labels.isEmpty());
        return;
    }
    QVERIFY(!labels.isEmpty());
    // Each relation is a pair of interface and relation kind, so the inner first is the label's
    // interface. Object and text are both checked, since another label could carry the same words.
    QCOMPARE(labels.first().first->object()->objectName(), labelledBy);
    QCOMPARE(labels.first().first->text(QAccessible::Name), name);
}

// The heading over the source box appears with Option3D1 and goes again with Option3D2. The
// relation must follow it both ways, while the name stays. One interface pointer is used
// throughout, so the answers have to be worked out at each question and not fixed when the
// interface was made.
void DialogsAccessibleTest::anchorSourceIsLabelledWhileItsHeadingShows()
{
    auto w = make(QStringLiteral("Anchor1"));
    QAccessibleInterface *source = accessible(w.get(), QStringLiteral("Source"));
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D1")), Qt::LeftButton);
    auto labels = source->relations(QAccessible::Label);
    // Exactly one label is expected here, with no surrounding frame listed beside it.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object()->objectName(), QStringLiteral("Panel3D2Caption"));
    QCOMPARE(labels.first().first->text(QAccessible::Name),
             QStringLiteral("Enter Hyperlink text or graphic"));
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D2")), Qt::LeftButton);
    QVERIFY(source->relations(QAccessible::Label).isEmpty());
    QCOMPARE(source->text(QAccessible::Name), QStringLiteral("Enter Hyperlink text or graphic"));
}

// The sample text has nine characters: the first word at 0 to 3, a space at 4 and "dich" at 5 to
// 8. The offsets below rest on that. End offsets are exclusive, so the second word is 5 to 9.
void DialogsAccessibleTest::aHeadedBoxReadsAndEditsLikeAnyLineEdit()
{
    auto w = make(QStringLiteral("LINKTEXT"));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("Ltext1"));
    box->setText(QStringLiteral("gr\u00fc\u00df dich"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("gr\u00fc\u00df dich"));
    QCOMPARE(text->characterCount(), 9);
    // An end of -1 stands for the end of the text. In the next check the end 20 lies past the text
    // and is cut to 9, leaving "dich".
    QCOMPARE(text->text(0, -1), QStringLiteral("gr\u00fc\u00df dich"));
    QCOMPARE(text->text(5, 20), QStringLiteral("dich"));
    // A negative start, a start at the end of the text and an end before the start each give an
    // empty string.
    for (auto [start, end] : {std::pair{-1, 3}, std::pair{9, 10}, std::pair{4, 2}})
        QCOMPARE(text->text(start, end), QString());
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(6, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("dich"));
    QCOMPARE(std::pair(start, end), std::pair(5, 9));

    // Every unit at either end of the text and beyond is answered, in an empty box too.
    for (const QString &content : {QString(), box->text()}) {
        // The list of contents was built before the first round, so emptying the box does not lose
        // the text. The second round puts it back, and the checks after the loop depend on that.
        box->setText(content);
        const int count = int(content.size());
        // For the nine characters, -1, 0 and 9 must be answered, and 10, -2 and the two extremes
        // refused. The extremes would show up any arithmetic on the offset done before its range
        // is checked.
        for (int offset : {-1, 0, count, count + 1, -2, INT_MAX, INT_MIN}) {
            for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                  QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
                // The offset equal to the length counts as inside, because the caret can stand
                // there, and so does -1. In the empty box that leaves -1 and 0.
                const bool inside = offset >= -1 && offset <= count;
                using Query = QString (QAccessibleTextInterface::*)(
                    int, QAccessible::TextBoundaryType, int *, int *) const;
                // Pointers to members let the three queries share one pair of checks.
                for (Query query : {&QAccessibleTextInterface::textAtOffset,
                                    &QAccessibleTextInterface::textBeforeOffset,
                                    &QAccessibleTextInterface::textAfterOffset}) {
                    const QString unit = (text->*query)(offset, boundary, &start, &end);
                    // The returned string must be exactly the slice that start and end describe,
                    // which also covers an empty unit, where both are equal. For a refused offset
                    // the string is empty and both are -1.
                    QCOMPARE(unit, inside ? content.mid(start, end - start) : QString());
                    QVERIFY(inside ? start >= 0 && start <= end && end <= count
                                   : start == -1 && end == -1);
                }
            }
        }
    }
    // The space is a word unit of its own here, so what comes before "dich" is the single
    // character from 4 to 5, not the first word.
    QCOMPARE(text->textBeforeOffset(5, QAccessible::WordBoundary, &start, &end),
             QStringLiteral(" "));
    QCOMPARE(std::pair(start, end), std::pair(4, 5));
    QCOMPARE(text->textAtOffset(-1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("gr\u00fc\u00df dich"));

    // The first argument is the index of the selection. A line edit has at most one, so 0 is the
    // index used here, and the count goes from 1 back to 0 once it is removed.
    text->setSelection(0, 0, 4);
    QCOMPARE(box->selectedText(), QStringLiteral("gr\u00fc\u00df"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 4));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    // A position past the end is cut to the length, 9, in the box as well as in the interface.
    text->setCursorPosition(99);
    QCOMPARE(box->cursorPosition(), 9);
    QCOMPARE(text->cursorPosition(), 9);

    // Where a reader is told a character stands is where the box puts the caret for a
    // click there.
    for (int offset : {0, 3, 8}) {
        // Both calls use screen coordinates, which is why the test waits for the window to be
        // exposed first.
        const QRect r = text->characterRect(offset);
        QVERIFY(r.width() > 0);
        // One pixel inside the left edge is nearest the gap before the character, so the caret
        // lands at its own offset. A point in the right half would belong to the next one.
        QCOMPARE(text->offsetAtPoint(QPoint(r.left() + 1, r.center().y())), offset);
    }
    // Offset 9 is a caret position but holds no character, so there is no rectangle to give.
    QCOMPARE(text->characterRect(9), QRect());

    QAccessibleEditableTextInterface *editable = iface->editableTextInterface();
    QVERIFY(editable);
    // The replacement is one longer than the four characters it takes out. A single undo() must
    // bring back the old text, so the removal and the insertion have to count as one step.
    editable->replaceText(0, 4, QStringLiteral("hallo"));
    QCOMPARE(box->text(), QStringLiteral("hallo dich"));
    // Edited like typing: Ctrl+Z takes it back.
    box->undo();
    QCOMPARE(box->text(), QStringLiteral("gr\u00fc\u00df dich"));
    box->setReadOnly(true);
    // A read-only box refuses edits that come through the interface, just as it refuses typing,
    // and its state has to say so.
    editable->deleteText(0, 4);
    QCOMPARE(box->text(), QStringLiteral("gr\u00fc\u00df dich"));
    QVERIFY(iface->state().readOnly);
    QVERIFY(!iface->state().editable);
}

void DialogsAccessibleTest::anchorOptionsAreNamedByTheirWholeCaption()
{
    auto w = make(QStringLiteral("Anchor1"));
    QCOMPARE(accessible(w.get(), QStringLiteral("Option3D1"))->text(QAccessible::Name),
             QStringLiteral("Enter Source Anchor Name in the Source Document A"));
    QCOMPARE(accessible(w.get(), QStringLiteral("Option3D2"))->text(QAccessible::Name),
             QStringLiteral("Enter Destination Anchor Name in the Destination Document B"));
}

void DialogsAccessibleTest::modeChangesAreAnnounced()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(record);
    auto w = make(QStringLiteral("Anchor1"));
    // Making and showing the dialog already caused name changes. Without this the checks below
    // could pass on what was told at opening.
    nameChanges.clear();
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D1")), Qt::LeftButton);
    // The headings, the boxes they name and the help text all say what they now hold.
    const QString help =
        w->findChild<QWidget *>(QStringLiteral("Label1"))->property("text").toString();
    for (const QString &change :
         {QStringLiteral("Target=Enter Document name and Destination Anchor Name:"),
          QStringLiteral("Label1=") + help}) {
        QVERIFY2(nameChanges.contains(change), qPrintable(nameChanges.join(QLatin1Char('\n'))));
    }
    // Only the words are checked here, not which object told them.
    QVERIFY(nameChanges.filter(QStringLiteral("Enter Hyperlink text or graphic")).size() >= 1);
    nameChanges.clear();
    QTest::mouseClick(w->findChild<QRadioButton *>(QStringLiteral("Option3D2")), Qt::LeftButton);
    QVERIFY2(nameChanges.contains(QStringLiteral("Target=Enter Destination Anchor text:")),
             qPrintable(nameChanges.join(QLatin1Char('\n'))));
    // Exactly one: the help text may not be told twice for one change of mode.
    QVERIFY(nameChanges.filter(QStringLiteral("Label1=")).size() == 1);
}

// All three answers matter: the role says it is a divider, the invisible state lets a reader skip
// it, and without focusable it is no stop for the keyboard.
void DialogsAccessibleTest::drawnLinesArePassedBy()
{
    auto w = make(QStringLiteral("LinkGraph"));
    const auto lines = w->findChildren<DrawnLine *>();
    QCOMPARE(lines.size(), 4);
    for (DrawnLine *line : lines) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(line);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Separator);
        QVERIFY(iface->state().invisible);
        QVERIFY(!iface->state().focusable);
    }
}

void DialogsAccessibleTest::aMultiLineEntryIsOneFocusedObject()
{
    auto w = make(QStringLiteral("Numbered"));
    // A widget has the focus only while its window is active, so hasFocus() below would fail if
    // this wait were left out.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto *entry = w->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QVERIFY(entry);
    entry->setFocus();
    QVERIFY(entry->hasFocus());
    QVERIFY(QAccessible::queryAccessibleInterface(entry)->state().focused);
    // The viewport forwards its focus to the entry; a reader sees one focused object.
    QAccessibleInterface *viewport = QAccessible::queryAccessibleInterface(entry->viewport());
    QVERIFY(!viewport->state().focused);
    QVERIFY(!viewport->state().focusable);
}

// The one-line boxes outside the dialogs with headings.
enum class Box { GoToLine, BesideItsLabel, FileDialog };

// Each content is a single word on a single line, so that word and line units both cover the whole
// text in the test.
void DialogsAccessibleTest::everyOneLineBoxReadsItsWholeText_data()
{
    QTest::addColumn<Box>("kind");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("name");
    QTest::newRow("Go to Line's number") << Box::GoToLine << "1"
                                         << "Line number:";
    QTest::newRow("a box beside its label") << Box::BesideItsLabel << "cat"
                                            << "Find what:";
    QTest::newRow("the file dialog's file name") << Box::FileDialog << "cat"
                                                 << "File name:";
}

// Whatever window a box stands in, a reader at its end reads the whole text, not all but
// its last character, and knows it by its label.
void DialogsAccessibleTest::everyOneLineBoxReadsItsWholeText()
{
    QFETCH(Box, kind);
    QFETCH(QString, content);
    QFETCH(QString, name);
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(asABridge);
    // The main window is made first, as the program does.
    MainWindow form(*m_platform);
    // Declared after the main window, so it is destroyed first, while the form given to Go to Line
    // still exists.
    std::unique_ptr<QWidget> window;
    QLineEdit *box = nullptr;
    switch (kind) {
    case Box::GoToLine:
        window = std::make_unique<GoToLineDialog>(m_doc.get(), &form);
        box = window->findChild<QLineEdit *>(QStringLiteral("GoToLineNumber"));
        break;
    case Box::BesideItsLabel: {
        window = std::make_unique<QWidget>();
        // The ampersand marks the shortcut letter and is not part of the name, so the box must be
        // read as "Find what:". The name reaches the box through setBuddy().
        auto *label = new QLabel(QStringLiteral("Fi&nd what:"), window.get());
        box = new QLineEdit(content, window.get());
        label->setBuddy(box);
        break;
    }
    case Box::FileDialog: {
        auto dialog = std::make_unique<QFileDialog>();
        // Without this option the platform's own dialog may be used, and the line edit looked up
        // next, by the object name Qt gives it, would not be the one on screen.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        window = std::move(dialog);
        break;
    }
    }
    QVERIFY(box);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    box->setFocus();
    // setText() leaves the cursor at the end, which is the position the checks below start from.
    box->setText(content);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Value), content);
    const auto labels = iface->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QCOMPARE(labels.first().first->text(QAccessible::Name), name);
    QAccessibleTextInterface *text = iface->textInterface();
    const int count = int(content.size());
    QCOMPARE(text->cursorPosition(), count);
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, -1), content);
    // Neither -2 nor an equal pair of them is an expected result, so a query that leaves start and
    // end alone is noticed.
    int start = -2, end = -2;
    for (auto boundary : {QAccessible::WordBoundary, QAccessible::LineBoundary}) {
        for (int offset : {0, count, -1}) {
            // With "cat" the offsets 0, 3 and -1 must all give "cat" with start 0 and end 3.
            // Offset 3 is past the last letter but still belongs to that word and line.
            QCOMPARE(text->textAtOffset(offset, boundary, &start, &end), content);
            QCOMPARE(std::pair(start, end), std::pair(0, count));
        }
    }
    QCOMPARE(text->textBeforeOffset(count, QAccessible::CharBoundary, &start, &end),
             content.right(1));
    QCOMPARE(text->selectionCount(), 0);
    // A word move that stops at a line end in the box passed the word before it.
    box->setText(content + QStringLiteral("\r\ndog"));
    QCOMPARE(text->textAtOffset(count, QAccessible::WordBoundary, &start, &end), content);
}

// An empty option means no button is clicked, so the row describes the dialog as it opens. The
// window's own name may stand among the described objects.
void DialogsAccessibleTest::helpTextIsReadWithTheFocusedBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("described");
    QTest::addColumn<QString>("help");
    // The help laid out with runs of spaces is read with one space for each run.
    QTest::newRow("anchor on opening") << "Anchor1"
                                       << "" << QStringList{"Anchor1", "Target", "Source"}
                                       << AnchorDialog::openingHelp().simplified();
    QTest::newRow("anchor in link mode")
        << "Anchor1"
        << "Option3D1" << QStringList{"Anchor1", "Target", "Source"}
        << AnchorDialog::linkHelp().simplified();
    QTest::newRow("anchor in named-anchor mode")
        << "Anchor1"
        << "Option3D2" << QStringList{"Anchor1", "Target"} << AnchorDialog::namedAnchorHelp();
    QTest::newRow("numbered list") << "Numbered"
                                   << "" << QStringList{"Text1"} << ItemList::helpText();
    QTest::newRow("bulleted list") << "Bulleted"
                                   << "" << QStringList{"Text1"} << ItemList::helpText();
    QTest::newRow("descriptive list")
        << "Descriptive"
        << "" << QStringList{"Text1", "Text2"} << DescriptiveListDialog::helpText();
}

// The help label inside its frame is skipped by a reader; its text is read as the
// description of the window or of the box that has the focus.
void DialogsAccessibleTest::helpTextIsReadWithTheFocusedBox()
{
    QFETCH(QString, window);
    QFETCH(QString, option);
    QFETCH(QStringList, described);
    QFETCH(QString, help);
    auto w = make(window);
    if (!option.isEmpty())
        QTest::mouseClick(w->findChild<QRadioButton *>(option), Qt::LeftButton);
    for (const QString &name : described) {
        // findChild() never returns the widget it is called on, so the window's own name has to be
        // caught separately.
        QWidget *control = name == w->objectName() ? w.get() : w->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                 help);
    }
}

// Options and names are matched by position, and the order is also the order in which the frame
// must list them as its children.
void DialogsAccessibleTest::optionsAreReadInTheirFrame_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("graphic align") << "LinkGraph"
                                   << "AlignFrame"
                                   << "Align" << QStringList{"Option3D1", "Option3D2", "Option3D3"}
                                   << QStringList{"Top", "Middle", "Bottom (Default)"};
    QTest::newRow("anchor mode") << "Anchor1"
                                 << "Frame3D1"
                                 << "Choose:" << QStringList{"Option3D1", "Option3D2"}
                                 << QStringList{"Enter Source Anchor Name in the Source Document A",
                                                "Enter Destination Anchor Name in the Destination "
                                                "Document B"};
}

// The options lie over their frame but belong to the window; a reader finds them in the
// frame, which labels each, so the group is named as the focus comes to it. Each option
// keeps its own name, is found once in the tree, and is chosen by its action.
void DialogsAccessibleTest::optionsAreReadInTheirFrame()
{
    QFETCH(QString, window);
    QFETCH(QString, frame);
    QFETCH(QString, group);
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(asABridge);
    auto w = make(window);
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(w.get());
    QAccessibleInterface *held = accessible(w.get(), frame);
    QCOMPARE(held->role(), QAccessible::Grouping);
    QCOMPARE(held->text(QAccessible::Name), group);
    // Parent, child and index have to agree with each other, since a reader may walk the tree in
    // either direction and would otherwise lose its place.
    QCOMPARE(held->parent(), dialog);
    QVERIFY(dialog->indexOfChild(held) >= 0);
    QCOMPARE(dialog->child(dialog->indexOfChild(held)), held);

    // Collected so that the loop below can show that no option is also listed directly under the
    // dialog, where a reader would meet it a second time.
    QList<QObject *> dialogChildren;
    for (int i = 0; i < dialog->childCount(); ++i) {
        QCOMPARE(dialog->indexOfChild(dialog->child(i)), i);
        dialogChildren << dialog->child(i)->object();
    }
    QVERIFY(held->childCount() >= options.size());
    for (int i = 0; i < options.size(); ++i) {
        QAccessibleInterface *option = accessible(w.get(), options.at(i));
        QCOMPARE(option->role(), QAccessible::RadioButton);
        QCOMPARE(option->text(QAccessible::Name), names.at(i));
        QCOMPARE(option->parent(), held);
        // The options take the first places among the frame's children, so option i is child i.
        // Anything else the frame holds is numbered after them.
        QCOMPARE(held->child(i), option);
        QCOMPARE(held->indexOfChild(option), i);
        QVERIFY(!dialogChildren.contains(option->object()));
        const auto labels = option->relations(QAccessible::Label);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first().first, held);
        // The relation is checked from the other end too: the frame has to list each option as
        // something it labels.
        QVERIFY(held->relations(QAccessible::Labelled).contains({option, QAccessible::Labelled}));
        QVERIFY(option->state().checkable);
    }
    // The frame's own controls follow the options, each found where it says it is.
    for (int i = options.size(); i < held->childCount(); ++i)
        QCOMPARE(held->indexOfChild(held->child(i)), i);

    QAccessibleInterface *last = accessible(w.get(), options.last());
    QAccessibleActionInterface *action = last->actionInterface();
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // Chosen through the interface alone, with no mouse or key. The options exclude each other, so
    // the last becomes checked and the first must not be.
    action->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(w->findChild<QRadioButton *>(options.last())->isChecked());
    QVERIFY(last->state().checked);
    QVERIFY(!accessible(w.get(), options.first())->state().checked);
}

// Expands to main(), which makes the application object and runs the slots. The functions defined
// below it are already declared in the class, so they run like the others.
QTEST_MAIN(DialogsAccessibleTest)
void DialogsAccessibleTest::findTellsEachOutcomeAndMatch_data()
{
    // The length of the last column is also the number of presses: the test clicks once for each
    // message it expects.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("replaceAll");
    QTest::addColumn<QStringList>("told");
    // Ends in a space because the match is told straight after it.
    const QString wrapped = QStringLiteral("Passed the end; went on from the start. ");
    QTest::newRow("each match, then the wrap with its match")
        << QByteArray("<p>\r\n<b>x</b>\r\n<b>y</b>") << "<b>" << false
        << QStringList{"line 2: <b>", "line 3: <b>", wrapped + "line 2: <b>"};
    QTest::newRow("the same match again and again")
        << QByteArray("<p>\n<hr>") << "<hr>" << false
        << QStringList{"line 2: <hr>", wrapped + "line 2: <hr>", wrapped + "line 2: <hr>"};
    QTest::newRow("not found, each time")
        << QByteArray("alpha") << "gamma" << false
        << QStringList{"Cannot find \"gamma\".", "Cannot find \"gamma\"."};
    QTest::newRow("replaced, each time")
        << QByteArray("a a") << "a" << true
        << QStringList{"Replaced 2 matches.", "Replaced 2 matches."};
}

// The status line is a notification shown anew at each press, which a reader speaks, even
// when it says what it said before; a match is told by its line and its text, and what
// shows stays as it was. Empty, as the window opens, it offers a reader nothing to show.
void DialogsAccessibleTest::findTellsEachOutcomeAndMatch()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    QFETCH(bool, replaceAll);
    QFETCH(QStringList, told);
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(asABridge);
    MainWindow form(*m_platform);
    QWidget host;
    // Owned by the host widget, which deletes it, so it needs no smart pointer.
    auto *buffer = new DocumentBuffer(&host);
    host.show();
    QVERIFY(fixtures::setBytes(*buffer, document));
    // The search goes on from the selection, so starting at 0 makes the first press find the first
    // match in the document.
    buffer->setSelectionStart(0);
    FindWindow *window = FindWindow::showFor(&host, buffer, FindWindow::Mode::Replace);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->findChild<QLineEdit *>(QStringLiteral("FindText"))->setText(text);
    // The replacement equals the search text, so Replace All leaves the document as it was and the
    // second press finds the same 2 matches to replace again.
    window->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->setText(text);
    auto *status = window->findChild<QLabel *>(QStringLiteral("FindStatus"));
    QAccessibleInterface *statusLine = QAccessible::queryAccessibleInterface(status);
    QCOMPARE(statusLine->role(), QAccessible::Notification);
    QVERIFY(statusLine->state().invisible);
    // The window is opened in Replace mode for every row, so both buttons are there to choose
    // from.
    auto *press = window->findChild<QPushButton *>(replaceAll ? QStringLiteral("ReplaceAll")
                                                              : QStringLiteral("FindNext"));
    QStringList heard;
    for (qsizetype i = 0; i < told.size(); ++i) {
        nameChanges.clear();
        shown.clear();
        QTest::mouseClick(press, Qt::LeftButton);
        // The whole list is compared, so one press must cause exactly one show event, already
        // carrying the full message as the name.
        QCOMPARE(shown, QStringList{QStringLiteral("FindStatus=") + told[i]});
        QVERIFY(!statusLine->state().invisible);
        const QStringList fromStatus =
            nameChanges.filter(QRegularExpression(QStringLiteral("^FindStatus=")));
        // Told once, last (after "Replacing..." when Replace All begins).
        QVERIFY2(!fromStatus.isEmpty(), qPrintable(nameChanges.join(QLatin1Char('\n'))));
        heard << fromStatus.last().mid(int(qstrlen("FindStatus=")));
        // Intermediate names may come before it, but the final message itself must be told once
        // only.
        QCOMPARE(fromStatus.count(fromStatus.last()), 1);
        // What shows is the outcome's message alone.
        const QString shown = told[i].startsWith(QStringLiteral("line ")) ? QString()
                              : told[i].contains(QStringLiteral(" line "))
                                  ? told[i].left(told[i].indexOf(QStringLiteral(" line ")))
                                  : told[i];
        QCOMPARE(status->text(), shown);
    }
    QCOMPARE(heard, told);
}

// A number out of range is told at every try, not only at the first.
void DialogsAccessibleTest::goToLineTellsItsRangeEachTry()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(asABridge);
    MainWindow form(*m_platform);
    // Two line feeds make three lines, which is where the range 1 to 3 in the message comes from.
    QVERIFY(fixtures::setBytes(*m_doc, "a\nb\nc"));
    GoToLineDialog dialog(m_doc.get(), &form);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("GoToLineMessage"));
    QCOMPARE(QAccessible::queryAccessibleInterface(message)->role(), QAccessible::Notification);
    // The second "9" leaves the box holding what it held already, so the message has to be told
    // again by the try itself. The "x" is no number at all and gets the same message.
    for (const char *typed : {"9", "9", "x"}) {
        // Emptied at each try, so a message told only the first time would leave the second try
        // with an empty list and fail.
        nameChanges.clear();
        shown.clear();
        dialog.findChild<QLineEdit *>(QStringLiteral("GoToLineNumber"))
            ->setText(QLatin1String(typed));
        // Called directly in place of pressing a button. The same dialog serves all three tries.
        dialog.accept();
        QCOMPARE(nameChanges.filter(QRegularExpression(QStringLiteral("^GoToLineMessage="))),
                 QStringList{QStringLiteral("GoToLineMessage=Type a line number from 1 to 3.")});
        QCOMPARE(message->text(), QStringLiteral("Type a line number from 1 to 3."));
        QCOMPARE(shown,
                 QStringList{QStringLiteral("GoToLineMessage=Type a line number from 1 to 3.")});
    }
}

#include "tst_dialogs_accessible.moc"
