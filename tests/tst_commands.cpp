// SPDX-License-Identifier: GPL-3.0-or-later
// The editing commands of the main window, run through its real buttons, menu items and
// keys: tag wrap, entities and line breaks, Cut, Copy and Paste, the font steps, and undo.
#include "buffer/documentbuffer.h"
#include "buffer/linecolouring.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "platform/qtplatform.h"
#include "testutil.h"
#include "widgets/widgets3d.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

// The main window over a platform, with the style read-back these tests need.
class Editor : public fixtures::Editor {
public:
    using fixtures::Editor::Editor;

    // Focus checks need the window shown and active, as QApplication::focusWidget() is null while
    // no window of the program has the focus. Each test therefore verifies this before it loads
    // anything.
    bool ready() { return showActive(); }
    MainWindow &form() { return window; }

    // Puts the keyboard focus on a button that runs none of the commands under test.
    QWidget *focusElsewhere() { return focusOn(QStringLiteral("Command3D22"), Qt::TabFocusReason); }

    // Sends one of Scintilla's style messages and returns its answer. The style number travels as
    // the first argument, so a caller can ask about any style; left out, it is the default style.
    long style(int message, int style = QsciScintillaBase::STYLE_DEFAULT)
    {
        return text().SendScintilla(message, static_cast<unsigned long>(style));
    }
};

// How a test reaches a command.
enum class Via { MenuItem, Button, KeysInText1, KeysOnAButton };

// Null when no widget of the program has the focus, so comparing the result with a widget also
// fails if the window has lost activation.
QWidget *focus()
{
    return QApplication::focusWidget();
}

// One command that puts a tag pair around the selection: the name handed to run(), and the exact
// bytes expected before and after the selected text.
struct TagCommand {
    const char *command;
    QByteArray open;
    QByteArray close;
};

// Command3D8 is not in this table: it writes a single <P> with a line break and no closing tag, so
// it is tested with the fixed texts instead.
const TagCommand tagCommands[] = {
    {"Command3D1", "<H1>", "</H1>"},  {"Command3D2", "<H2>", "</H2>"},
    {"Command3D3", "<H3>", "</H3>"},  {"Command3D4", "<H4>", "</H4>"},
    {"Command3D5", "<H5>", "</H5>"},  {"Command3D6", "<H6>", "</H6>"},
    {"Command3D7", "<H7>", "</H7>"},  {"Command3D9", "<B>", "</B>"},
    {"Command3D10", "<I>", "</I>"},   {"Command3D11", "<U>", "</U>"},
    {"Title", "<TITLE>", "</TITLE>"},
};

// The text before the selection, the selection, and the text after it.
struct Surroundings {
    // Used in the row name, next to the command, so that a failing row tells which combination it
    // was.
    const char *name;
    QByteArray before;
    QByteArray selected;
    QByteArray after;
};

// Crossed with the 11 tag commands this gives 44 rows. The cases differ in what could go wrong: a
// caret inside text, a plain selection, one that spans a line end, and a document with no bytes at
// all.
const Surroundings tagCases[] = {
    {"nothing selected", "ab", "", "cd"},
    {"a selection", "one ", "two", " three"},
    {"a selection across CR LF", "line", "1\r\nli", "ne2\r\n"},
    {"empty document", "", "", ""},
};

} // namespace

// Qt Test runs each private slot as a test, and a slot of the same name ending in _data fills the
// table for it. A test with a table runs once per row, and each run builds its own platform and
// editor, so no document or undo history is carried over.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every table row. The system clipboard belongs to the whole
    // process, so without this a test on the real platform could find text that an earlier one
    // copied.
    void init() { QGuiApplication::clipboard()->clear(); }

    void tagWrapEnclosesSelectionOrPutsCaretBetweenTags_data();
    void tagWrapEnclosesSelectionOrPutsCaretBetweenTags();
    void boldTwiceNestsTheTags();
    void rectangularSelectionIsTakenWhole_data();
    void rectangularSelectionIsTakenWhole();

    void fixedTextReplacesSelection_data();
    void fixedTextReplacesSelection();
    void paragraphFromKeyboardMenuLeavesFocusOnButton();

    void clipboardRoundTrip_data();
    void clipboardRoundTrip();
    void nothingSelectedPutsEmptyText_data();
    void nothingSelectedPutsEmptyText();
    void pasteOfEmptyClipboardRemovesSelection_data();
    void pasteOfEmptyClipboardRemovesSelection();
    void pasteWritesLineEndsAsCrLf_data();
    void pasteWritesLineEndsAsCrLf();
    void pasteMakingLinesTooLongIsRefused_data();
    void pasteMakingLinesTooLongIsRefused();
    void refusedPasteIsSaidInARealMessageBox();
    void pasteEncodesInTheDocumentsMode_data();
    void pasteEncodesInTheDocumentsMode();
    void copyAndPasteKeepSingleByteDocumentExact();
    void otherClipboardKeysInText1RunTheCommands();

    void fontStepsFromInitialSize_data();
    void fontStepsFromInitialSize();
    void fontStepsChangeOnlyTheSize_data();
    void fontStepsChangeOnlyTheSize();
    void reduceFontStopsAtSmallestSize();

    void everyCommandIsOneUndoStep_data();
    void everyCommandIsOneUndoStep();
};

void CommandsTest::tagWrapEnclosesSelectionOrPutsCaretBetweenTags_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("caret");

    // Builds the expected text and caret by rule. For Command3D9 on "one two three" with "two"
    // selected, the result is "one <B>two</B> three" and the caret is 4 + 3 + 3 + 4 = 14. With
    // nothing selected between "ab" and "cd" it is 2 + 3 = 5, between the tags.
    for (const TagCommand &t : tagCommands) {
        for (const Surroundings &s : tagCases) {
            const QByteArray document = s.before + s.selected + s.after;
            const QByteArray expected = s.before + t.open + s.selected + t.close + s.after;
            // Without a selection the caret stands between the tags, else after the pair.
            const qint64 caret = s.before.size() + t.open.size() +
                                 (s.selected.isEmpty() ? 0 : s.selected.size() + t.close.size());
            QTest::addRow("%s, %s", t.command, s.name)
                << QByteArray(t.command) << document << qint64(s.before.size())
                << qint64(s.selected.size()) << expected << caret;
        }
    }

    // The rows from here on are written out by hand, so they check the commands without relying on
    // the arithmetic of the loop above.
    QTest::newRow("Heading 1 in an empty document")
        << QByteArray("Command3D1") << QByteArray() << qint64(0) << qint64(0)
        << QByteArray("<H1></H1>") << qint64(4);
    // The caret is 1 + 3 + 3 + 4 = 11, just behind </B> and before the "e".
    QTest::newRow("Bold on the middle three of five")
        << QByteArray("Command3D9") << QByteArray("abcde") << qint64(1) << qint64(3)
        << QByteArray("a<B>bcd</B>e") << qint64(11);
    QTest::newRow("Title with nothing selected at the end")
        << QByteArray("Title") << QByteArray("x\r\n") << qint64(3) << qint64(0)
        << QByteArray("x\r\n<TITLE></TITLE>") << qint64(10);
    // A lone \xE9 is not valid UTF-8, so these bytes must pass through the command without being
    // decoded and written anew. Positions count bytes: 5 + 3 + 3 + 4 = 15.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("Command3D10") << QByteArray("caf\xE9 \xE9t\xE9\r\n") << qint64(5)
        << qint64(3) << QByteArray("caf\xE9 <I>\xE9t\xE9</I>\r\n") << qint64(15);
    // The lengths 12 and 21 are given because a QByteArray made from the bare literal would end at
    // the NUL. The tags and outer blanks belong to the selection, so they must not be trimmed or
    // merged with the new tags.
    QTest::newRow("tags, NUL and blanks taken unchanged")
        << QByteArray("Command3D2") << QByteArray(" <B>x\0y</B> ", 12) << qint64(0) << qint64(12)
        << QByteArray("<H2> <B>x\0y</B> </H2>", 21) << qint64(21);
    // The selection is one character but two bytes long. Start, length and caret are all byte
    // counts: 2 + 3 + 2 + 4 = 11.
    QTest::newRow("a UTF-8 character")
        << QByteArray("Command3D11") << QByteArray("na\xC3\xAFve") << qint64(2) << qint64(2)
        << QByteArray("na<U>\xC3\xAF</U>ve") << qint64(11);
}

void CommandsTest::tagWrapEnclosesSelectionOrPutsCaretBetweenTags()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, document);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, caret);

    // Declared before the editor, so it is destroyed after it. The other tests keep the same
    // order.
    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load(document, start, length);
    // Checks the setup first: if the selection were not in place, a wrong result below would be
    // blamed on the command.
    QCOMPARE(editor.text().selectedBytes(), document.mid(start, length));
    // Takes the focus out of the text box, so that the last check can only hold if the command
    // itself put it back there.
    editor.focusElsewhere();

    editor.run(command.constData());

    QCOMPARE(editor.text().wholeText(), expected);
    // The length is asked for separately from the text, so the two answers must agree even when
    // the document contains a NUL.
    QCOMPARE(editor.text().length(), expected.size());
    QCOMPARE(editor.text().selectionStart(), caret);
    QCOMPARE(editor.text().selectionLength(), qint64(0));
    QCOMPARE(editor.text().selectedBytes(), QByteArray());
    QCOMPARE(focus(), &editor.text());
}

void CommandsTest::boldTwiceNestsTheTags()
{
    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load("say word now", 4, 4);
    editor.run("Command3D9");
    QCOMPARE(editor.text().wholeText(), QByteArray("say <B>word</B> now"));

    // The first run moved the caret behind </B>, so the word has to be selected again. It now
    // starts at 4 + 3 = 7.
    editor.text().selectRange(7, 4);
    QCOMPARE(editor.text().selectedBytes(), QByteArray("word"));
    editor.run("Command3D9");
    // A tag command does not toggle: it adds a second pair and leaves the first alone. The caret
    // is 7 + 3 + 4 + 4 = 18, behind the inner </B> and before the outer one.
    QCOMPARE(editor.text().wholeText(), QByteArray("say <B><B>word</B></B> now"));
    QCOMPARE(editor.text().selectionStart(), qint64(18));
    QCOMPARE(editor.text().selectionLength(), qint64(0));
    QCOMPARE(focus(), &editor.text());
}

void CommandsTest::rectangularSelectionIsTakenWhole_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("clipboard");
    // Bold must leave the clipboard alone, hence the empty string in its row. Cut removes the 8
    // bytes from position 1 up to 9, which leaves "a" joined to "h".
    QTest::newRow("Bold") << QByteArray("Command3D9") << QByteArray("a<B>bcd\r\nefg</B>h\r\n")
                          << QString();
    QTest::newRow("Cut") << QByteArray("Command3D13") << QByteArray("ah\r\n")
                         << QStringLiteral("bcd\r\nefg");
}

// Dragging with Alt held selects a block of columns over several lines. A command takes the
// text from the block's start to its end and puts its result in that same place, so
// nothing is written twice and nothing goes missing.
void CommandsTest::rectangularSelectionIsTakenWhole()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, expected);
    QFETCH(QString, clipboard);
    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load("abcd\r\nefgh\r\n", 1);
    DocumentBuffer &text = editor.text();
    text.setFocus();
    // The block from column 1 of the first line to column 3 of the second, as the drag
    // leaves it.
    text.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 1UL);
    // The second line starts at byte 6, after "abcd" and CR LF, so column 3 there is position 9.
    // Anchor and caret are set separately because together they span the block.
    text.SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 9UL);
    // Without this check the test could pass on an ordinary selection from 1 to 9, which yields
    // the same bytes and would prove nothing about blocks.
    QVERIFY(text.SendScintilla(QsciScintillaBase::SCI_SELECTIONISRECTANGLE));
    // The columns alone would be "bc" and "fg". The buffer instead reports everything from
    // position 1 to 9, including the "d", the line end and the "e" that lie outside the block.
    QCOMPARE(text.selectedBytes(), QByteArray("bcd\r\nefg"));

    editor.run(command);
    QCOMPARE(text.wholeText(), expected);
    QCOMPARE(platform.clipboard, clipboard);
    QCOMPARE(text.selectionLength(), qint64(0));
}

void CommandsTest::fixedTextReplacesSelection_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("caret");
    // Tells whether the command moves the focus to the text box. It is false for the rows of CR
    // and HR, which leave it where it was, although Command3D8 and Command3D15 insert the same
    // text and do move it.
    QTest::addColumn<bool>("focusToText1");

    QTest::newRow("LT at the caret") << QByteArray("LT") << QByteArray("ab") << qint64(1)
                                     << qint64(0) << QByteArray("a&lt;b") << qint64(5) << true;
    // The three selected bytes give way to the four of &lt; and the caret lands behind them, at 1
    // + 4 = 5.
    QTest::newRow("LT replaces the selection")
        << QByteArray("LT") << QByteArray("a<b>c") << qint64(1) << qint64(3) << QByteArray("a&lt;c")
        << qint64(5) << true;
    QTest::newRow("GT in an empty document")
        << QByteArray("GT") << QByteArray() << qint64(0) << qint64(0) << QByteArray("&gt;")
        << qint64(4) << true;
    QTest::newRow("Ampersand replaces a blank")
        << QByteArray("Ampersand") << QByteArray("x y") << qint64(1) << qint64(1)
        << QByteArray("x&amp;y") << qint64(6) << true;
    QTest::newRow("Umlaut") << QByteArray("Umlaut") << QByteArray("Kln") << qint64(1) << qint64(0)
                            << QByteArray("K&ouml;ln") << qint64(7) << true;
    QTest::newRow("ntilde advances the caret by 8")
        << QByteArray("ntilde") << QByteArray("Espaa") << qint64(4) << qint64(0)
        << QByteArray("Espa&ntilde;a") << qint64(12) << true;
    // The entity is plain ASCII, so it can be written between two single bytes that are not UTF-8
    // without touching either of them.
    QTest::newRow("ntilde in a single-byte document")
        << QByteArray("ntilde") << QByteArray("\xE9\xE9") << qint64(1) << qint64(0)
        << QByteArray("\xE9&ntilde;\xE9") << qint64(9) << true;
    // The inserted text is <P> and CR LF, 5 bytes, so the caret goes from 3 to 8 and stands before
    // "two".
    QTest::newRow("Command3D8 splits the line")
        << QByteArray("Command3D8") << QByteArray("onetwo\r\n") << qint64(3) << qint64(0)
        << QByteArray("one<P>\r\ntwo\r\n") << qint64(8) << true;
    QTest::newRow("CR splits the line, focus stays")
        << QByteArray("CR") << QByteArray("onetwo\r\n") << qint64(3) << qint64(0)
        << QByteArray("one<P>\r\ntwo\r\n") << qint64(8) << false;
    QTest::newRow("CR replaces the selection, focus stays")
        << QByteArray("CR") << QByteArray("a bc") << qint64(1) << qint64(1)
        << QByteArray("a<P>\r\nbc") << qint64(6) << false;
    // With no line end after "text", the inserted CR LF creates a new, empty last line, and the
    // caret stands on it at 4 + 6 = 10.
    QTest::newRow("Command3D15 at the very end")
        << QByteArray("Command3D15") << QByteArray("text") << qint64(4) << qint64(0)
        << QByteArray("text<HR>\r\n") << qint64(10) << true;
    QTest::newRow("HR at the very end, focus stays")
        << QByteArray("HR") << QByteArray("text") << qint64(4) << qint64(0)
        << QByteArray("text<HR>\r\n") << qint64(10) << false;
    // The selection is "a", CR LF and "b", 4 bytes. Its line end goes with it, and the only one
    // left is the one the command writes.
    QTest::newRow("HR replaces a selection across CR LF, focus stays")
        << QByteArray("HR") << QByteArray("a\r\nbc") << qint64(0) << qint64(4)
        << QByteArray("<HR>\r\nc") << qint64(6) << false;
}

void CommandsTest::fixedTextReplacesSelection()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, document);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, caret);
    QFETCH(bool, focusToText1);

    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load(document, start, length);
    QWidget *elsewhere = editor.focusElsewhere();
    // Makes sure the button really took the focus. Otherwise the rows that expect the focus to
    // stay would compare against a widget that never had it.
    QCOMPARE(focus(), elsewhere);

    editor.run(command.constData());

    QCOMPARE(editor.text().wholeText(), expected);
    QCOMPARE(editor.text().selectionStart(), caret);
    QCOMPARE(editor.text().selectionLength(), qint64(0));
    if (focusToText1)
        QCOMPARE(focus(), &editor.text());
    else
        QCOMPARE(focus(), elsewhere);

    // A line break leaves the caret at the start of the line it began.
    if (expected.mid(caret - 2, 2) == "\r\n") {
        // Only rows whose caret directly follows a CR LF get here, such as "one<P>\r\ntwo" with
        // the caret at 8. The entity rows end in ";" and skip this part.
        DocumentBuffer &t = editor.text();
        QCOMPARE(
            t.SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(caret)),
            0L);
        // Lines count from 0, so any number above 0 means that the inserted CR LF really began a
        // new line in the editor's own view.
        QVERIFY(t.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                static_cast<unsigned long>(caret)) > 0);
    }
}

void CommandsTest::paragraphFromKeyboardMenuLeavesFocusOnButton()
{
    // Alt+I opens Insert, C chooses "&Carriage Return <P>", all while a button has the focus.
    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load("ab", 1, 0);
    QWidget *elsewhere = editor.focusElsewhere();

    QTest::keyClick(elsewhere, Qt::Key_I, Qt::AltModifier);
    // The menu may open only after further events have run. This waits for it while events are
    // processed, instead of looking once.
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("Insert"));
    // Sent to the popup itself, which handles the letter as the mnemonic of one of its items.
    QTest::keyClick(menu, Qt::Key_C);

    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(editor.text().wholeText(), QByteArray("a<P>\r\nb"));
    QCOMPARE(editor.text().selectionStart(), qint64(6));
    // The focus can come back a little later than the popup disappears, so this too is waited for
    // and not compared just once.
    QTRY_COMPARE(focus(), elsewhere);
}

void CommandsTest::clipboardRoundTrip_data()
{
    // One test body runs four times, differing only in how the commands are reached. The expected
    // texts, positions and focus are the same for all four ways.
    QTest::addColumn<Via>("via");
    QTest::newRow("menu items") << Via::MenuItem;
    QTest::newRow("buttons") << Via::Button;
    QTest::newRow("shortcuts in Text1") << Via::KeysInText1;
    QTest::newRow("shortcuts while a button has the focus") << Via::KeysOnAButton;
}

void CommandsTest::clipboardRoundTrip()
{
    QFETCH(Via, via);

    // Uses the real platform, so the text passes through the system clipboard and can be read and
    // changed there by the test.
    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    QClipboard *clipboard = QGuiApplication::clipboard();
    DocumentBuffer &text = editor.text();

    // The three ways to one command: its menu item, its button, and the key that runs it together
    // with Ctrl.
    struct Command {
        const char *item;
        const char *button;
        Qt::Key key;
    };
    const Command copy{"Copy", "Command3D12", Qt::Key_C};
    const Command cut{"Cut", "Command3D13", Qt::Key_X};
    const Command paste{"Paste", "Command3D14", Qt::Key_V};

    auto run = [&](const Command &c) {
        // A new spy for each run, so the count below covers this one command and not the ones run
        // before it.
        QSignalSpy triggered(editor.action(c.item), &QAction::triggered);
        switch (via) {
        case Via::MenuItem:
            editor.focusElsewhere();
            editor.run(c.item);
            break;
        case Via::Button:
            editor.run(c.button);
            break;
        case Via::KeysInText1:
            text.setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&text, c.key, Qt::ControlModifier);
            break;
        case Via::KeysOnAButton: {
            // This button runs Bold when clicked. The key combination sent to it must reach the
            // clipboard command and leave the document without tags.
            QWidget *b = editor.button("Command3D9");
            b->setFocus(Qt::TabFocusReason);
            QCOMPARE(focus(), b);
            QTest::keyClick(b, c.key, Qt::ControlModifier);
            break;
        }
        }
        // Menu item, button and keys all trigger the one action of the command.
        QCOMPARE(triggered.size(), 1);
    };

    editor.load("alpha beta gamma", 6, 4);

    // Copy must leave the text and the selection as they are, so the same selection serves for the
    // Cut that follows.
    run(copy);
    QCOMPARE(clipboard->text(), QStringLiteral("beta"));
    QCOMPARE(text.wholeText(), QByteArray("alpha beta gamma"));
    QCOMPARE(text.selectionStart(), qint64(6));
    QCOMPARE(text.selectionLength(), qint64(4));
    QCOMPARE(focus(), &text);

    // Copy has already put "beta" there. Without other text in between, the check after Cut would
    // pass even if Cut wrote nothing to the clipboard.
    clipboard->setText(QStringLiteral("other"));
    run(cut);
    QCOMPARE(clipboard->text(), QStringLiteral("beta"));
    // Both blanks around "beta" stay, so the text is now 12 bytes long, and position 12 below is
    // its very end.
    QCOMPARE(text.wholeText(), QByteArray("alpha  gamma"));
    QCOMPARE(text.selectionStart(), qint64(6));
    QCOMPARE(text.selectionLength(), qint64(0));
    QCOMPARE(focus(), &text);

    text.selectRange(12, 0);
    run(paste);
    QCOMPARE(text.wholeText(), QByteArray("alpha  gammabeta"));
    QCOMPARE(text.selectionStart(), qint64(16));
    QCOMPARE(text.selectionLength(), qint64(0));
    QCOMPARE(clipboard->text(), QStringLiteral("beta"));
    QCOMPARE(focus(), &text);

    // Paste replaces a selection.
    text.selectRange(0, 5);
    // "beta" is still on the clipboard after the first paste. It replaces the 5 bytes of "alpha",
    // and the caret ends at 4.
    run(paste);
    QCOMPARE(text.wholeText(), QByteArray("beta  gammabeta"));
    QCOMPARE(text.selectionStart(), qint64(4));
    QCOMPARE(text.selectionLength(), qint64(0));
}

void CommandsTest::nothingSelectedPutsEmptyText_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Copy") << QByteArray("Copy");
    QTest::newRow("Command3D12") << QByteArray("Command3D12");
    QTest::newRow("Cut") << QByteArray("Cut");
    QTest::newRow("Command3D13") << QByteArray("Command3D13");
}

void CommandsTest::nothingSelectedPutsEmptyText()
{
    QFETCH(QByteArray, command);
    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Gives the command something to overwrite: with an empty selection Copy and Cut still write,
    // and this text must be gone afterwards.
    clipboard->setText(QStringLiteral("previous"));
    editor.load("abc\r\n", 1, 0);
    editor.focusElsewhere();

    editor.run(command.constData());

    // QString compares a null and an empty string as equal, so either state of the clipboard
    // satisfies this line.
    QCOMPARE(clipboard->text(), QString());
    QCOMPARE(editor.text().wholeText(), QByteArray("abc\r\n"));
    QCOMPARE(editor.text().selectionStart(), qint64(1));
    QCOMPARE(focus(), &editor.text());
}

void CommandsTest::pasteOfEmptyClipboardRemovesSelection_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Paste, a selection")
        << QByteArray("Paste") << qint64(2) << qint64(2) << QByteArray("abef");
    QTest::newRow("Command3D14, a selection")
        << QByteArray("Command3D14") << qint64(2) << qint64(2) << QByteArray("abef");
    // With neither a selection nor clipboard text, Paste must leave the document alone, with the
    // caret still at 3.
    QTest::newRow("Paste, nothing selected")
        << QByteArray("Paste") << qint64(3) << qint64(0) << QByteArray("abcdef");
}

void CommandsTest::pasteOfEmptyClipboardRemovesSelection()
{
    QFETCH(QByteArray, command);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QByteArray, expected);

    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    QGuiApplication::clipboard()->clear();
    // A platform may report an empty clipboard as no data object or as one without text. Both
    // count, and the pointer is tested first so that null is not followed.
    QVERIFY(!QGuiApplication::clipboard()->mimeData() ||
            !QGuiApplication::clipboard()->mimeData()->hasText());
    editor.load("abcdef", start, length);
    editor.focusElsewhere();

    editor.run(command.constData());

    QCOMPARE(editor.text().wholeText(), expected);
    // The caret falls back to where the selection began: with "cd" removed from "abcdef" it is at
    // 2, between "ab" and "ef".
    QCOMPARE(editor.text().selectionStart(), start);
    QCOMPARE(editor.text().selectionLength(), qint64(0));
    QCOMPARE(focus(), &editor.text());
}

void CommandsTest::pasteWritesLineEndsAsCrLf_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("LF") << QStringLiteral("one\ntwo\nthree") << QByteArray("one\r\ntwo\r\nthree");
    // A pair that is already right must stay one line end and not become CR CR LF.
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << QByteArray("a\r\nb");
    // Each LF becomes its own CR LF, also at the start, at the end and twice in a row, so no empty
    // line is lost.
    QTest::newRow("empty lines") << QStringLiteral("\nx\n\ny\n")
                                 << QByteArray("\r\nx\r\n\r\ny\r\n");
}

void CommandsTest::pasteWritesLineEndsAsCrLf()
{
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, inserted);

    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    QGuiApplication::clipboard()->setText(clipboard);
    // The caret stands between the brackets, so text lost or added at either end of the paste
    // shows up next to one of them.
    editor.load("[]\r\n", 1, 0);

    editor.run("Command3D14");

    QCOMPARE(editor.text().wholeText(), "[" + inserted + "]\r\n");
    QCOMPARE(editor.text().selectionStart(), qint64(1 + inserted.size()));
    QCOMPARE(editor.text().selectionLength(), qint64(0));
    QCOMPARE(focus(), &editor.text());
}

void CommandsTest::pasteMakingLinesTooLongIsRefused_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("pasted");
    // Cyrillic letters of two bytes without a space, pasted between "<P>[" and "]</P>",
    // each byte weighing nonAsciiWeight in a long line: as many as the line may take
    // beside its 9 bytes of ASCII, and a letter more.
    const int atLimit =
        int((linecolouring::longLinesUpTo - 9) / (2 * linecolouring::nonAsciiWeight));
    // The 9 bytes are the 4 of "<P>[" and the 5 of "]</P>"; the line end is not counted. The cast
    // to int rounds down, so atLimit letters still fit, while one more adds 2 * nonAsciiWeight and
    // goes over. Both ways in, paste and drop, are tried on each side of that border.
    for (const bool dropped : {false, true}) {
        const char *how = dropped ? "dropped from another program" : "pasted";
        QTest::addRow("%s, up to the limit", how) << dropped << atLimit << true;
        QTest::addRow("%s, a letter past it", how) << dropped << atLimit + 1 << false;
    }
}

void CommandsTest::pasteMakingLinesTooLongIsRefused()
{
    QFETCH(bool, dropped);
    QFETCH(int, letters);
    QFETCH(bool, pasted);

    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    // U+0416 takes two bytes in UTF-8. The document itself is plain ASCII, so position 4, between
    // the brackets, is the same in bytes and characters.
    const QString text(letters, QChar(0x416));
    const QByteArray document("<P>[]</P>\r\n");
    editor.load(document, 4, 0);

    if (dropped) {
        // Dragged over the text box to between the brackets, and let go there.
        DocumentBuffer &box = editor.text();
        // The message takes the position as its second argument, so the first is just 0. The
        // vertical coordinate is the top of the line, and the 2 added to it moves the point into
        // the line.
        const QPoint at(int(box.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 4L)),
                        int(box.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 4L)) +
                            2);
        // The three events below hold only a pointer to this object, so it has to outlive all of
        // them.
        QMimeData data;
        data.setText(text);
        // Enter, move and drop are sent in the order in which a real drag delivers them. They go
        // to the viewport, the child widget of a scroll area that receives mouse and drag events.
        // sendEvent returns only when the event has been handled.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box.viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(box.viewport(), &drop);
    } else {
        platform.clipboard = text;
        editor.run("Command3D14");
    }

    if (pasted) {
        QVERIFY(platform.messages.isEmpty());
        // Compared with QVERIFY, so a failure reports just that the texts differ and does not
        // print these very long lines.
        QVERIFY(editor.text().wholeText() == "<P>[" + text.toUtf8() + "]</P>\r\n");
        // Each letter is two bytes, so the caret moves from 4 to 4 + 2 * letters. It is checked
        // for the paste only.
        if (!dropped)
            QCOMPARE(editor.text().selectionStart(), qint64(4 + 2 * letters));
        return;
    }
    // Exactly one message: a refusal must be neither silent nor announced twice.
    QCOMPARE(platform.messages.size(), 1);
    QCOMPARE(platform.messages.first().text,
             QStringLiteral("The text is too long to paste here: its lines would be longer than "
                            "the editor can show. The document is unchanged."));
    QCOMPARE(platform.messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(editor.text().wholeText(), document);
    QCOMPARE(editor.text().selectionStart(), qint64(4));
    // Beyond the unchanged text, a refusal must not leave an undo step behind, or Ctrl+Z would
    // seem to do something.
    QVERIFY(!editor.text().isUndoAvailable());
    if (!dropped)
        QCOMPARE(focus(), &editor.text());
}

// The refusal through the real platform: a real message box, answered by Escape, and
// the keyboard back in the text box with the document as it was.
void CommandsTest::refusedPasteIsSaidInARealMessageBox()
{
    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    // The line's 9 ASCII bytes are left out of account here: this many letters weigh more than the
    // limit on their own.
    const int letters = int(linecolouring::longLinesUpTo / (2 * linecolouring::nonAsciiWeight)) + 1;
    QGuiApplication::clipboard()->setText(QString(letters, QChar(0x416)));
    const QByteArray document("<P>[]</P>\r\n");
    editor.load(document, 4, 0);

    QString said;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The command does not return until the message box is closed, so the box has to be answered
    // while the command is still running. The first function starts the command and the second is
    // given the open box.
    const bool shown = testutil::withModal([&] { editor.run("Command3D14"); },
                                           [&](QWidget *modal) {
                                               auto *box = qobject_cast<QMessageBox *>(modal);
                                               QVERIFY(box);
                                               // Text and icon are copied out here, because the box
                                               // may no longer exist once the command has returned.
                                               said = box->text();
                                               icon = box->icon();
                                               // Ends the box's own event loop. Unless the box
                                               // closes, the command never returns and the checks
                                               // below are not reached.
                                               QTest::keyClick(box, Qt::Key_Escape);
                                           });
    QVERIFY(shown);
    QCOMPARE(said, QStringLiteral("The text is too long to paste here: its lines would be longer "
                                  "than the editor can show. The document is unchanged."));
    // The fake platform records the same message as MessageIcon::Exclamation; on the real one it
    // appears with the warning icon.
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(editor.text().wholeText(), document);
    QCOMPARE(editor.text().selectionStart(), qint64(4));
    // The window's keyboard focus stays in the text box for when the window is active
    // again (the offscreen platform does not give activation back by itself).
    QCOMPARE(editor.form().focusWidget(), &editor.text());
}

void CommandsTest::pasteEncodesInTheDocumentsMode_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("utf8");

    // The \xE9 before the line end is not valid UTF-8, which makes this a single-byte document.
    // The UTF-8 row has the same word spelt with \xC3\xA9.
    const QByteArray latin = "caf\xE9\r\n";
    // A character with no byte of its own in the document is written as a decimal reference:
    // U+20AC is 8364.
    QTest::newRow("euro, single-byte")
        << latin << QStringLiteral("\u20AC") << QByteArray("caf\xE9&#8364;\r\n") << false;
    QTest::newRow("CJK, single-byte")
        << latin << QStringLiteral("\u4E2D") << QByteArray("caf\xE9&#20013;\r\n") << false;
    // In a QString this character is a pair of surrogates. It must give one reference, 128512 for
    // U+1F600, and not one for each half.
    QTest::newRow("outside the BMP, single-byte")
        << latin << QStringLiteral("\U0001F600") << QByteArray("caf\xE9&#128512;\r\n") << false;
    // U+00E9 fits in one byte, so it is written as \xE9 and not as a reference.
    QTest::newRow("Latin-1, single-byte")
        << latin << QStringLiteral("\u00E9") << QByteArray("caf\xE9\xE9\r\n") << false;
    // Line ends and characters are converted in the same paste: the LF becomes CR LF, the euro
    // sign a reference, and U+00F1 the byte \xF1.
    QTest::newRow("mixed lines, single-byte") << latin << QStringLiteral("\u20AC\n\u00F1")
                                              << QByteArray("caf\xE9&#8364;\r\n\xF1\r\n") << false;
    QTest::newRow("euro and CJK, UTF-8")
        << QByteArray("caf\xC3\xA9\r\n") << QStringLiteral("\u20AC\u4E2D")
        << QByteArray("caf\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\r\n") << true;
}

void CommandsTest::pasteEncodesInTheDocumentsMode()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, expected);
    QFETCH(bool, utf8);

    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    // Two bytes before the end is just before the CR LF, so the paste lands at the end of the
    // word, right after its accented letter.
    editor.load(document, document.size() - 2, 0);
    // The outcome depends on the mode, so it is verified before the paste. A row loaded in the
    // wrong mode fails here and not with a puzzling text.
    QCOMPARE(editor.text().isUtf8(), utf8);
    QGuiApplication::clipboard()->setText(clipboard);

    editor.run("Paste");

    QCOMPARE(editor.text().wholeText(), expected);
    QCOMPARE(editor.text().selectionStart(), qint64(expected.size() - 2));
    // A question mark is what a lossy conversion typically writes for a character it cannot
    // represent. No row has one in its document or clipboard, so finding one would mean that a
    // character was lost.
    QVERIFY(!editor.text().wholeText().contains('?'));
}

void CommandsTest::copyAndPasteKeepSingleByteDocumentExact()
{
    // Every byte value but the line-end bytes, which Paste writes as CR LF.
    QByteArray bytes;
    // 254 values, NUL among them. The 7 bytes added after the loop make 261 and bring in line ends
    // in the one form that Paste leaves as it is.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    bytes += "\r\nend\r\n";

    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    editor.load(bytes, 0, bytes.size());
    QVERIFY(!editor.text().isUtf8());

    editor.run("Command3D13");
    QCOMPARE(editor.text().wholeText(), QByteArray());
    // One character for each byte: nothing was dropped, and the NUL did not cut the text short.
    QCOMPARE(QGuiApplication::clipboard()->text().size(), bytes.size());
    // The two values skipped in the loop, 10 and 13, both lie below 0xE9, so that byte stands two
    // places earlier than its value.
    QCOMPARE(QGuiApplication::clipboard()->text().at(0xE9 - 2), QChar(0xE9));

    editor.run("Command3D14");
    // Cut emptied the document, so every byte here has been through the clipboard as a character
    // and back.
    QCOMPARE(editor.text().wholeText(), bytes);
}

void CommandsTest::otherClipboardKeysInText1RunTheCommands()
{
    // Shift+Delete, Ctrl+Insert and Shift+Insert go through the same commands, so a paste
    // gets CR LF line ends and character references, never the component's own "?".
    QtPlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    DocumentBuffer &text = editor.text();
    QClipboard *clipboard = QGuiApplication::clipboard();
    editor.load("caf\xE9 au lait\r\n", 0, 4);
    text.setFocus(Qt::OtherFocusReason);

    // Ctrl+Insert copies: the single byte \xE9 arrives on the clipboard as U+00E9, and the
    // document keeps its bytes.
    QTest::keyClick(&text, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("caf\u00E9"));
    QCOMPARE(text.wholeText(), QByteArray("caf\xE9 au lait\r\n"));

    // Position 4 is just behind the accented letter, so these 3 bytes are " au" with its leading
    // blank.
    text.selectRange(4, 3);
    QTest::keyClick(&text, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(clipboard->text(), QStringLiteral(" au"));
    QCOMPARE(text.wholeText(), QByteArray("caf\xE9 lait\r\n"));

    clipboard->setText(QStringLiteral("\u20AC\nx"));
    QTest::keyClick(&text, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(text.wholeText(), QByteArray("caf\xE9&#8364;\r\nx lait\r\n"));
    // The caret was at 4 after the cut. The reference takes 7 bytes, CR LF 2 and "x" 1, which
    // makes 14.
    QCOMPARE(text.selectionStart(), qint64(14));
    QCOMPARE(focus(), &text);
}

void CommandsTest::fontStepsFromInitialSize_data()
{
    // Enlarge adds 3 and Reduce takes off 1, so the two do not cancel out: from 9.75, one of each
    // gives 9.75 + 3 - 1 = 11.75.
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<double>("expected");
    QTest::newRow("Enlarge") << QByteArrayList{"EFont"} << 12.75;
    QTest::newRow("Reduce") << QByteArrayList{"Rfont"} << 8.75;
    QTest::newRow("Enlarge twice") << QByteArrayList{"EFont", "EFont"} << 15.75;
    QTest::newRow("Enlarge, Reduce") << QByteArrayList{"EFont", "Rfont"} << 11.75;
    QTest::newRow("Reduce three times") << QByteArrayList{"Rfont", "Rfont", "Rfont"} << 6.75;
}

void CommandsTest::fontStepsFromInitialSize()
{
    QFETCH(QByteArrayList, steps);
    QFETCH(double, expected);

    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    // The expected sizes in the table count from this one. If the initial size changes, this line
    // fails first and shows why the rows no longer fit.
    QCOMPARE(editor.text().fontSize(), 9.75);
    for (const QByteArray &step : steps)
        editor.run(step.constData());
    QCOMPARE(editor.text().fontSize(), expected);
}

void CommandsTest::fontStepsChangeOnlyTheSize_data()
{
    QTest::addColumn<bool>("focusInText1");
    QTest::newRow("focus in Text1") << true;
    QTest::newRow("focus on a button") << false;
}

void CommandsTest::fontStepsChangeOnlyTheSize()
{
    QFETCH(bool, focusInText1);

    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    DocumentBuffer &text = editor.text();
    const QByteArray document = "Hello\r\nWorld <B>x</B>\r\n";
    // Selects "lo", the line end and "Wor". A selection across two lines shows whether a font step
    // disturbs it.
    editor.load(document, 3, 7);
    // Holds whichever widget has the focus before the steps. Unlike the tag commands, the font
    // steps must leave it there, in the text box or on the button.
    QWidget *before = &text;
    if (focusInText1)
        text.setFocus(Qt::OtherFocusReason);
    else
        before = editor.focusElsewhere();
    QCOMPARE(focus(), before);

    // Scintilla copies the font name into this buffer with a closing NUL, and the QByteArray below
    // reads up to it.
    char family[256] = {};
    text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, family);
    const QByteArray fontName(family);
    // Taken before any step, to be compared with the height after the last one.
    const long height = text.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);

    // The message gives sizes in hundredths of a point, so whole numbers can be compared: 9.75 + 3
    // is 1275, and each Reduce takes off 100.
    const struct {
        const char *item;
        long hundredths;
    } steps[] = {{"EFont", 1275}, {"Rfont", 1175}, {"Rfont", 1075}};
    for (const auto &step : steps) {
        editor.run(step.item);
        // Every style shows the one size, in the same face and weight.
        for (int style : {0, 1, int(QsciScintillaBase::STYLE_DEFAULT), 100}) {
            // A few styles stand for all: the first two, the default and a high number. A step
            // that changed just the default style would fail on the others.
            QCOMPARE(editor.style(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, style),
                     step.hundredths);
            QCOMPARE(editor.style(QsciScintillaBase::SCI_STYLEGETBOLD, style), 1L);
        }
        text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, 0UL, family);
        QCOMPARE(QByteArray(family), fontName);
        QCOMPARE(text.wholeText(), document);
        QCOMPARE(text.selectionStart(), qint64(3));
        QCOMPARE(text.selectionLength(), qint64(7));
        QCOMPARE(focus(), before);
    }
    // The lines are drawn taller after a net step up.
    QVERIFY(text.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL) > height);
}

void CommandsTest::reduceFontStopsAtSmallestSize()
{
    FakePlatform platform;
    Editor editor(platform);
    QVERIFY(editor.ready());
    DocumentBuffer &text = editor.text();
    editor.load("text\r\n", 2, 0);

    // Eight steps, from 8.75 down to 1.75. Quarters are exact in a double, so subtracting 1.0
    // again and again builds up no rounding error.
    for (double expected = 8.75; expected >= 1.0; expected -= 1.0) {
        editor.run("Rfont");
        QCOMPARE(text.fontSize(), expected);
    }
    const double smallest = DocumentBuffer::smallestFontSize();
    // The lower limit may not lie above 1.75, or the loop above would have met it. It must be
    // above 0 so that the text keeps a height.
    QVERIFY(smallest > 0 && smallest <= 1.75);
    // The size is now 1.75, and the first of these steps must already land on the smallest size.
    // The other four must change nothing.
    for (int i = 0; i < 5; ++i) {
        editor.run("Rfont");
        QCOMPARE(text.fontSize(), smallest);
        QVERIFY(text.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL) > 0);
    }
    QCOMPARE(text.wholeText(), QByteArray("text\r\n"));

    editor.run("EFont");
    // The steps refused at the bottom are not remembered: Enlarge counts from the smallest size
    // itself and takes effect at once.
    QCOMPARE(text.fontSize(), smallest + 3);
    editor.run("EFont");
    QCOMPARE(text.fontSize(), smallest + 6);
}

void CommandsTest::everyCommandIsOneUndoStep_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<qint64>("length");

    const char *const commands[] = {"Command3D1",  "Command3D7",  "Command3D9", "Command3D10",
                                    "Command3D11", "Title",       "LT",         "GT",
                                    "Ampersand",   "Umlaut",      "ntilde",     "Command3D8",
                                    "CR",          "Command3D15", "HR",         "Cut",
                                    "Command3D13", "Paste",       "Command3D14"};
    for (const char *command : commands) {
        // Cut with nothing selected changes nothing, so it has nothing to undo.
        if (!QByteArray(command).contains("Cut") && QByteArray(command) != "Command3D13")
            QTest::addRow("%s, nothing selected", command) << QByteArray(command) << qint64(0);
        // 19 rows with a selection, and 17 without one, as the two Cut commands are left out
        // there.
        QTest::addRow("%s, a selection", command) << QByteArray(command) << qint64(5);
    }
}

void CommandsTest::everyCommandIsOneUndoStep()
{
    QFETCH(QByteArray, command);
    QFETCH(qint64, length);

    FakePlatform platform;
    // The clipboard text has a line end in it, so Paste is tested as one undo step even when it
    // writes two lines.
    platform.clipboard = QStringLiteral("p\nq");
    Editor editor(platform);
    QVERIFY(editor.ready());
    DocumentBuffer &text = editor.text();
    editor.load("abc d\r\nef", 3, 0);

    // Typing just before: the command must not merge into the typing's undo step.
    text.setFocus(Qt::OtherFocusReason);
    // The typed "x" goes in at 3 and makes an undo step of its own, which the command under test
    // could wrongly be joined to.
    QTest::keyClick(&text, Qt::Key_X);
    const QByteArray before = "abcx d\r\nef";
    QCOMPARE(text.wholeText(), before);

    // Position 5 is just before the "d". A length of 5 takes "d", the line end and "ef", up to the
    // very end of the document; a length of 0 only puts the caret there.
    text.selectRange(5, length);
    editor.focusElsewhere();
    editor.run(command.constData());
    const QByteArray after = text.wholeText();
    // A command that did nothing would otherwise pass part of the checks below, since there would
    // be no difference to undo.
    QVERIFY(after != before);

    text.setFocus(Qt::OtherFocusReason);
    // A single Ctrl+Z must take back the whole command, both tags of a pair or the removal and the
    // insertion, and leave the typed "x" in place.
    QTest::keyClick(&text, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text.wholeText(), before);
    QTest::keyClick(&text, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text.wholeText(), after);
    QTest::keyClick(&text, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text.wholeText(), before);
    // Ctrl+Shift+Z must redo just as Ctrl+Y does, so the command is undone once more and brought
    // back by the other key.
    QTest::keyClick(&text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(text.wholeText(), after);

    // The typing is its own step, and the first one.
    text.SendScintilla(QsciScintillaBase::SCI_UNDO);
    // The first of these two undoes the command and the second the typed "x".
    text.SendScintilla(QsciScintillaBase::SCI_UNDO);
    QCOMPARE(text.wholeText(), QByteArray("abc d\r\nef"));
    // Nothing is left to undo: loading the document is not a step, so a user cannot undo back to
    // the time before it.
    QCOMPARE(text.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0L);
}

// Supplies main() with the application object that widgets need, and runs the slots of the class.
// The class is declared in a .cpp file, so its generated moc code has to be included here as well.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
