// SPDX-License-Identifier: GPL-3.0-or-later
// The three list windows, driven through their real controls: the fragment each button
// writes at the caret, the empty-entry messages and where the focus goes, which buttons
// close the window, the pre-fill from the selection, the tab order, and what the windows show.
#include "buffer/documentbuffer.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "lists/bulletedlistdialog.h"
#include "lists/descriptivelistdialog.h"
#include "lists/numberedlistdialog.h"
#include "main/mainwindow.h"
#include "testutil.h"
#include "widgets/twips.h"
#include "windowcheck.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// The three list windows.
enum class List { Numbered, Bulleted, Descriptive };

// The byte strings expected in the document are built from this. As a QByteArray it also lets
// plain literals be joined with "+", which two bare literals cannot do.
const QByteArray crlf = "\r\n";
// The caret stands at the end of the first line, after "line".
const QByteArray before = "line";
// Begins with the line end, so the caret at offset 4 stands before a CR LF that was already there.
// The loaded document is "line\r\nrest", 10 bytes.
const QByteArray after = "\r\nrest";

// Null while no window of the application is active, which is why Fixture::open waits for
// activation before a test asks for the focus or sends keys.
QWidget *focus()
{
    return QApplication::focusWidget();
}

// A document and one list window over it, shown and active.
class Fixture {
public:
    Fixture() : m_text(nullptr) {}

    // Replaces the document first and selects second, because start and length are positions in
    // the new bytes: "say hello world" with 4 and 5 selects "hello". Call it before open(), since
    // the tests expect the selection to be in the entry box as soon as the window is up.
    void load(const QByteArray &bytes, qint64 start, qint64 length = 0)
    {
        // A failed check in a helper returns from that helper alone. The failure is recorded, but
        // the calling test carries on with its next line.
        QVERIFY(fixtures::setBytes(m_text, bytes));
        m_text.selectRange(start, length);
    }

    // Can be called again on the same fixture: assigning m_window destroys the window opened
    // before. The document and the recorded messages stay, as they belong to the fixture.
    void open(List kind)
    {
        switch (kind) {
        case List::Numbered:
            m_window = std::make_unique<NumberedListDialog>(&m_text, m_platform, nullptr);
            break;
        case List::Bulleted:
            m_window = std::make_unique<BulletedListDialog>(&m_text, m_platform, nullptr);
            break;
        case List::Descriptive:
            m_window = std::make_unique<DescriptiveListDialog>(&m_text, m_platform, nullptr);
            break;
        }
        m_window->show();
        m_window->activateWindow();
        // Showing and activating take effect through the window system, so the fixture waits here.
        // Without it the focus checks and the simulated keys could run before the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    QWidget *window() const { return m_window.get(); }
    // A window that a button has closed is hidden but still owned by m_window, so it can be asked
    // after the click.
    bool isOpen() const { return m_window->isVisible(); }
    // Gives null, with a warning that names the control, when the window has no such child. Most
    // callers use the result unchecked, so the name must be right.
    QWidget *control(const QString &name) const
    {
        // The search goes down through nested children, so controls inside a frame are found as
        // well as those placed directly on the window.
        QWidget *w = m_window->findChild<QWidget *>(name);
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }

    // The text of an entry box, single-line or multi-line, as the user sees it.
    QString entry(const QString &name) const
    {
        QWidget *w = control(name);
        // toPlainText gives "\n" for each line break in the box, whatever bytes the text came
        // from. Which line ends reach the document has to be checked on the document itself.
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            return plain->toPlainText();
        // The name must be that of an entry box: what is not a multi-line box is taken to be a
        // QLineEdit.
        return qobject_cast<QLineEdit *>(w)->text();
    }

    // Types into a box as the user would; "\n" presses Enter.
    void type(const QString &name, const QString &text)
    {
        QWidget *box = control(name);
        // Focus given by Tab or a shortcut makes a QLineEdit select its text, and the typing would
        // then replace it. The mouse reason leaves cursor and text alone, so new characters are
        // added at the cursor.
        box->setFocus(Qt::MouseFocusReason);
        // "one\ntwo" splits into two parts with one Return pressed between them. An empty text
        // gives one empty part, so the call moves the focus and types nothing; tests with an empty
        // entry rely on that.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
    }

    void click(const QString &name)
    {
        // The cast yields null both for a missing control and for one that is not a push button,
        // and the check then reports the name.
        auto *button = qobject_cast<QPushButton *>(control(name));
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    DocumentBuffer &text() { return m_text; }
    FakePlatform &platform() { return m_platform; }

    // The document holds exactly the fragment at the caret, and the caret stands after it.
    void wrote(const QByteArray &fragment)
    {
        // Compares the whole document, so the fragment must be everything written since loading
        // and not just the result of the last click. With "<LI> a\r\n", 8 bytes, the caret is
        // expected at 4 + 8 = 12. An empty fragment means an unchanged document with the caret
        // still at 4.
        QCOMPARE(m_text.wholeText(), before + fragment + after);
        QCOMPARE(m_text.selectionStart(), qint64(before.size() + fragment.size()));
        QCOMPARE(m_text.selectionLength(), qint64(0));
    }

    // The one message box shown since the window opened, or none.
    void showed(const QString &message)
    {
        // An empty string stands for "no message expected".
        if (message.isEmpty()) {
            QCOMPARE(m_platform.messages.size(), 0);
            return;
        }
        // Messages add up over the life of the fixture, so a test that provokes two cannot use
        // this helper. The size check also guards first() below, since a failed QCOMPARE returns.
        QCOMPARE(m_platform.messages.size(), 1);
        const MessageRequest &m = m_platform.messages.first();
        QCOMPARE(m.text, message);
        QCOMPARE(m.title, QStringLiteral("Tapestrel"));
        QCOMPARE(m.buttons, MessageButtons::Ok);
        QCOMPARE(m.icon, MessageIcon::None);
    }

private:
    FakePlatform m_platform;
    DocumentBuffer m_text;
    // Declared last so that it is destroyed first: the window was handed the buffer and the
    // platform above, and both must outlive it.
    std::unique_ptr<Dialog> m_window;
};

// The messages are compared character for character with what the windows ask the platform to
// show.
const QString numberedMessage = QStringLiteral("Please enter text for a Numbered List item.");
const QString bulletedMessage = QStringLiteral("Please enter text for a Bulleted List item.");
const QString topicMessage = QStringLiteral("Please enter text for a Descriptive list Topic.");
const QString listTextMessage = QStringLiteral("Please enter text for the Descriptive list Text.");

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills a
// table, and the slot of the same name without the suffix then runs once for each row, reading the
// columns with QFETCH.
class ListsTest : public QObject {
    Q_OBJECT
private slots:
    void itemListButtonWritesItsFragment_data();
    void itemListButtonWritesItsFragment();
    void descriptiveButtonWritesItsFragment_data();
    void descriptiveButtonWritesItsFragment();

    void numberedWorkedExample_data();
    void numberedWorkedExample();
    void bulletedWorkedExample();
    void descriptiveWorkedExample();

    void descriptiveAsksForTopicFirstThenListText();
    void numberedItemOverTwoLinesKeepsItsInnerLineEnd();
    void numberedItemKeepsNoBreakSpace();

    void selectedPhraseBecomesFirstItem_data();
    void selectedPhraseBecomesFirstItem();
    void numberedSelectionOverTwoLinesIsOneItem();
    void numberedEntryKeepsTheLineEndsItWasGiven_data();
    void numberedEntryKeepsTheLineEndsItWasGiven();
    void descriptiveIgnoresButReplacesSelection();

    void enterAndEscapeNeitherWriteNorClose_data();
    void enterAndEscapeNeitherWriteNorClose();
    void tabVisitsControlsInOrder_data();
    void tabVisitsControlsInOrder();

    void windowShowsItsDesign_data();
    void windowShowsItsDesign();

    void mainWindowOpensEachList_data();
    void mainWindowOpensEachList();
};

// The numbered and the bulleted window follow the same rules and differ in button names, tag and
// message, so one set of rows is produced for both.
void ListsTest::itemListButtonWritesItsFragment_data()
{
    QTest::addColumn<List>("kind");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");

    // Maps the role of a button to its object name. The names cannot be carried over from one
    // window to the other: "Command2" closes the numbered window but adds a further item in the
    // bulleted one.
    struct Names {
        List kind;
        const char *name, *first, *further, *last, *done, *tag;
        QString message;
    };
    const Names lists[] = {
        {List::Numbered, "Numbered", "SubmitOL", "AddOL", "Command3", "Command2", "OL",
         numberedMessage},
        {List::Bulleted, "Bulleted", "Command1", "Command2", "Command3", "Command4", "UL",
         bulletedMessage},
    };
    for (const Names &n : lists) {
        const QByteArray open = QByteArray("<") + n.tag + ">";
        const QByteArray close = QByteArray("</") + n.tag + ">";
        // The flag "stays" fills the column "open": whether the window is expected to be still
        // visible after the click.
        const auto row = [&](const char *what, const char *button, const char *entry,
                             const QByteArray &fragment, bool stays, const QString &message) {
            QTest::addRow("%s %s", n.name, what)
                << n.kind << QString::fromLatin1(button) << QString::fromLatin1(entry) << fragment
                << stays << message;
        };
        // The first item brings the opening tag on a line of its own. For the numbered list this
        // is "\r\n<OL>\r\n<LI> a\r\n", 16 bytes, which puts the caret at 20.
        row("first item", n.first, "a", crlf + open + crlf + "<LI> a" + crlf, true, {});
        row("first item empty", n.first, "", "", true, n.message);
        // Blanks count as text and are not trimmed. The three spaces in the fragment are the one
        // that follows the tag plus the two typed.
        row("first item of blanks", n.first, "  ", crlf + open + crlf + "<LI>   " + crlf, true, {});
        // Adding a further item does not depend on a first one having been inserted, so a list
        // already in the document can be extended.
        row("further item", n.further, "a", "<LI> a" + crlf, true, {});
        row("further item empty", n.further, "", "", true, n.message);
        // With text in the box the fragment ends right on the closing tag, without a line end.
        row("last item", n.last, "a", "<LI> a" + crlf + close, false, {});
        // An empty box is no error for this button. It writes the closing tag alone, and here a
        // line end does follow it.
        row("last item empty", n.last, "", close + crlf, false, {});
        // Text still in the box is dropped when the window is closed this way.
        row("done with entry", n.done, "a", "", false, {});
        row("done empty", n.done, "", "", false, {});
    }
}

void ListsTest::itemListButtonWritesItsFragment()
{
    QFETCH(List, kind);
    QFETCH(QString, button);
    QFETCH(QString, entry);
    QFETCH(QByteArray, fragment);
    QFETCH(bool, open);
    QFETCH(QString, message);

    Fixture f;
    f.load(before + after, before.size());
    f.open(kind);
    f.type(QStringLiteral("Text1"), entry);
    f.click(button);

    f.wrote(fragment);
    QCOMPARE(f.isOpen(), open);
    f.showed(message);
    // Focus and box contents are compared just for a window that stays open.
    if (open) {
        QCOMPARE(focus(), f.control(QStringLiteral("Text1")));
        // A written item empties the box; a refused one leaves it as it was.
        QCOMPARE(f.entry(QStringLiteral("Text1")), fragment.isEmpty() ? entry : QString());
    }
}

// Here an entry has two halves, so the rows cover each combination of filled and empty boxes. The
// last column names the box expected to have the focus afterwards and is empty where the window
// closes.
void ListsTest::descriptiveButtonWritesItsFragment_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focusedBox");

    const QByteArray entry = "<DT> a" + crlf + "<DD> b" + crlf;
    const QByteArray start = crlf + "<DL>" + crlf;
    const QByteArray close = "</DL>" + crlf;
    const QString one = QStringLiteral("Text1"), two = QStringLiteral("Text2");

    // The two buttons that leave the window open share their rows. They differ in the opening tag,
    // which the "further" button does not write.
    const struct {
        const char *name;
        const char *button;
        QByteArray opening;
    } writers[] = {{"first", "Command1", start}, {"further", "Command2", QByteArray()}};
    for (const auto &w : writers) {
        const QString b = QString::fromLatin1(w.button);
        QTest::addRow("%s, both filled", w.name)
            << b << "a"
            << "b" << w.opening + entry << true << QString() << one;
        // A refused entry puts the focus in the box that needs text, here the topic.
        QTest::addRow("%s, topic empty", w.name)
            << b << ""
            << "b" << QByteArray() << true << topicMessage << one;
        QTest::addRow("%s, list text empty", w.name)
            << b << "a"
            << "" << QByteArray() << true << listTextMessage << two;
        // With both boxes empty the topic is asked for first, and the list text is not mentioned.
        QTest::addRow("%s, both empty", w.name)
            << b << ""
            << "" << QByteArray() << true << topicMessage << one;
        // Two spaces after each tag: the separator and the blank that was typed.
        QTest::addRow("%s, blanks", w.name)
            << b << " "
            << " " << w.opening + "<DT>  " + crlf + "<DD>  " + crlf << true << QString() << one;
    }
    const QString last = QStringLiteral("Command3");
    QTest::newRow("last, both filled") << last << "a"
                                       << "b" << entry + close << false << QString() << QString();
    // Half an entry is treated like none by this button: the filled box is dropped without a
    // message and the closing tag is written alone. Unlike in the two item windows, a line end
    // follows the closing tag in every case.
    QTest::newRow("last, topic empty") << last << ""
                                       << "b" << close << false << QString() << QString();
    QTest::newRow("last, list text empty") << last << "a"
                                           << "" << close << false << QString() << QString();
    QTest::newRow("last, both empty") << last << ""
                                      << "" << close << false << QString() << QString();
    const QString done = QStringLiteral("Command4");
    QTest::newRow("done, both filled") << done << "a"
                                       << "b" << QByteArray() << false << QString() << QString();
    QTest::newRow("done, both empty") << done << ""
                                      << "" << QByteArray() << false << QString() << QString();
}

void ListsTest::descriptiveButtonWritesItsFragment()
{
    QFETCH(QString, button);
    QFETCH(QString, topic);
    QFETCH(QString, listText);
    QFETCH(QByteArray, fragment);
    QFETCH(bool, open);
    QFETCH(QString, message);
    QFETCH(QString, focusedBox);

    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Descriptive);
    f.type(QStringLiteral("Text1"), topic);
    f.type(QStringLiteral("Text2"), listText);
    f.click(button);

    f.wrote(fragment);
    QCOMPARE(f.isOpen(), open);
    f.showed(message);
    if (open) {
        QCOMPARE(focus(), f.control(focusedBox));
        // An empty fragment with the window still open means the entry was refused, and then both
        // boxes must keep what was typed, including the half that was in order.
        const bool written = !fragment.isEmpty();
        QCOMPARE(f.entry(QStringLiteral("Text1")), written ? QString() : topic);
        QCOMPARE(f.entry(QStringLiteral("Text2")), written ? QString() : listText);
    }
}

// The two documents differ at the end. After an empty last entry "</OL>" has its own line end in
// front of the one already in the document, which leaves a blank line; after "c" the tag is
// followed directly by the old line end.
void ListsTest::numberedWorkedExample_data()
{
    QTest::addColumn<QString>("lastEntry");
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("empty last entry") << QString()
                                      << before + crlf + "<OL>" + crlf + "<LI> a" + crlf +
                                             "<LI> b" + crlf + "</OL>" + crlf + after;
    QTest::newRow("last entry c") << QStringLiteral("c")
                                  << before + crlf + "<OL>" + crlf + "<LI> a" + crlf + "<LI> b" +
                                         crlf + "<LI> c" + crlf + "</OL>" + after;
}

void ListsTest::numberedWorkedExample()
{
    QFETCH(QString, lastEntry);
    QFETCH(QByteArray, document);

    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Numbered);
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());

    f.type(QStringLiteral("Text1"), QStringLiteral("a"));
    f.click(QStringLiteral("SubmitOL"));
    // This check and the one after the second item both give the list as built so far, since
    // wrote() looks at the whole document.
    f.wrote(crlf + "<OL>" + crlf + "<LI> a" + crlf);
    QVERIFY(f.isOpen());
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());
    QCOMPARE(focus(), f.control(QStringLiteral("Text1")));

    f.type(QStringLiteral("Text1"), QStringLiteral("b"));
    f.click(QStringLiteral("AddOL"));
    f.wrote(crlf + "<OL>" + crlf + "<LI> a" + crlf + "<LI> b" + crlf);
    QVERIFY(f.isOpen());
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());
    QCOMPARE(focus(), f.control(QStringLiteral("Text1")));

    // In the row with the empty last entry this just moves the focus, and the box stays empty for
    // the click.
    f.type(QStringLiteral("Text1"), lastEntry);
    f.click(QStringLiteral("Command3"));
    QCOMPARE(f.text().wholeText(), document);
    // The caret must stand just before the untouched rest. In the row with "c" the document has 47
    // bytes and the rest 6, so the caret is at 41.
    QCOMPARE(f.text().selectionStart(), qint64(document.size() - after.size()));
    QVERIFY(!f.isOpen());
    f.showed(QString());
}

void ListsTest::bulletedWorkedExample()
{
    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Bulleted);
    f.type(QStringLiteral("Text1"), QStringLiteral("a"));
    f.click(QStringLiteral("Command1"));
    f.type(QStringLiteral("Text1"), QStringLiteral("b"));
    f.click(QStringLiteral("Command2"));
    QVERIFY(f.isOpen());
    // The box was emptied by the click before, so this closes the list without adding an item, and
    // the closing tag gets its line end.
    f.click(QStringLiteral("Command3"));
    f.wrote(crlf + "<UL>" + crlf + "<LI> a" + crlf + "<LI> b" + crlf + "</UL>" + crlf);
    QVERIFY(!f.isOpen());
    f.showed(QString());
}

void ListsTest::descriptiveWorkedExample()
{
    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Descriptive);
    f.type(QStringLiteral("Text1"), QStringLiteral("a"));
    f.type(QStringLiteral("Text2"), QStringLiteral("b"));
    f.click(QStringLiteral("Command1"));
    f.wrote(crlf + "<DL>" + crlf + "<DT> a" + crlf + "<DD> b" + crlf);
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());
    QCOMPARE(f.entry(QStringLiteral("Text2")), QString());
    QVERIFY(f.isOpen());

    f.type(QStringLiteral("Text1"), QStringLiteral("c"));
    f.type(QStringLiteral("Text2"), QStringLiteral("d"));
    // The filled boxes are written as a final entry before the closing tag, without a separate
    // click for them.
    f.click(QStringLiteral("Command3"));
    f.wrote(crlf + "<DL>" + crlf + "<DT> a" + crlf + "<DD> b" + crlf + "<DT> c" + crlf + "<DD> d" +
            crlf + "</DL>" + crlf);
    QVERIFY(!f.isOpen());
    f.showed(QString());
}

// Three clicks on the same button in one window: the first is refused for the topic, the second
// for the list text, and the third is accepted.
void ListsTest::descriptiveAsksForTopicFirstThenListText()
{
    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Descriptive);

    f.click(QStringLiteral("Command1"));
    f.type(QStringLiteral("Text1"), QStringLiteral("a"));
    f.click(QStringLiteral("Command1"));
    f.type(QStringLiteral("Text2"), QStringLiteral("b"));
    // The topic "a" typed before the second click must have survived that refusal, as it is not
    // typed again.
    f.click(QStringLiteral("Command1"));

    // Two messages are expected, which showed() does not allow for, so the list is read directly.
    // The document check below also proves that the two refused clicks wrote nothing.
    QCOMPARE(f.platform().messages.size(), 2);
    QCOMPARE(f.platform().messages.at(0).text, topicMessage);
    QCOMPARE(f.platform().messages.at(1).text, listTextMessage);
    f.wrote(crlf + "<DL>" + crlf + "<DT> a" + crlf + "<DD> b" + crlf);
    QCOMPARE(focus(), f.control(QStringLiteral("Text1")));
}

void ListsTest::numberedItemOverTwoLinesKeepsItsInnerLineEnd()
{
    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Numbered);
    f.type(QStringLiteral("Text1"), QStringLiteral("one\ntwo"));
    QVERIFY(f.isOpen());
    // Return went into the box as a new line, and the box reports it as "\n". In the document the
    // same break must be CR LF.
    QCOMPARE(f.entry(QStringLiteral("Text1")), QStringLiteral("one\ntwo"));

    // This button writes no opening tag, which keeps the expected bytes down to the item itself.
    f.click(QStringLiteral("AddOL"));
    f.wrote("<LI> one" + crlf + "two" + crlf);

    // The same through the last-item button, which ends on the closing tag.
    f.type(QStringLiteral("Text1"), QStringLiteral("x\ny"));
    f.click(QStringLiteral("Command3"));
    f.wrote("<LI> one" + crlf + "two" + crlf + "<LI> x" + crlf + "y" + crlf + "</OL>");
}

// QPlainTextEdit::toPlainText turns a no-break space into an ordinary one, so an item taken from
// the box through it would lose the character.
void ListsTest::numberedItemKeepsNoBreakSpace()
{
    Fixture f;
    f.load(before + after, before.size());
    f.open(List::Numbered);
    f.type(QStringLiteral("Text1"), QStringLiteral("a\u00A0b"));
    f.click(QStringLiteral("AddOL"));
    // U+00A0 is C2 A0 in UTF-8. The literal is split before "b" because a hex escape takes in all
    // hex digits that follow, and "b" is one.
    f.wrote("<LI> a\xC2\xA0"
            "b" +
            crlf);
}

void ListsTest::selectedPhraseBecomesFirstItem_data()
{
    QTest::addColumn<List>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("tag");
    // A bare literal in a row is stored as a QString. The column "tag" holds a QByteArray, so its
    // value has to be constructed explicitly.
    QTest::newRow("Numbered") << List::Numbered << "SubmitOL" << QByteArray("OL");
    QTest::newRow("Bulleted") << List::Bulleted << "Command1" << QByteArray("UL");
}

void ListsTest::selectedPhraseBecomesFirstItem()
{
    QFETCH(List, kind);
    QFETCH(QString, first);
    QFETCH(QByteArray, tag);

    Fixture f;
    f.load("say hello world", 4, 5);
    f.open(kind);
    QCOMPARE(f.entry(QStringLiteral("Text1")), QStringLiteral("hello"));
    // Opening the window leaves the selection as it was.
    QCOMPARE(f.text().selectionStart(), qint64(4));
    QCOMPARE(f.text().selectionLength(), qint64(5));

    f.click(first);
    // The item takes the place of the selected word. The space before "hello" and the one after it
    // lie outside the selection, so both are still there.
    QCOMPARE(f.text().wholeText(),
             "say " + crlf + "<" + tag + ">" + crlf + "<LI> hello" + crlf + " world");
    // The box is emptied and not filled again from the document.
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());

    // Done/Cancel right after opening leaves document and selection untouched.
    f.load("say hello world", 4, 5);
    // Replaces the window of the first half, so the box is filled anew from the fresh selection.
    f.open(kind);
    // The closing button has a different name in each of the two windows.
    f.click(kind == List::Numbered ? QStringLiteral("Command2") : QStringLiteral("Command4"));
    QVERIFY(!f.isOpen());
    QCOMPARE(f.text().wholeText(), QByteArray("say hello world"));
    QCOMPARE(f.text().selectionStart(), qint64(4));
    QCOMPARE(f.text().selectionLength(), qint64(5));
}

void ListsTest::numberedSelectionOverTwoLinesIsOneItem()
{
    Fixture f;
    // Offset 3 skips "<P>", and the length 8 is "one", CR LF and "two". The trailing "<P>" is not
    // selected and must follow the item.
    f.load("<P>one\r\ntwo<P>", 3, 8);
    f.open(List::Numbered);
    QCOMPARE(f.entry(QStringLiteral("Text1")), QStringLiteral("one\ntwo"));
    f.click(QStringLiteral("SubmitOL"));
    QCOMPARE(f.text().wholeText(),
             "<P>" + crlf + "<OL>" + crlf + "<LI> one" + crlf + "two" + crlf + "<P>");
}

// The box shows the same "\n" for all of these line ends, so a mix-up would not be seen in the
// window; the bytes in the document are what is compared.
void ListsTest::numberedEntryKeepsTheLineEndsItWasGiven_data()
{
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QString>("typed"); // at the end of the box; "\n" presses Enter
    QTest::addColumn<QByteArray>("item");

    QTest::newRow("LF") << QByteArray("one\ntwo") << QString() << QByteArray("one\ntwo");
    QTest::newRow("lone CR") << QByteArray("one\rtwo") << QString() << QByteArray("one\rtwo");
    QTest::newRow("all three kinds")
        << QByteArray("a\r\nb\nc\rd") << QString() << QByteArray("a\r\nb\nc\rd");
    // The item keeps its own final CR, and the line end of the list is added to it: the document
    // then holds "b\r\r\n".
    QTest::newRow("ending in a line end")
        << QByteArray("a\nb\r") << QString() << QByteArray("a\nb\r");
    // The typed "x" joins the last selected line, giving "cx". The old LF and CR stay as they
    // were, and the new break is CR LF.
    QTest::newRow("typing after it adds CR LF for Enter")
        << QByteArray("a\nb\rc") << QString("x\ny") << QByteArray("a\nb\rcx\r\ny");
}

// The selection goes into the list as it stands, whatever its line ends; what the user
// types is added with CR LF for Enter.
void ListsTest::numberedEntryKeepsTheLineEndsItWasGiven()
{
    QFETCH(QByteArray, selected);
    QFETCH(QString, typed);
    QFETCH(QByteArray, item);

    Fixture f;
    // The selection lies between the two known parts. Writing the item removes it, so wrote() can
    // still compare against these parts.
    f.load(before + selected + after, before.size(), selected.size());
    f.open(List::Numbered);
    if (!typed.isEmpty()) {
        auto *box = qobject_cast<QPlainTextEdit *>(f.control(QStringLiteral("Text1")));
        QVERIFY(box);
        // type() adds at the cursor, and the cursor of a filled box need not be at the end.
        box->moveCursor(QTextCursor::End);
        f.type(QStringLiteral("Text1"), typed);
    }
    f.click(QStringLiteral("AddOL"));
    f.wrote("<LI> " + item + crlf);
    // The next item is typed: its Enter is CR LF.
    f.type(QStringLiteral("Text1"), QStringLiteral("p\nq"));
    f.click(QStringLiteral("AddOL"));
    // The line ends kept for the selected text must not carry over to the next item, whose break
    // comes from the keyboard.
    QCOMPARE(f.text().wholeText(),
             before + "<LI> " + item + crlf + "<LI> p" + crlf + "q" + crlf + after);
}

// Neither box is filled from the selection, as one phrase would not make a topic and its text. The
// first write still replaces the selected word.
void ListsTest::descriptiveIgnoresButReplacesSelection()
{
    Fixture f;
    f.load("say hello world", 4, 5);
    f.open(List::Descriptive);
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());
    QCOMPARE(f.entry(QStringLiteral("Text2")), QString());
    QCOMPARE(focus(), f.control(QStringLiteral("Text1")));

    f.type(QStringLiteral("Text1"), QStringLiteral("a"));
    f.type(QStringLiteral("Text2"), QStringLiteral("b"));
    f.click(QStringLiteral("Command1"));
    QCOMPARE(f.text().wholeText(),
             "say " + crlf + "<DL>" + crlf + "<DT> a" + crlf + "<DD> b" + crlf + " world");
}

void ListsTest::enterAndEscapeNeitherWriteNorClose_data()
{
    QTest::addColumn<List>("kind");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("afterKeys");
    // Only the multi-line box takes Enter as a new line; Return and keypad Enter make one each.
    QTest::newRow("Numbered") << List::Numbered << "Text1"
                              << "a\n\n";
    QTest::newRow("Bulleted") << List::Bulleted << "Text1"
                              << "a";
    QTest::newRow("Descriptive topic") << List::Descriptive << "Text1"
                                       << "a";
    QTest::newRow("Descriptive list text") << List::Descriptive << "Text2"
                                           << "a";
}

void ListsTest::enterAndEscapeNeitherWriteNorClose()
{
    QFETCH(List, kind);
    QFETCH(QString, box);
    QFETCH(QString, afterKeys);

    Fixture f;
    f.load(before + after, before.size());
    f.open(kind);
    f.type(box, QStringLiteral("a"));
    // Return and keypad Enter are separate keys in Qt. In a stock QDialog either would press the
    // default button, and Escape would close the dialog; none of that may happen here.
    QTest::keyClick(f.control(box), Qt::Key_Return);
    QTest::keyClick(f.control(box), Qt::Key_Enter);
    QTest::keyClick(f.control(box), Qt::Key_Escape);

    QVERIFY(f.isOpen());
    // The keys went to the box and not to the document, which must be unchanged with the caret
    // where it was.
    f.wrote(QByteArray());
    f.showed(QString());
    QCOMPARE(f.entry(box), afterKeys);
}

void ListsTest::tabVisitsControlsInOrder_data()
{
    QTest::addColumn<List>("kind");
    QTest::addColumn<QStringList>("order");
    // The order is not that of the button names: in the numbered window AddOL comes last, after
    // the two Command buttons.
    QTest::newRow("Numbered") << List::Numbered
                              << QStringList{"Text1", "SubmitOL", "Command2", "Command3", "AddOL"};
    QTest::newRow("Bulleted") << List::Bulleted
                              << QStringList{"Text1", "Command1", "Command2", "Command3",
                                             "Command4"};
    QTest::newRow("Descriptive") << List::Descriptive
                                 << QStringList{"Text1",    "Text2",    "Command1",
                                                "Command2", "Command3", "Command4"};
}

void ListsTest::tabVisitsControlsInOrder()
{
    QFETCH(List, kind);
    QFETCH(QStringList, order);

    Fixture f;
    f.load(before + after, before.size());
    f.open(kind);
    // The first box has the focus when the window opens.
    QCOMPARE(focus(), f.control(order.first()));
    // Goes one step beyond the last control to check that Tab wraps around. With five names, i = 5
    // gives 5 % 5 = 0, the first box again.
    for (qsizetype i = 1; i <= order.size(); ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus()->objectName(), order.at(i % order.size()));
    }
    // Tab moves on rather than going into the text.
    QCOMPARE(f.entry(QStringLiteral("Text1")), QString());
}

void ListsTest::windowShowsItsDesign_data()
{
    QTest::addColumn<List>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientTwips");
    // Each control's name and caption (or text); a frame's title is its caption.
    QTest::addColumn<QStringList>("captions");

    // Shared by the two item windows, which show the same help. Adjacent literals are joined by
    // the compiler; "\n" marks the line breaks that belong to the text.
    const QString itemHelp = QStringLiteral(
        "-Type each list item (one at a time) in the above text box.\n"
        "-Click on the \"Insert 1st List Item\" button to insert the first item of the list "
        "into your HTML document.\n"
        "-Now type in the next list item and click on \"Add a List Item\" button.  Repeat this "
        "step until you reach the last list item.  Type in the last list item and click on the "
        "\"Add Last List Item\" button.\n"
        "-If you are adding list items to a previous list, click \"Done/Cancel\" when you have "
        "finished.");
    const QString descriptiveHelp = QStringLiteral(
        "-Type the first list topic and following list text in the appropriate text boxes above "
        "(one item at a time.)\n"
        "-Click on the \"Insert 1st Topic and Text\" button to insert the first item of the "
        "list into your HTML document.\n"
        "-Now type in the next list topic and list text and click on \"Add Topic and Text\" "
        "button.  Repeat this step until you reach the last list item.  Type in the last list "
        "item and click on the \"Add Last List Item\" button.\n"
        "-If you are adding list items to a previous list, click \"Done/Cancel\" when you have "
        "finished.");

    // The list holds name and caption in turn. Button captions include the "&" that marks the
    // shortcut letter, because text() returns it too. Captions that look alike can differ: this
    // window has an exclamation mark on the last-item button, the bulleted one does not.
    QTest::newRow("Numbered") << List::Numbered << "Numbered List" << QSize(7635, 5655)
                              << QStringList{"Frame3D1", "Enter text for each numbered list item:",
                                             "SubmitOL", "&Insert 1st List Item",
                                             "AddOL",    "&Add a List Item",
                                             "Command3", "Add &Last List Item!",
                                             "Command2", "&Done/Cancel",
                                             "Frame3D2", "Help",
                                             "Label1",   itemHelp,
                                             "Frame3D3", "Numbered List"};
    QTest::newRow("Bulleted") << List::Bulleted << "Bulleted List" << QSize(7575, 5985)
                              << QStringList{"Frame3D1", "Enter text for each bulleted list item:",
                                             "Command1", "&Insert 1st List Item",
                                             "Command2", "&Add a List Item",
                                             "Command3", "Add &Last List Item",
                                             "Command4", "&Done/Cancel",
                                             "Frame3D2", "Help",
                                             "Label1",   itemHelp,
                                             "Frame3D3", "Bulleted List"};
    // The frames swap roles here: Frame3D2 carries the name of the list and Frame3D3 the help, the
    // reverse of the two item windows.
    QTest::newRow("Descriptive") << List::Descriptive << "Descriptive List" << QSize(7995, 7305)
                                 << QStringList{
                                        "Frame3D1", "Enter Descriptive List Topic and List Text",
                                        "Label1",   "Descriptive List Topic:",
                                        "Label2",   "List Text to follow List Topic:",
                                        "Command1", "&Insert 1st Topic and Text",
                                        "Command2", "&Add Topic and Text",
                                        "Command3", "Add &Last Topic and Text",
                                        "Command4", "&Done/Cancel",
                                        "Frame3D2", "Descriptive List",
                                        "Frame3D3", "Help",
                                        "Label3",   descriptiveHelp};
}

void ListsTest::windowShowsItsDesign()
{
    QFETCH(List, kind);
    QFETCH(QString, caption);
    QFETCH(QSize, clientTwips);
    QFETCH(QStringList, captions);

    Fixture f;
    f.load(before + after, before.size());
    f.open(kind);
    QCOMPARE(f.window()->windowTitle(), caption);
    // size() leaves out the title bar and borders, so it is compared with the client size. The
    // table stays in twips and is converted here.
    QCOMPARE(f.window()->size(), twips::sizeToPixels(clientTwips.width(), clientTwips.height()));

    // Steps over pairs; the condition on i + 1 keeps a name without a caption from being read past
    // the end.
    for (qsizetype i = 0; i + 1 < captions.size(); i += 2) {
        QWidget *w = f.control(captions.at(i));
        QVERIFY2(w, qPrintable(captions.at(i)));
        QString shown;
        // The property that holds the caption depends on the kind of control. A control of another
        // kind leaves the string empty and so fails against the caption from the table.
        if (auto *box = qobject_cast<QGroupBox *>(w))
            shown = box->title();
        else if (auto *button = qobject_cast<QPushButton *>(w))
            shown = button->text();
        else if (auto *label = qobject_cast<QLabel *>(w))
            shown = label->text();
        QCOMPARE(shown, captions.at(i + 1));
    }

    // The entry boxes sit in the first frame; the picture is drawn in its own frame.
    QCOMPARE(f.control(QStringLiteral("Text1"))->parentWidget(),
             f.control(QStringLiteral("Frame3D1")));
    auto *picture = qobject_cast<QLabel *>(f.control(QStringLiteral("Image1")));
    QVERIFY(picture);
    QVERIFY(!picture->pixmap().isNull());
    // The picture belongs in the frame titled with the name of the list, which has a different
    // number in the descriptive window.
    QCOMPARE(picture->parentWidget()->objectName(),
             kind == List::Descriptive ? QStringLiteral("Frame3D2") : QStringLiteral("Frame3D3"));
    // Only the multi-line box of the numbered list shows no scroll bars and wraps.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(f.control(QStringLiteral("Text1")))) {
        // Together with the other branch this pins down that a multi-line box appears in the
        // numbered window and in no other.
        QCOMPARE(kind, List::Numbered);
        QCOMPARE(plain->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(plain->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    } else {
        QVERIFY(kind != List::Numbered);
    }
    // No button is the default one, so Enter presses none of them.
    for (QPushButton *b : f.window()->findChildren<QPushButton *>())
        QVERIFY(!b->isDefault() && !b->autoDefault());

    windowcheck::showsEverything(f.window());
}

// Two commands lead to each window, and both must open it. The column "window" holds the object
// name of the window, not its caption.
void ListsTest::mainWindowOpensEachList_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QByteArray>("fragment");
    QTest::newRow("Numlist") << "Numlist"
                             << "Numbered"
                             << "Command3" << QByteArray("<LI> a\r\n</OL>");
    QTest::newRow("Command3D28") << "Command3D28"
                                 << "Numbered"
                                 << "Command3" << QByteArray("<LI> a\r\n</OL>");
    QTest::newRow("Bulletlist") << "Bulletlist"
                                << "Bulleted"
                                << "Command3" << QByteArray("<LI> a\r\n</UL>");
    QTest::newRow("Command3D26") << "Command3D26"
                                 << "Bulleted"
                                 << "Command3" << QByteArray("<LI> a\r\n</UL>");
    // This window has two boxes and the test types "a" into both, so the letter appears as topic
    // and as list text.
    QTest::newRow("Descrlist") << "Descrlist"
                               << "Descriptive"
                               << "Command3" << QByteArray("<DT> a\r\n<DD> a\r\n</DL>\r\n");
    QTest::newRow("Command3D27") << "Command3D27"
                                 << "Descriptive"
                                 << "Command3" << QByteArray("<DT> a\r\n<DD> a\r\n</DL>\r\n");
}

void ListsTest::mainWindowOpensEachList()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, last);
    QFETCH(QByteArray, fragment);

    FakePlatform platform;
    MainWindow form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(fixtures::setBytes(*form.buffer(), "xy"));
    // Puts the caret between "x" and "y", so the final comparison shows both that the fragment
    // landed there and that nothing around it changed.
    form.buffer()->setSelectionStart(1);

    // Starts as false because a failed check inside the second lambda returns from that lambda
    // alone; the flag then stays false and the test fails below as well.
    bool closed = false;
    const bool opened = testutil::withModal(
        [&] {
            // The command is looked up as a push button first and otherwise taken to be an action,
            // so each name in the table must belong to one or the other.
            if (auto *b = form.findChild<QPushButton *>(command))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                form.findChild<QAction *>(command)->trigger();
        },
        [&](QWidget *modal) {
            QCOMPARE(modal->objectName(), window);
            // Going through all children lets the same code fill one box or two, whichever the
            // window has.
            for (QWidget *box : modal->findChildren<QWidget *>()) {
                if (box->objectName() == QLatin1String("Text1") ||
                    box->objectName() == QLatin1String("Text2")) {
                    box->setFocus();
                    QTest::keyClicks(box, QStringLiteral("a"));
                }
            }
            QTest::mouseClick(modal->findChild<QPushButton *>(last), Qt::LeftButton);
            // Noted while the window is at hand, as its pointer is not used after withModal
            // returns.
            closed = !modal->isVisible();
        });
    QVERIFY(opened);
    QVERIFY(closed);
    QCOMPARE(form.buffer()->wholeText(), "x" + fragment + "y");
}

// Supplies main(), which creates the QApplication and runs the test class. The include after it is
// needed because a class with Q_OBJECT defined in a source file has its generated code compiled
// into that same file.
QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
