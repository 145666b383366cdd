// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up state, fonts and pictures, status hints, focus following the
// pointer, tab order, the menu tree, and every menu item and button reaching its command.
#include "buffer/documentbuffer.h"
#include "buffer/keytable.h"
#include "dialogbase/dialog.h"
#include "document/editorsettings.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "main/commandtable.h"
#include "main/mainwindow.h"
#include "main/textmenu.h"
#include "testutil.h"
#include "widgets/twips.h"
#include "widgets/widgets3d.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

namespace {

// The ways the user reaches a command.
enum class Way { MenuItem, Button, ContextMenu, Shortcut };

// A menu item that runs a command, one that opens a submenu, a menu of the menu bar.
enum class Item { Command, Submenu, BarMenu };

// Tests that cancel every file dialog compare the title with this again afterwards, so a command
// that took up a file name would show there.
const QString untitledCaption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");

// Every item of the menu bar in order: path of item names, caption, shortcut.
const struct {
    // Object names joined by '/', so "Edit/Font/EFont" is the item EFont in the submenu Font of
    // the menu Edit. A parent stands directly before its children because collectMenu() walks
    // depth first.
    const char *path;
    // The '&' of the access key is part of QAction::text() and so belongs here. Bytes such as
    // "\xc3\xb6" are one letter once menuTree() has decoded them.
    const char *caption; // UTF-8
    // Written as QKeySequence::PortableText writes it; an item without a shortcut gives an empty
    // string there, so "" stands for none.
    const char *shortcut;
} expectedMenus[] = {
    {"File", "&File", ""},
    {"File/New", "&New", ""},
    {"File/Open", "&Open...", ""},
    {"File/SaveAs", "Save &As...", ""},
    {"File/MnuFileClose", "&Close", ""},
    {"File/Exit", "E&xit", ""},
    {"Edit", "&Edit", ""},
    {"Edit/Cut", "&Cut", "Ctrl+X"},
    {"Edit/Copy", "C&opy", "Ctrl+C"},
    {"Edit/Paste", "&Paste", "Ctrl+V"},
    {"Edit/Font", "&Font", ""},
    {"Edit/Font/EFont", "&Enlarge Font", ""},
    {"Edit/Font/Rfont", "&Reduce Font", ""},
    {"Insert", "&Insert", ""},
    {"Insert/Title", "&Title", ""},
    {"Insert/Anchor", "&Anchor", ""},
    {"Insert/LText", "&HyperText", ""},
    {"Insert/Graphics", "&Graphics", ""},
    {"Insert/List", "Li&st", ""},
    {"Insert/List/Bulletlist", "&Bulleted", ""},
    {"Insert/List/Numlist", "&Numbered", ""},
    {"Insert/List/Descrlist", "&Descriptive", ""},
    {"Insert/Address", "A&ddress", ""},
    {"Insert/CR", "&Carriage Return <P>", ""},
    {"Insert/HR", "Horiz. &Rule <HR>", ""},
    {"Insert/SpeChars", "S&pecial Characters", ""},
    {"Insert/SpeChars/LT", "<", ""},
    {"Insert/SpeChars/GT", ">", ""},
    {"Insert/SpeChars/Ampersand", "Ampersand", ""},
    {"Insert/SpeChars/Umlaut", "\xc3\xb6", ""},
    {"Insert/SpeChars/ntilde", "\xc3\xb1", ""},
    {"About", "&About", ""},
    {"About/Help", "&Help", ""},
    {"About/Copyrite", "&About", ""},
};

// Makes one line per item, such as "Edit/Cut|&Cut|Ctrl+X". menuTree() joins the fields of
// expectedMenus in the same way, so a change of format must be made in both places. Portable text
// keeps the result the same on every platform and in every language.
QString describe(QAction *a, const QString &path)
{
    return path + QLatin1Char('|') + a->text() + QLatin1Char('|') +
           a->shortcut().toString(QKeySequence::PortableText);
}

// Appends to both lists without clearing them, so the recursion can share them. The entry at one
// index of out describes the action at the same index of all.
void collectMenu(const QList<QAction *> &actions, const QString &prefix, QStringList &out,
                 QList<QAction *> &all)
{
    for (QAction *a : actions) {
        // The test for an empty prefix keeps a leading '/' off the menus of the bar: "File" first,
        // then "File/New" below it.
        const QString path = prefix.isEmpty() ? a->objectName() : prefix + '/' + a->objectName();
        out << describe(a, path);
        all << a;
        // menu() is null for an item that runs a command, which ends the recursion there.
        if (a->menu())
            collectMenu(a->menu()->actions(), path, out, all);
    }
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows of a test from the slot of the same
// name with _data. init() and cleanup() run around every row, so each row gets a window of its own
// and no row sees the text, focus or clipboard another one left.
class MainTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsUntitledEmptyWithFocusInText1();
    void fontsColoursAndIcon();
    void picturesNameTheirCommands_data();
    void picturesNameTheirCommands();

    void statusHints_data();
    void statusHints();
    void pointerOverText1TakesTheFocusWithoutAClick();
    void tabOrder();

    void menuTree();
    void submenuItemsAreToldAsSubmenus_data();
    void submenuItemsAreToldAsSubmenus();
    void dialogCommandsOpenTheirWindowModally_data();
    void dialogCommandsOpenTheirWindowModally();
    void editingCommandsChangeTheBuffer_data();
    void editingCommandsChangeTheBuffer();
    void clipboardShortcutsWorkWhereverTheFocusIs_data();
    void clipboardShortcutsWorkWhereverTheFocusIs();
    void fileCommandsReachTheirDialogsAndQuestions_data();
    void fileCommandsReachTheirDialogsAndQuestions();
    void helpButtonDoesNothing();

    void everyWayToACommandTriggersItsOneAction_data();
    void everyWayToACommandTriggersItsOneAction();
    void commandNamesShortcutsAndButtonPlacesAreUnique();

private:
    // Needed before any check of the focus: QApplication::focusWidget() is null as long as no
    // window of the program is active.
    void showAndActivate() { QVERIFY(m_editor->showActive()); }
    // Looks a control up by its object name, such as "Panel3D1"; Text1 and the labels are reached
    // this way too.
    QWidget *control(const QString &name) const { return m_editor->control(name); }
    // Takes the name of a button or of a menu item alike; the data tables mix "Command3D22" and
    // "New" in one column. Tests with a local variable called trigger must write this->trigger().
    void trigger(const QString &name) { m_editor->run(name); }

    // Owns both the window and the platform it talks to. It is built anew in init(), so it is null
    // only outside a test.
    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
    // Points into m_editor. Tests read from it what the window asked of the system (messages, file
    // dialogs, print jobs, clipboard) and queue the answers in it.
    FakePlatform *m_platform = nullptr;
    // Also points into m_editor, and is valid from init() to cleanup().
    MainWindow *m_form = nullptr;
};

// The size is given in twips: at 15 twips to the pixel, 12000 x 9000 comes to the 800 x 600 named
// below. The pixel positions in statusHints_data() depend on this size.
void MainTest::init()
{
    // 800 x 600 pixels: the panel buttons have gaps between them.
    m_editor = std::make_unique<fixtures::ScriptedEditor>(QSize(12000, 9000));
    // Both pointers are set only after the editor exists, since they are addresses of its members.
    m_platform = &m_editor->platform;
    m_form = &m_editor->window;
}

// Runs after a failed test as well, so the settings file never carries over into the next row.
void MainTest::cleanup()
{
    // The walk of the table turns the aids on and off; the next window starts with none.
    QFile::remove(editorsettings::path());
    // The borrowed pointers go before their owner, so neither is left pointing at a destroyed
    // object.
    m_form = nullptr;
    m_platform = nullptr;
    m_editor.reset();
}

// Watches the title while the window comes up, rather than only reading it at the end; a caption
// that was wrong for a moment would otherwise go unnoticed.
void MainTest::startsUntitledEmptyWithFocusInText1()
{
    // The caption is final before the window is first shown.
    QCOMPARE(m_form->windowTitle(), untitledCaption);
    QStringList captionsSeen;
    // Overrides a virtual function and declares no signals or slots, so this local class can do
    // without Q_OBJECT, which a local class may not have.
    struct ShowWatcher : QObject {
        QStringList *seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // Show records the title the window appears with, WindowTitleChange every later change
            // while the filter is installed.
            if (e->type() == QEvent::Show || e->type() == QEvent::WindowTitleChange)
                *seen << static_cast<QWidget *>(o)->windowTitle();
            // False passes the event on to the window; true would swallow it and the window would
            // miss its own show event.
            return false;
        }
    } watcher;
    watcher.seen = &captionsSeen;
    m_form->installEventFilter(&watcher);
    showAndActivate();
    // The watcher lives on this function's stack and has seen enough once the window is active.
    m_form->removeEventFilter(&watcher);
    // With an empty list the loop below would compare nothing and still pass.
    QVERIFY(!captionsSeen.isEmpty());
    for (const QString &caption : captionsSeen)
        QCOMPARE(caption, untitledCaption);

    QCOMPARE(m_form->objectName(), QStringLiteral("MainForm"));
    QCOMPARE(QApplication::focusWidget(), m_form->buffer());
    QCOMPARE(m_form->buffer()->objectName(), QStringLiteral("Text1"));
    QCOMPARE(m_form->buffer()->wholeText(), QByteArray());
    QCOMPARE(m_form->hintLabel()->text(), QString());
    // The label is empty at the start but present: a hint changes its text, not its visibility.
    QVERIFY(m_form->hintLabel()->isVisible());
}

// Needs no visible window; fonts, palette, icon and window flags are all set by the time the
// window is constructed.
void MainTest::fontsColoursAndIcon()
{
    // Text1: "MS Sans Serif" or the installed face put in its place, 9.75 points, bold.
    char face[256] = {};
    // Scintilla writes the name of the face into the buffer as UTF-8 with a closing zero, so it is
    // asked for a pointer instead of a return value.
    m_form->buffer()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                                    static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                                    face);
    const QString family = QString::fromUtf8(face);
    // QFontInfo tells the family that font matching really chose. Both sides therefore agree on a
    // machine without "MS Sans Serif", where the name itself would not.
    QCOMPARE(family, QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family());
    QVERIFY2(!QFontDatabase::isFixedPitch(family), qPrintable(family));
    QCOMPARE(m_form->buffer()->fontSize(), 9.75);
    QVERIFY(m_form->buffer()->SendScintilla(
        QsciScintillaBase::SCI_STYLEGETBOLD,
        static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)));

    // Label1: the same face, 8.25 points, not bold.
    const QFont hint = m_form->hintLabel()->font();
    // Compared through QFontInfo for the same reason: the label's QFont may still carry the
    // requested name.
    QCOMPARE(QFontInfo(hint).family(), family);
    QCOMPARE(hint.pointSizeF(), 8.25);
    QVERIFY(!hint.bold());

    // Light grey everywhere: the window, its surface, the panel and the hint label.
    const QColor grey(192, 192, 192);
    // The cast gives all entries of the braced list one type, without which the loop would not
    // compile.
    for (QWidget *w : {static_cast<QWidget *>(m_form), m_form->centralWidget(),
                       control(QStringLiteral("Panel3D1")), control(QStringLiteral("Label1"))}) {
        QCOMPARE(w->palette().color(w->backgroundRole()), grey);
        // Qt paints the palette's background of a child only when autoFillBackground is set; a
        // top-level window is filled anyway, hence the exception for m_form.
        QVERIFY(w->autoFillBackground() || w == m_form);
    }

    // The window's own icon, drawn at 32 x 32.
    QVERIFY(!m_form->windowIcon().pixmap(32, 32).isNull());
    QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The command column is the text that both the tool tip and the accessible name must contain,
// whatever else they say.
void MainTest::picturesNameTheirCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QSize>("pictureSize");

    // One picture size for each group of buttons; a button moved to another group needs the size
    // of that group.
    const QSize row(24, 22), heading(31, 26), rule(37, 31), panel(32, 32);
    QTest::newRow("Command3D22") << "Command3D22"
                                 << "New" << row;
    QTest::newRow("Command3D23") << "Command3D23"
                                 << "Open" << row;
    QTest::newRow("Command3D25") << "Command3D25"
                                 << "Save As" << row;
    QTest::newRow("Command3D24") << "Command3D24"
                                 << "Print" << row;
    QTest::newRow("Command3D12") << "Command3D12"
                                 << "Copy" << row;
    QTest::newRow("Command3D13") << "Command3D13"
                                 << "Cut" << row;
    QTest::newRow("Command3D14") << "Command3D14"
                                 << "Paste" << row;
    QTest::newRow("Command3D9") << "Command3D9"
                                << "Bold" << row;
    QTest::newRow("Command3D10") << "Command3D10"
                                 << "Italic" << row;
    QTest::newRow("Command3D11") << "Command3D11"
                                 << "Underline" << row;
    // For n = 3 this gives the row "Command3D3" with the command "Heading 3".
    for (int n = 1; n <= 7; ++n)
        QTest::addRow("Command3D%d", n) << QStringLiteral("Command3D%1").arg(n)
                                        << QStringLiteral("Heading %1").arg(n) << heading;
    QTest::newRow("Command3D8") << "Command3D8"
                                << "Paragraph" << heading;
    QTest::newRow("Command3D15") << "Command3D15"
                                 << "Horizontal Rule" << rule;
    QTest::newRow("Command3D16") << "Command3D16"
                                 << "HyperText" << panel;
    QTest::newRow("Command3D17") << "Command3D17"
                                 << "Graphics" << panel;
    QTest::newRow("Command3D18") << "Command3D18"
                                 << "Anchor" << panel;
    QTest::newRow("Command3D21") << "Command3D21"
                                 << "Address" << panel;
    QTest::newRow("Command3D26") << "Command3D26"
                                 << "Bulleted List" << panel;
    QTest::newRow("Command3D28") << "Command3D28"
                                 << "Numbered List" << panel;
    QTest::newRow("Command3D27") << "Command3D27"
                                 << "Descriptive List" << panel;
    QTest::newRow("Command3D19") << "Command3D19"
                                 << "Help" << panel;
}

// Looks for a PictureButton and not just a widget, so a control of that name but another type
// fails at the first check.
void MainTest::picturesNameTheirCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, command);
    QFETCH(QSize, pictureSize);

    auto *b = m_form->findChild<PictureButton *>(button);
    QVERIFY(b);
    // The button shows only its picture, so its meaning has to come from the tool tip and the
    // accessible name checked at the end.
    QCOMPARE(b->text(), QString());
    // The picture is then fetched at exactly this size, so a wrong icon size is reported before
    // the pixels are looked at.
    QCOMPARE(b->iconSize(), pictureSize);
    const QPixmap picture = b->icon().pixmap(pictureSize);
    QVERIFY2(!picture.isNull(), "no picture");
    // Drawn, not blank: more than one colour in it.
    const QImage image = picture.toImage();
    // A set keeps each colour once, so a picture filled evenly with one colour ends with a size of
    // 1 and fails.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 1);
    // The comparison ignores case and allows more text around the command's name.
    QVERIFY2(b->toolTip().contains(command, Qt::CaseInsensitive), qPrintable(b->toolTip()));
    QVERIFY2(b->accessibleName().contains(command, Qt::CaseInsensitive),
             qPrintable(b->accessibleName()));
}

// A hint of "" means the pointer clears the label; "previous" is the text statusHints() puts there
// itself, so it means the label was left alone.
void MainTest::statusHints_data()
{
    QTest::addColumn<QString>("target");
    // Where in the target, in its own pixels; (-1, -1) for its centre.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("hint");

    // No widget has a point at (-1, -1), so it cannot be mistaken for a real position.
    const QPoint centre(-1, -1);
    QTest::newRow("Command3D16") << "Command3D16" << centre << "HyperText";
    QTest::newRow("Command3D17") << "Command3D17" << centre << "Graphics";
    QTest::newRow("Command3D18") << "Command3D18" << centre << "Anchor";
    QTest::newRow("Command3D19") << "Command3D19" << centre << "Help";
    QTest::newRow("Command3D21") << "Command3D21" << centre << "Insert Address";
    QTest::newRow("Command3D26") << "Command3D26" << centre << "Bulleted List";
    QTest::newRow("Command3D27") << "Command3D27" << centre << "Descriptive List";
    QTest::newRow("Command3D28") << "Command3D28" << centre << "Numbered List";
    // Between HyperText (16 to 56 pixels down) and Graphics (64 to 104).
    QTest::newRow("panel between its buttons") << "Panel3D1" << QPoint(36, 60) << "";
    // "surface" is no control's name; statusHints() turns it into the central widget.
    QTest::newRow("bare window surface") << "surface" << QPoint(3, 3) << "";
    QTest::newRow("Text1") << "Text1" << centre << "";
    QTest::newRow("Label1 leaves the hint") << "Label1" << centre << "previous";
    // Buttons of the top rows have tool tips but no hint, and passing over them must not wipe the
    // last one shown.
    QTest::newRow("top-row button leaves the hint") << "Command3D1" << centre << "previous";
    QTest::newRow("file button leaves the hint") << "Command3D22" << centre << "previous";
}

// Moves the pointer twice: first to a neutral spot, so that the second move really enters the
// target, then onto the target itself.
void MainTest::statusHints()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(QString, hint);

    showAndActivate();
    // Mouse events over a scroll area go to its viewport, so for Text1 the pointer is aimed there
    // and not at the frame around it.
    QWidget *w = target == QLatin1String("surface") ? m_form->centralWidget()
                 : target == QLatin1String("Text1") ? m_form->buffer()->viewport()
                                                    : control(target);
    QVERIFY(w);
    // QFETCH has made a local copy, so the marker can be replaced by the real centre.
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    else
        QCOMPARE(w->childAt(at), nullptr); // bare: no control there

    // Start from a spot with no hint of its own, then let the hint show something else.
    QTest::mouseMove(m_form->centralWidget(), QPoint(2, 2));
    // Set after the first move, which may itself clear the label. From here the three outcomes
    // differ: a new hint, an empty label, or "previous" still standing.
    m_form->hintLabel()->setText(QStringLiteral("previous"));
    QTest::mouseMove(w, at);
    // Waits and handles events until the text matches, as the hint need not change within the call
    // that moves the pointer.
    QTRY_COMPARE(m_form->hintLabel()->text(), hint);
    // The whole hint shows in the narrow label, never cut at its right edge.
    QLabel *label = m_form->hintLabel();
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px for %2 px at %3 pt")
                            .arg(label->fontMetrics().horizontalAdvance(label->text()))
                            .arg(label->contentsRect().width())
                            .arg(label->font().pointSizeF())));
}

// Puts the focus on a button each time before the pointer moves, because the text box has it from
// the start and the check would prove nothing.
void MainTest::pointerOverText1TakesTheFocusWithoutAClick()
{
    showAndActivate();
    QWidget *button = control(QStringLiteral("Command3D16"));
    QTest::mouseMove(button);
    // A hint is shown first so that the check after the move can tell that entering Text1 cleared
    // it.
    QCOMPARE(m_form->hintLabel()->text(), QStringLiteral("HyperText"));
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button);

    QTest::mouseMove(m_form->buffer()->viewport(), m_form->buffer()->viewport()->rect().center());
    QTRY_COMPARE(QApplication::focusWidget(), m_form->buffer());
    QCOMPARE(m_form->hintLabel()->text(), QString());
    // No click happened: nothing was selected or moved.
    QCOMPARE(m_form->buffer()->selectionStart(), 0);

    // Over the scroll bars of the text box as well.
    button->setFocus(Qt::TabFocusReason);
    // The scroll bars are widgets beside the viewport and get their own mouse events, so taking
    // the focus there has to work separately.
    QScrollBar *bar = m_form->buffer()->verticalScrollBar();
    QTest::mouseMove(bar, QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->buffer());
}

// Checks the order twice, by reading Qt's focus chain and by pressing the keys, since a widget may
// handle Tab itself and never use the chain.
void MainTest::tabOrder()
{
    // The order does not follow the numbers: 22 to 25 come after 16, and 28 comes before 27.
    const QStringList expected{
        "Text1",       "Command3D1",  "Command3D2",  "Command3D3",  "Command3D4",  "Command3D5",
        "Command3D6",  "Command3D7",  "Command3D8",  "Command3D9",  "Command3D10", "Command3D11",
        "Command3D12", "Command3D13", "Command3D14", "Command3D15", "Command3D16", "Command3D22",
        "Command3D23", "Command3D24", "Command3D25", "Command3D17", "Command3D18", "Command3D21",
        "Command3D26", "Command3D28", "Command3D27", "Command3D19"};

    showAndActivate();
    QStringList chain;
    QWidget *w = m_form->buffer();
    do {
        // The focus chain is a ring through every widget of the window, including labels and
        // panels, so those that Tab would skip are left out.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_form) && w->isEnabled())
            chain << w->objectName();
        // Because the chain is a ring, the walk comes back to the text box, and that ends the
        // loop.
        w = w->nextInFocusChain();
    } while (w != m_form->buffer());
    QCOMPARE(chain, expected);

    // The Tab key walks the buttons in that order, and comes round to Text1 after the last.
    control(QStringLiteral("Command3D1"))->setFocus(Qt::TabFocusReason);
    // Index 0 is Text1 and index 1 already has the focus, so the first press must lead to index 2.
    // The last of the 28 entries, Command3D19, is reached at i = 27.
    for (int i = 2; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), expected.at(i));
    }
    // One press more than the list has buttons, to check that the end joins the beginning.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->buffer());

    // Tab leaves Text1 for the first button, Shift+Tab for the last; Ctrl+Tab types a tab.
    QTest::keyClick(m_form->buffer(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.at(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_form->buffer());
    // Going backwards from Text1 must wrap to the end of the list.
    QTest::keyClick(m_form->buffer(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.last());
    m_form->buffer()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_form->buffer(), Qt::Key_Tab, Qt::ControlModifier);
    // Exactly one tab in the text also proves that the plain Tab and Shift+Tab presses before it
    // typed nothing.
    QCOMPARE(m_form->buffer()->wholeText(), QByteArray("\t"));
    QCOMPARE(QApplication::focusWidget(), m_form->buffer());
}

// Compares the whole tree as a list of strings, so a missing, extra or misplaced item shows up as
// the first index that differs.
void MainTest::menuTree()
{
    QStringList expected;
    for (const auto &item : expectedMenus)
        expected << QString::fromUtf8(item.path) + '|' + QString::fromUtf8(item.caption) + '|' +
                        QString::fromLatin1(item.shortcut);
    QStringList actual;
    QList<QAction *> all;
    // The empty prefix marks the level of the menu bar.
    collectMenu(m_form->menuBar()->actions(), QString(), actual, all);
    QCOMPARE(actual, expected);

    for (QAction *a : all) {
        // A separator would need a line of its own in expectedMenus, since the walk does not skip
        // any action.
        QVERIFY2(!a->isSeparator(), qPrintable(a->objectName()));
        QVERIFY2(a->isEnabled() && a->isVisible(), qPrintable(a->objectName()));
        QVERIFY2(!a->isCheckable(), qPrintable(a->objectName()));
        // describe() shows only the first shortcut, so a second one would pass the comparison
        // above unseen.
        QVERIFY2(a->shortcuts().size() <= 1, qPrintable(a->objectName()));
        if (a->menu()) {
            // The action and the menu it opens share one name, so the names in a path hold for
            // both.
            QCOMPARE(a->menu()->objectName(), a->objectName());
            QVERIFY(a->menu()->isEnabled());
        }
    }
    // The menus sit on the window's own menu bar.
    QCOMPARE(m_form->menuBar()->parentWidget(), m_form);
    // isVisibleTo() asks whether the bar would show along with its window; the window itself is
    // not shown in this test.
    QVERIFY(m_form->menuBar()->isVisibleTo(m_form));
}

// The path uses object names, the name column what a screen reader says: the caption without its
// '&', so SpeChars is read as "Special Characters".
void MainTest::submenuItemsAreToldAsSubmenus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Item>("item");
    QTest::newRow("Font") << "Edit/Font"
                          << "Font" << Item::Submenu;
    QTest::newRow("List") << "Insert/List"
                          << "List" << Item::Submenu;
    QTest::newRow("Special Characters") << "Insert/SpeChars"
                                        << "Special Characters" << Item::Submenu;
    // A menu of the bar opens a menu as well but is told differently from a submenu, so it has a
    // kind of its own.
    QTest::newRow("File on the menu bar") << "File"
                                          << "File" << Item::BarMenu;
    QTest::newRow("Enlarge Font") << "Edit/Font/EFont"
                                  << "Enlarge Font" << Item::Command;
    QTest::newRow("New") << "File/New"
                         << "New" << Item::Command;
}

// A reader walks the menus from the menu bar: an item that opens a submenu expands, is
// expanded while the submenu shows, has a popup and holds the submenu; a command's item
// has none; the menus of the menu bar hold theirs as Qt tells them.
void MainTest::submenuItemsAreToldAsSubmenus()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(Item, item);
    // The search starts at the menu bar and goes down by accessible children only, the way a
    // screen reader has to go.
    QAccessibleInterface *holder = QAccessible::queryAccessibleInterface(m_form->menuBar());
    QAccessibleInterface *found = nullptr;
    for (const QString &step : path.split(QLatin1Char('/'))) {
        // From the second step on, the item found last holds its menu as child 0, and the next
        // name is looked for in that menu. "Edit/Font/EFont" thus goes from the bar to Edit,
        // through Edit's menu to Font, and through Font's menu to EFont.
        if (found)
            holder = found->child(0);
        QVERIFY2(holder, qPrintable(step));
        found = nullptr;
        for (int i = 0; i < holder->childCount() && !found; ++i)
            if (holder->child(i)->object()->objectName() == step)
                found = holder->child(i);
        QVERIFY2(found, qPrintable(step));
        // Going up, going down and asking for the index must all agree, or a reader that moves
        // between levels would lose its place.
        QCOMPARE(found->parent(), holder);
        QCOMPARE(holder->child(holder->indexOfChild(found)), found);
    }
    QCOMPARE(found->role(), QAccessible::MenuItem);
    QCOMPARE(found->text(QAccessible::Name), name);
    // The interface stands for the action, not for a widget, so the menu can be reached from it
    // below.
    auto *action = qobject_cast<QAction *>(found->object());
    QVERIFY(action);
    // A command ends here: with no child there is nothing more to ask it.
    if (item == Item::Command) {
        QVERIFY(!found->state().hasPopup);
        QVERIFY(!found->state().expandable);
        QCOMPARE(found->childCount(), 0);
        return;
    }
    // A menu of the bar still holds its menu as a child, but must not call itself expandable.
    if (item == Item::BarMenu) {
        QVERIFY(!found->state().expandable);
        QCOMPARE(found->child(0)->object(), action->menu());
        return;
    }
    QVERIFY(found->state().hasPopup);
    QVERIFY(found->state().expandable);
    // Asked while the submenu is closed; the same state is asked again once it is open.
    QVERIFY(!found->state().expanded);
    QCOMPARE(found->childCount(), 1);
    QCOMPARE(found->child(0)->role(), QAccessible::PopupMenu);
    QCOMPARE(found->child(0)->object(), action->menu());
    QCOMPARE(found->indexOfChild(found->child(0)), 0);
    QVERIFY(found->actionInterface());
    // Showing the menu is the one action offered, so a reader does not announce the item as
    // something to press.
    QCOMPARE(found->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::showMenuAction()});
    action->menu()->popup(QPoint(0, 0));
    // The popup may take a moment to show, and the expanded state follows its visibility.
    QVERIFY(QTest::qWaitFor([&] { return action->menu()->isVisible(); }));
    QVERIFY(found->state().expanded);
    // Closed again so that no popup is left holding the keyboard and mouse.
    action->menu()->hide();
}

// Each dialog gives one row for its button and one for its menu item, both expecting the same
// window; the eight dialogs give 15 rows.
void MainTest::dialogCommandsOpenTheirWindowModally_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("close"); // the button that closes the window, writing nothing

    const struct {
        // Null for a dialog that no button opens; only the menu item then gets a row.
        const char *button;
        const char *item;
        const char *window;
        const char *caption;
        const char *close;
    } dialogs[] = {
        {"Command3D16", "LText", "LINKTEXT", "HyperText", "Command2"},
        {"Command3D17", "Graphics", "LinkGraph", "Graphics", "CANCELBUT"},
        {"Command3D18", "Anchor", "Anchor1", "Anchor", "Command2"},
        {"Command3D21", "Address", "AddressForm", "Address", "Command2"},
        {"Command3D26", "Bulletlist", "Bulleted", "Bulleted List", "Command4"},
        {"Command3D28", "Numlist", "Numbered", "Numbered List", "Command2"},
        {"Command3D27", "Descrlist", "Descriptive", "Descriptive List", "Command4"},
        {nullptr, "Copyrite", "AboutFrm", "About HTML Tapestrel", "Command1"},
    };
    for (const auto &d : dialogs) {
        // newRow() must not be given a null name, and without a button there is nothing to press.
        if (d.button)
            QTest::newRow(d.button) << d.button << d.window << d.caption << d.close;
        QTest::newRow(d.item) << d.item << d.window << d.caption << d.close;
    }
}

// The command blocks while its dialog is open, so the checks are gathered in a callback that runs
// meanwhile and are compared after the command has returned.
void MainTest::dialogCommandsOpenTheirWindowModally()
{
    QFETCH(QString, trigger);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, close);

    showAndActivate();
    QVERIFY(fixtures::setBytes(*m_form->buffer(), "one two three"));
    // Selects "two": offset 4, length 3. Closing the dialog must leave both the text and this
    // selection as they are.
    m_form->buffer()->selectRange(4, 3);
    QString seenName, seenCaption;
    // The callbacks only record. A QVERIFY inside one would return from the lambda alone, before
    // the close button is clicked, and leave the modal window open.
    bool modal = false, ownedByMain = false, checked = false, closedByButton = false;
    bool closedBeforeReturn = false;
    QPoint seenPlace, centred;
    const bool opened = testutil::withModal(
        [&] {
            // The local QString hides the method of the same name, hence this->.
            this->trigger(trigger);
            // The command has returned: the window it showed is gone.
            closedBeforeReturn = checked && !QApplication::activeModalWidget();
        },
        [&](QWidget *w) {
            seenName = w->objectName();
            seenCaption = w->windowTitle();
            modal = w->isModal();
            ownedByMain = w->parentWidget() == m_form;
            // Centred on the whole screen by the window's outer size.
            const QRect outer = w->frameGeometry();
            // The platform gives the screen in twips while the window is measured in pixels, so
            // the width is turned into twips, the rest halved and the result turned back. With a
            // screen of 12000 twips and a window 400 pixels wide, at 15 twips to the pixel: (12000
            // - 6000) / 2 = 3000 twips, which is 200 pixels.
            const QSize screen = m_platform->screen;
            seenPlace = outer.topLeft();
            centred = QPoint(
                twips::toPixels((screen.width() - twips::fromPixels(outer.width())) / 2.0),
                twips::toPixels((screen.height() - twips::fromPixels(outer.height())) / 2.0));
            // Tells the first callback that the window was really seen, so a command that returned
            // without showing one does not count as closed in time.
            checked = true;
            // The button is looked for in this window only; names like Command2 occur in several
            // dialogs.
            auto *b = w->findChild<QAbstractButton *>(close);
            if (b)
                QTest::mouseClick(b, Qt::LeftButton);
            // Stays false when there is no such button, so a wrong name fails the test instead of
            // crashing it.
            closedByButton = b && !w->isVisible();
        });
    QVERIFY2(opened, "no modal window opened");
    QVERIFY(checked);
    QCOMPARE(seenName, window);
    QCOMPARE(seenCaption, caption);
    QVERIFY(modal);
    QVERIFY(ownedByMain);
    QCOMPARE(seenPlace, centred);
    // Closed by its own button before the command returned.
    QVERIFY(closedByButton);
    QVERIFY(closedBeforeReturn);
    // Shown and gone again: nothing of it is left behind, and nothing else happened.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Looks among the children of the main window: the dialog must be destroyed, not merely
    // hidden, or each use would add another.
    QCOMPARE(m_form->findChild<QDialog *>(window), nullptr);
    QVERIFY(m_form->findChildren<Dialog *>().isEmpty());
    QCOMPARE(m_form->buffer()->wholeText(), QByteArray("one two three"));
    QCOMPARE(m_form->buffer()->selectionStart(), qint64(4));
    QCOMPARE(m_form->buffer()->selectionLength(), qint64(3));
    QVERIFY(m_platform->messages.isEmpty());
}

// All rows start from "one two three" with the clipboard holding "clip"; the rows differ in what
// is selected and what must come of it.
void MainTest::editingCommandsChangeTheBuffer_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QByteArray>("selected"); // the selection in "one two three"
    QTest::addColumn<QByteArray>("expected");
    // -1 means the selection has to stay as it was, in which case no caret position is compared.
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<QString>("focusAfter"); // the control that had it before: Command3D1

    // "two" selected, or the caret before "three" when nothing is.
    auto wrap = [](const char *trigger, const char *open, const char *close) {
        // Turned into QByteArray for the joins and the sizes below; the row keeps its own copies.
        const QByteArray o(open), c(close);
        // The caret ends behind the closing tag: for <B> that is 4 + 3 + 3 + 4 = 14 in "one
        // <B>two</B> three".
        QTest::addRow("%s around the selection", trigger)
            << trigger << QByteArray("two") << "one " + o + "two" + c + " three"
            << int(4 + o.size() + 3 + c.size()) << "clip"
            << "Text1";
        // With nothing selected the caret ends between the tags, ready for typing: for <B> that is
        // 8 + 3 = 11 in "one two <B></B>three".
        QTest::addRow("%s with nothing selected", trigger)
            << trigger << QByteArray() << "one two " + o + c + "three" << int(8 + o.size())
            << "clip"
            << "Text1";
    };
    for (int n = 1; n <= 7; ++n) {
        // Kept in a variable because its bytes are needed for the whole call; the temporaries for
        // the tags live until the call ends.
        const QByteArray name = "Command3D" + QByteArray::number(n);
        wrap(name.constData(), QByteArray("<H" + QByteArray::number(n) + ">").constData(),
             QByteArray("</H" + QByteArray::number(n) + ">").constData());
    }
    wrap("Command3D9", "<B>", "</B>");
    wrap("Command3D10", "<I>", "</I>");
    wrap("Command3D11", "<U>", "</U>");
    wrap("Title", "<TITLE>", "</TITLE>");

    // The text replaces the selection and the caret ends behind it: for "&lt;" that is 4 + 4 = 8.
    auto insert = [](const char *trigger, const char *text, const char *focus) {
        const QByteArray t(text);
        QTest::addRow("%s", trigger) << trigger << QByteArray("two") << "one " + t + " three"
                                     << int(4 + t.size()) << "clip" << focus;
    };
    insert("Command3D8", "<P>\r\n", "Text1");
    // The menu item inserts the same text as the button Command3D8 but leaves the focus where it
    // was; the same holds for HR and Command3D15.
    insert("CR", "<P>\r\n", "Command3D1");
    insert("Command3D15", "<HR>\r\n", "Text1");
    insert("HR", "<HR>\r\n", "Command3D1");
    insert("LT", "&lt;", "Text1");
    insert("GT", "&gt;", "Text1");
    insert("Ampersand", "&amp;", "Text1");
    insert("Umlaut", "&ouml;", "Text1");
    insert("ntilde", "&ntilde;", "Text1");

    // The clipboard holds "clip" beforehand.
    QTest::newRow("Cut") << "Cut" << QByteArray("two") << QByteArray("one  three") << 4 << "two"
                         << "Text1";
    // Only the word goes, so the spaces on both sides stay and two of them meet at offset 4, where
    // the caret is left.
    QTest::newRow("Command3D13") << "Command3D13" << QByteArray("two") << QByteArray("one  three")
                                 << 4 << "two"
                                 << "Text1";
    QTest::newRow("Copy") << "Copy" << QByteArray("two") << QByteArray("one two three") << -1
                          << "two"
                          << "Text1";
    QTest::newRow("Command3D12") << "Command3D12" << QByteArray("two")
                                 << QByteArray("one two three") << -1 << "two"
                                 << "Text1";
    // "clip" replaces "two" and the caret follows it: 4 + 4 = 8. The clipboard keeps its contents.
    QTest::newRow("Paste") << "Paste" << QByteArray("two") << QByteArray("one clip three") << 8
                           << "clip"
                           << "Text1";
    QTest::newRow("Command3D14") << "Command3D14" << QByteArray("two")
                                 << QByteArray("one clip three") << 8 << "clip"
                                 << "Text1";
    // The font steps change neither the text nor the selection nor the focus.
    QTest::newRow("EFont") << "EFont" << QByteArray("two") << QByteArray("one two three") << -1
                           << "clip"
                           << "Command3D1";
    QTest::newRow("Rfont") << "Rfont" << QByteArray("two") << QByteArray("one two three") << -1
                           << "clip"
                           << "Command3D1";
}

// One sequence serves every row: set up text, selection, clipboard and focus, trigger once, then
// compare all of them, so side effects show as well.
void MainTest::editingCommandsChangeTheBuffer()
{
    QFETCH(QString, trigger);
    QFETCH(QByteArray, selected);
    QFETCH(QByteArray, expected);
    QFETCH(int, caret);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, focusAfter);

    showAndActivate();
    DocumentBuffer *text = m_form->buffer();
    QVERIFY(fixtures::setBytes(*text, "one two three"));
    // Offset 8 is just before "three", the place the rows with nothing selected count from.
    if (selected.isEmpty())
        text->setSelectionStart(8);
    else
        text->selectRange(4, selected.size());
    m_platform->clipboard = QStringLiteral("clip");
    // Set last, and to a control other than Text1, so that a command that moves the focus can be
    // told from one that leaves it.
    control(QStringLiteral("Command3D1"))->setFocus(Qt::TabFocusReason);

    this->trigger(trigger);

    QCOMPARE(text->wholeText(), expected);
    if (caret >= 0) {
        QCOMPARE(text->selectionStart(), caret);
        QCOMPARE(text->selectionLength(), 0);
    } else {
        // Here the command must not touch the selection, so the selected bytes are compared
        // instead of a caret.
        QCOMPARE(text->selectedBytes(), selected);
    }
    QCOMPARE(m_platform->clipboard, clipboardAfter);
    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    // The text starts at 9.75 points; enlarging adds 3 and reducing takes off 1, so one step each
    // way does not lead back to the start.
    const double size = trigger == QLatin1String("EFont")   ? 12.75
                        : trigger == QLatin1String("Rfont") ? 8.75
                                                            : 9.75;
    QCOMPARE(text->fontSize(), size);
    // None of these commands may ask, warn or open a file dialog on the way.
    QVERIFY(m_platform->messages.isEmpty());
    QVERIFY(m_platform->fileDialogs.isEmpty());
}

// Runs each shortcut from the text box, from a button of the top rows and from one of the panel,
// three keys in three places.
void MainTest::clipboardShortcutsWorkWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("clipboardAfter");

    for (const char *focus : {"Text1", "Command3D1", "Command3D16"}) {
        QTest::addRow("Ctrl+X in %s", focus)
            << focus << int(Qt::Key_X) << QByteArray("one  three") << "two";
        QTest::addRow("Ctrl+C in %s", focus)
            << focus << int(Qt::Key_C) << QByteArray("one two three") << "two";
        // The clipboard holds a bare line feed, which must arrive in the text as CR LF, while the
        // clipboard itself stays unchanged.
        QTest::addRow("Ctrl+V in %s", focus)
            << focus << int(Qt::Key_V) << QByteArray("one clip\r\nboard three") << "clip\nboard";
    }
}

// The keys go to the focused control and not to the text box, so the window has to pick them up as
// shortcuts and apply them to Text1.
void MainTest::clipboardShortcutsWorkWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QByteArray, expected);
    QFETCH(QString, clipboardAfter);

    showAndActivate();
    DocumentBuffer *text = m_form->buffer();
    QVERIFY(fixtures::setBytes(*text, "one two three"));
    text->selectRange(4, 3);
    m_platform->clipboard = QStringLiteral("clip\nboard");
    QWidget *target = control(focus);
    target->setFocus(Qt::TabFocusReason);
    // Makes sure the key really starts from this control; otherwise a row for a button might
    // quietly test the text box.
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(text->wholeText(), expected);
    QCOMPARE(m_platform->clipboard, clipboardAfter);
    // All three shortcuts leave the focus in the text box, even when a button had it before.
    QCOMPARE(QApplication::focusWidget(), text);
}

// A button and the menu item for the same command have the same expectations, except where only
// one of them exists here.
void MainTest::fileCommandsReachTheirDialogsAndQuestions_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("fileDialog"); // -1: none
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("textAfter");
    QTest::addColumn<int>("printJobs");

    // Stored as int so that -1 can stand for no dialog at all.
    const int open = int(FileDialogKind::Open), saveAs = int(FileDialogKind::SaveAs);
    const QByteArray kept("kept text");
    // Every file dialog is cancelled and every question answered No.
    QTest::newRow("Command3D22") << "Command3D22" << -1 << "" << QByteArray() << 0;
    // New empties the text without asking, though the text was not saved.
    QTest::newRow("New") << "New" << -1 << "" << QByteArray() << 0;
    QTest::newRow("Command3D23") << "Command3D23" << open << "" << kept << 0;
    QTest::newRow("Open") << "Open" << open << "" << kept << 0;
    QTest::newRow("Command3D25") << "Command3D25" << saveAs << "" << kept << 0;
    QTest::newRow("SaveAs") << "SaveAs" << saveAs << "" << kept << 0;
    // No means close without saving: the text goes, and no file dialog appears.
    QTest::newRow("MnuFileClose") << "MnuFileClose" << -1 << "Save file before closing?"
                                  << QByteArray() << 0;
    // No means stay: the text is kept and the window must still be visible at the end.
    QTest::newRow("Exit") << "Exit" << -1 << "Are you sure you want to exit?" << kept << 0;
    // Printing asks nothing and opens no file dialog here; it hands over one job.
    QTest::newRow("Command3D24") << "Command3D24" << -1 << "" << kept << 1;
}

// The fake platform notes each request instead of showing it, so the test can compare what was
// asked after the command has returned.
void MainTest::fileCommandsReachTheirDialogsAndQuestions()
{
    QFETCH(QString, trigger);
    QFETCH(int, fileDialog);
    QFETCH(QString, question);
    QFETCH(QByteArray, textAfter);
    QFETCH(int, printJobs);

    showAndActivate();
    QVERIFY(fixtures::setBytes(*m_form->buffer(), "kept text"));
    // Queued before the command runs, as a question is answered during it. Rows that ask nothing
    // leave the answer unused.
    m_platform->answers.enqueue(MessageAnswer::No);

    this->trigger(trigger);

    if (fileDialog < 0) {
        QVERIFY(m_platform->fileDialogs.isEmpty());
    } else {
        // Exactly one request, so a second dialog after the cancelled first one would fail.
        QCOMPARE(m_platform->fileDialogs.size(), 1);
        const FileDialogRequest &request = m_platform->fileDialogs.first();
        QCOMPARE(int(request.kind), fileDialog);
        QCOMPARE(request.filter, QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|"
                                                "HTML Files (*.htm)|*.htm"));
        QCOMPARE(request.initialType, 2);
        // No name is suggested, because the document is still untitled.
        QCOMPARE(request.fileName, QString());
    }
    if (question.isEmpty()) {
        QVERIFY(m_platform->messages.isEmpty());
    } else {
        QCOMPARE(m_platform->messages.size(), 1);
        const MessageRequest &box = m_platform->messages.first();
        QCOMPARE(box.text, question);
        QCOMPARE(box.title, QStringLiteral("Tapestrel"));
        QVERIFY(box.buttons == MessageButtons::YesNo);
        QVERIFY(box.icon == MessageIcon::None);
    }
    QCOMPARE(m_platform->printed.size(), printJobs);
    // Checked only when a job is expected, since first() must not be called on an empty list. The
    // job may hold more after the text.
    if (printJobs)
        QVERIFY(m_platform->printed.first().startsWith(QStringLiteral("kept text")));
    QCOMPARE(m_form->buffer()->wholeText(), textAfter);
    // A cancelled dialog must not change the title, and neither may New or Close.
    QCOMPARE(m_form->windowTitle(), untitledCaption);
    QVERIFY(m_form->isVisible());
}

// Clicks the button while a selection and a hint are in place, then checks everything a command
// could have touched.
void MainTest::helpButtonDoesNothing()
{
    showAndActivate();
    QVERIFY(fixtures::setBytes(*m_form->buffer(), "one two"));
    m_form->buffer()->selectRange(4, 3);
    QWidget *help = control(QStringLiteral("Command3D19"));
    QTest::mouseMove(help);
    QCOMPARE(m_form->hintLabel()->text(), QStringLiteral("Help"));

    // withModal() gives false when no window opened during the click, which is the result wanted
    // here, so its callback has nothing to do.
    bool opened =
        testutil::withModal([&] { QTest::mouseClick(help, Qt::LeftButton); }, [](QWidget *) {});
    QVERIFY(!opened);
    QCOMPARE(m_form->buffer()->wholeText(), QByteArray("one two"));
    QCOMPARE(m_form->buffer()->selectedBytes(), QByteArray("two"));
    QCOMPARE(m_form->hintLabel()->text(), QStringLiteral("Help"));
    QCOMPARE(m_form->windowTitle(), untitledCaption);
    QVERIFY(m_platform->messages.isEmpty());
    QVERIFY(m_platform->fileDialogs.isEmpty());
    QVERIFY(m_platform->printed.isEmpty());
}

// Builds its rows from the command table itself, so a new command is tested without a change here.
// One with a menu, a button and a shortcut gives three rows.
void MainTest::everyWayToACommandTriggersItsOneAction_data()
{
    // The row holds an index into the table, which is simple to pass as test data; the test looks
    // the command up again.
    QTest::addColumn<int>("row");
    QTest::addColumn<Way>("way");

    const auto table = commandTable();
    for (int i = 0; i < int(table.size()); ++i) {
        const Command &c = table[i];
        if (c.menu)
            QTest::addRow("%s from the menu", c.name) << i << Way::MenuItem;
        if (c.button.name)
            QTest::addRow("%s from %s", c.name, c.button.name) << i << Way::Button;
        // Context entries are marked by their group, not by a null pointer as the other three ways
        // are.
        if (c.context.group != ContextGroup::None)
            QTest::addRow("%s from the text box's menu", c.name) << i << Way::ContextMenu;
        if (c.shortcut)
            QTest::addRow("%s by %s in Text1", c.name, c.shortcut) << i << Way::Shortcut;
    }
}

// The menu item, the button, the context menu entry and the shortcut of a command all
// trigger the one QAction the window made for it, and nothing else; the focus goes where
// its row says.
void MainTest::everyWayToACommandTriggersItsOneAction()
{
    QFETCH(int, row);
    QFETCH(Way, way);
    const Command &command = commandTable()[row];

    showAndActivate();
    QVERIFY(fixtures::setBytes(*m_form->buffer(), "one two three"));
    m_form->buffer()->selectRange(4, 3);
    m_platform->clipboard = QStringLiteral("clip");
    // Lets a command that asks a question finish without waiting for the user.
    m_platform->answers.enqueue(MessageAnswer::No);
    // The control whose focus must survive if the command leaves the focus alone. The cases for
    // the button and the shortcut replace it.
    QWidget *before = control(QStringLiteral("Command3D19"));
    before->setFocus(Qt::TabFocusReason);

    QAction *expected = m_form->action(command);
    // A row has an action exactly when it has a function to run. Without one, expected is null and
    // every count below must stay 0.
    QCOMPARE(bool(expected), command.run != nullptr);
    if (expected) {
        QCOMPARE(expected->objectName(), QString::fromLatin1(command.name));
        QCOMPARE(expected->parent(), m_form);
    }
    // A QSignalSpy cannot be copied, so the vector holds pointers. spies[i] listens to actions[i],
    // and both lists must grow together.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    std::vector<QAction *> actions;
    for (const Command &other : commandTable())
        if (QAction *a = m_form->action(other)) {
            actions.push_back(a);
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        }

    // Each case below only finds its control and checks it; the trigger itself runs after the
    // switch, so that every way is guarded against an open dialog.
    std::function<void()> run;
    switch (way) {
    case Way::MenuItem: {
        // Down the menu bar by the names of the menus, to the item of the command's name.
        QList<QAction *> items = m_form->menuBar()->actions();
        QAction *found = nullptr;
        // A menu of "Edit/Font" and the name "EFont" give three steps, the last being the item
        // itself.
        QStringList path = QString::fromLatin1(command.menu).split(QLatin1Char('/'));
        path << QString::fromLatin1(command.name);
        for (const QString &name : path) {
            found = nullptr;
            for (QAction *a : items)
                if (a->objectName() == name)
                    found = a;
            QVERIFY2(found, qPrintable(name));
            // Goes down a level after each menu; the item at the end has none, and the loop is
            // over then.
            if (found->menu())
                items = found->menu()->actions();
        }
        // The item in the menu must be the window's action itself and not a second one with the
        // same name.
        QCOMPARE(found, expected);
        run = [found] { found->trigger(); };
        break;
    }
    case Way::Button: {
        auto *button = m_form->findChild<PictureButton *>(QString::fromLatin1(command.button.name));
        QVERIFY(button);
        before = button; // a click gives the button the focus
        run = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        break;
    }
    case Way::ContextMenu: {
        // Shared because std::function needs a callable it can copy. The lambda's copy keeps the
        // menu, and with it the entry, alive until the trigger has run.
        std::shared_ptr<QMenu> menu(textmenu::create(m_form, *m_form->buffer(), *m_platform));
        // The entry's name is "Text1" followed by the command's name, so it is an object apart
        // from the window's action; the spy on that action shows whether triggering the entry
        // reaches it.
        QAction *entry =
            menu->findChild<QAction *>(QStringLiteral("Text1") + QLatin1String(command.name));
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        // The tab ends the caption, as QMenu shows what follows it as the shortcut; with it in the
        // comparison, a longer caption that merely begins alike fails.
        QVERIFY2(entry->text().startsWith(QString::fromUtf8(command.context.caption) + '\t'),
                 qPrintable(entry->text()));
        run = [menu, entry] { entry->trigger(); };
        break;
    }
    case Way::Shortcut: {
        const QKeySequence keys(QString::fromLatin1(command.shortcut));
        QCOMPARE(expected->shortcut(), keys);
        DocumentBuffer *text = m_form->buffer();
        // The shortcut is pressed inside the text box, the control that could keep the key for
        // itself.
        text->setFocus(Qt::OtherFocusReason);
        before = text;
        // keys[0] is the first key combination, split into key and modifiers as keyClick() wants
        // them.
        run = [text, keys] { QTest::keyClick(text, keys[0].key(), keys[0].keyboardModifiers()); };
        break;
    }
    }
    // A dialog the command shows is closed again straight away.
    testutil::withModal(run, [](QWidget *) {});

    // Every action is counted, not just the expected one: once for that, never for the others.
    // This also catches a command that fires twice.
    for (size_t i = 0; i < actions.size(); ++i)
        QVERIFY2(spies[i]->count() == (actions[i] == expected ? 1 : 0),
                 qPrintable(actions[i]->objectName()));
    // Compared last, after any dialog has closed and given the focus back. A row with neither of
    // these values is not checked for focus.
    if (command.focus == FocusAfter::TextBox)
        QCOMPARE(QApplication::focusWidget(), m_form->buffer());
    else if (command.focus == FocusAfter::Unchanged)
        QCOMPARE(QApplication::focusWidget(), before);
}

// Checks the table itself and uses no window. insert().second is false for a value already in the
// set, so the test stops at the first repeated one and names it.
void MainTest::commandNamesShortcutsAndButtonPlacesAreUnique()
{
    std::set<QString> names, buttons, shortcuts;
    std::set<int> tabs, stack;
    // The menus' names count too: tests and the window find menus and items by name.
    for (const MenuInfo &menu : menuTable()) {
        // The last part of the path, so "Edit/Font" counts as "Font" among the names.
        const QString name = QString::fromLatin1(menu.path).section(QLatin1Char('/'), -1);
        QVERIFY2(names.insert(name).second, qPrintable(name));
    }
    int buttonCount = 0, panelCount = 0;
    for (const Command &c : commandTable()) {
        QVERIFY2(names.insert(QString::fromLatin1(c.name)).second, c.name);
        if (c.shortcut) {
            // Passing through QKeySequence gives every shortcut one spelling, so two ways of
            // writing the same keys count as a repeat.
            const QString keys =
                QKeySequence(QString::fromLatin1(c.shortcut)).toString(QKeySequence::PortableText);
            // Text that QKeySequence cannot read comes out empty.
            QVERIFY2(!keys.isEmpty(), c.shortcut);
            QVERIFY2(shortcuts.insert(keys).second, c.shortcut);
        }
        // Every command is reached some way.
        QVERIFY2(c.menu || c.button.name || c.shortcut || c.context.group != ContextGroup::None,
                 c.name);
        // What follows concerns buttons only; a null name means the command has none.
        if (!c.button.name)
            continue;
        ++buttonCount;
        QVERIFY2(buttons.insert(QString::fromLatin1(c.button.name)).second, c.button.name);
        QVERIFY2(tabs.insert(c.button.tabIndex).second, c.button.name);
        // Only the buttons on the panel take part in the small screen's stack, so only they are
        // counted and compared there.
        if (c.button.place.strip == ButtonStrip::Panel) {
            ++panelCount;
            QVERIFY2(stack.insert(c.button.place.smallScreenSlot).second, c.button.name);
        }
    }
    // No shortcut takes a key of the text box's own or a menu's Alt access key.
    for (const keytable::Binding &b : keytable::bindings()) {
        // For the letters A to Z the code in the binding equals Qt's key code, so it can be
        // combined with Qt's modifiers directly.
        int key = b.key, modifiers = 0;
        if (b.modifiers & QsciScintillaBase::SCMOD_CTRL)
            modifiers |= Qt::ControlModifier;
        if (b.modifiers & QsciScintillaBase::SCMOD_SHIFT)
            modifiers |= Qt::ShiftModifier;
        // Other keys have codes of Scintilla's own that Qt would read as something else, so they
        // are left out.
        if (key >= 'A' && key <= 'Z') {
            const QString keys = QKeySequence(key | modifiers).toString(QKeySequence::PortableText);
            QVERIFY2(!shortcuts.count(keys), qPrintable(keys));
        }
    }
    for (const MenuInfo &menu : menuTable()) {
        const QString caption = QString::fromUtf8(menu.caption);
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        // Only the menus of the bar open by Alt and a letter. A path with a '/' is a submenu, and
        // a caption without '&' has no access key.
        if (amp < 0 || QString::fromLatin1(menu.path).contains(QLatin1Char('/')))
            continue;
        // "&File" has its '&' at 0, so the letter at 1 gives "Alt+F", spelled as the shortcuts in
        // the set are.
        const QString keys = QStringLiteral("Alt+") + caption.at(amp + 1).toUpper();
        QVERIFY2(!shortcuts.count(keys), qPrintable(keys));
    }
    // The tab order and the small screen's stack leave no gaps.
    QCOMPARE(*tabs.begin(), 1);
    // The set holds buttonCount different whole numbers; if the least is 1 and the greatest is
    // buttonCount, every number between must be there. Five buttons can only have 1 to 5.
    QCOMPARE(*tabs.rbegin(), buttonCount);
    QCOMPARE(*stack.begin(), 0);
    // The same reasoning from 0: with eight panel buttons the slots would have to be 0 to 7.
    QCOMPARE(*stack.rbegin(), panelCount - 1);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(MainTest)
#include "tst_main.moc"
