// SPDX-License-Identifier: GPL-3.0-or-later
// The tools of the main window that live outside its designed menus: in the text box's
// context menu below a separator, on their keys from the text box, and in Help.
#include "about/helpwindow.h"
#include "buffer/documentbuffer.h"
#include "commands/checkwindow.h"
#include "commands/findwindow.h"
#include "commands/preview.h"
#include "document/documentfiles.h"
#include "fixtures.h"
#include "main/commandtable.h"
#include "main/textmenu.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The tools in the order they stand in the context menu, with their keys.
const struct {
    // The menu item's object name is this with "Text1" in front, as in "Text1Find".
    const char *name;
    const char *caption;
    // In Qt's portable spelling. The menu shows the native form of it, the help this very text.
    const char *keys;
} tools[] = {
    {"Find", "&Find...", "Ctrl+F"},
    {"FindNext", "Find &Next", "F3"},
    {"FindPrevious", "Find Pre&vious", "Shift+F3"},
    {"Replace", "R&eplace...", "Ctrl+H"},
    {"GoToLine", "&Go to Line...", "Ctrl+G"},
    {"CheckHtml", "Check &HTML", "F7"},
    {"Preview", "Previe&w in Browser", "F12"},
};

// The text after the tab is what a QMenu shows in its shortcut column, so the keys are expected as
// part of the item's text: "Find &Next", a tab, then "F3".
QString shown(const char *caption, const char *keys)
{
    return QString::fromUtf8(caption) + QLatin1Char('\t') +
           QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
}

} // namespace

class MainToolsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contextMenuShowsTheToolsAfterSelectAll();
    void contextMenuItemsRunTheirTools();
    void keysFromTheTextBoxOpenTheTools_data();
    void keysFromTheTextBoxOpenTheTools();
    void findNextAndPreviousKeysSearchFromTheTextBox();
    void previewNamesTheOpenedFilesFolder();
    void helpListsEveryToolWithItsKey();
    void toolWindowAccessKeysAreTheirOwn();

private:
    // Lives as long as the test object, so the folder named in XDG_RUNTIME_DIR exists throughout
    // all the tests.
    QTemporaryDir m_runtime;
    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
};

void MainToolsTest::initTestCase()
{
    // Qt expects a runtime folder to be open to its owner alone. The copies made by Preview go
    // below it, so it has to be in place before the first editor is made.
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

// Every test gets an editor and a fake platform of its own, so open tool windows, the text to find
// and the recorded browser calls do not carry over to the next. The text box is given the focus
// because the tests press their keys there.
void MainToolsTest::init()
{
    m_editor = std::make_unique<fixtures::ScriptedEditor>();
    QVERIFY(m_editor->showActive());
    m_editor->text().setFocus();
}

void MainToolsTest::cleanup()
{
    m_editor.reset();
}

void MainToolsTest::contextMenuShowsTheToolsAfterSelectAll()
{
    m_editor->load("<p>text</p>");
    // A new menu for each call, owned by the caller.
    std::unique_ptr<QMenu> menu(
        textmenu::create(&m_editor->window, m_editor->text(), m_editor->platform));
    const QList<QAction *> items = menu->actions();
    const qsizetype count = std::size(tools);
    QVERIFY(items.size() > count + 1);
    // What stood there before stays first, ending with Select All; the aids follow the
    // tools below a separator of their own.
    const qsizetype first =
        items.indexOf(menu->findChild<QAction *>(QStringLiteral("Text1SelectAll"))) + 2;
    // If Select All is missing, indexOf() gives -1 and first becomes 1, which fails here. The
    // second half makes sure that an item follows the tools, so the index first + count below is
    // valid.
    QVERIFY(first >= 2 && first + count < items.size());
    QVERIFY(items[first - 1]->isSeparator());
    QVERIFY(items[first + count]->isSeparator());
    for (qsizetype i = 0; i < count; ++i) {
        QAction *item = items[first + i];
        QCOMPARE(item->objectName(), QStringLiteral("Text1") + QLatin1String(tools[i].name));
        QCOMPARE(item->text(), shown(tools[i].caption, tools[i].keys));
        // Find Next and Find Previous are enabled too, although nothing has been searched for yet.
        QVERIFY(item->isEnabled());
    }
    // The table holds just these in that group.
    qsizetype inTable = 0;
    // Each match adds 1. This catches a command that is in the table's group but not in the menu,
    // which the loop above cannot see.
    for (const Command &command : commandTable())
        inTable += command.context.group == ContextGroup::Tools;
    QCOMPARE(inTable, count);
}

void MainToolsTest::contextMenuItemsRunTheirTools()
{
    m_editor->load("<p>x<b>y</p>");
    // Builds the menu anew for each tool and triggers the item by its object name, without opening
    // the menu on the screen.
    auto run = [this](const char *name) {
        std::unique_ptr<QMenu> menu(
            textmenu::create(&m_editor->window, m_editor->text(), m_editor->platform));
        menu->findChild<QAction *>(QLatin1String(name))->trigger();
    };
    run("Text1CheckHtml");
    auto *check = m_editor->window.findChild<CheckWindow *>();
    QVERIFY(check && check->isVisible());
    // The check can still be running once its window is visible, so the test waits for its end
    // before it starts the next tool.
    QTRY_VERIFY(!check->isChecking());
    run("Text1Replace");
    auto *find = m_editor->window.findChild<FindWindow *>();
    QVERIFY(find && find->isVisible());
    // Find and Replace share one window class; the title tells which of the two was asked for.
    QCOMPARE(find->windowTitle(), QStringLiteral("Replace"));
    run("Text1Preview");
    QCOMPARE(m_editor->platform.browsed.size(), 1);
    // Byte for byte what was loaded, the unclosed <b> included: checking, opening Replace and
    // previewing do not edit the text.
    QCOMPARE(m_editor->text().wholeText(), QByteArray("<p>x<b>y</p>"));
}

// The second column is the title of the window expected, except for "browser", which stands for a
// page handed to the platform. F3 opens Find as long as there is nothing to search for.
void MainToolsTest::keysFromTheTextBoxOpenTheTools_data()
{
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<QString>("opens");
    QTest::newRow("Ctrl+F") << QKeyCombination(Qt::ControlModifier, Qt::Key_F) << "Find";
    QTest::newRow("Ctrl+H") << QKeyCombination(Qt::ControlModifier, Qt::Key_H) << "Replace";
    QTest::newRow("F3 with nothing to find yet") << QKeyCombination(Qt::Key_F3) << "Find";
    QTest::newRow("F7") << QKeyCombination(Qt::Key_F7) << "Check HTML";
    QTest::newRow("Ctrl+G") << QKeyCombination(Qt::ControlModifier, Qt::Key_G) << "Go to Line";
    QTest::newRow("F12") << QKeyCombination(Qt::Key_F12) << "browser";
}

void MainToolsTest::keysFromTheTextBoxOpenTheTools()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(QString, opens);
    m_editor->load("<p>one</p>\r\n<p>two</p>");
    DocumentBuffer *text = &m_editor->text();
    // keyClick() sends the key to the widget it is given, focused or not, so the focus is checked
    // separately.
    QCOMPARE(QApplication::focusWidget(), text);

    // This dialog is modal, so the key press does not return until it is closed. The press is
    // therefore handed to withModal() together with the code that looks at the dialog, and the
    // title is saved while the dialog still exists.
    if (opens == QLatin1String("Go to Line")) {
        QString title;
        const bool modal = testutil::withModal(
            [&] { QTest::keyClick(text, keys.key(), keys.keyboardModifiers()); },
            [&](QWidget *w) { title = w->windowTitle(); });
        QVERIFY(modal);
        QCOMPARE(title, opens);
        // The text box has the window's focus once the dialog is gone.
        QCOMPARE(m_editor->window.focusWidget(), text);
        return;
    }
    QTest::keyClick(text, keys.key(), keys.keyboardModifiers());
    if (opens == QLatin1String("browser")) {
        // The text was loaded without a file, so there is no folder to name as a base and the copy
        // equals the text, line ends included.
        QCOMPARE(m_editor->platform.browsedContent,
                 QList<QByteArray>{QByteArray("<p>one</p>\r\n<p>two</p>")});
        return;
    }
    // The cast gives both branches one type, as the two window classes have no conversion to each
    // other.
    QWidget *window = opens == QLatin1String("Check HTML")
                          ? static_cast<QWidget *>(m_editor->window.findChild<CheckWindow *>())
                          : m_editor->window.findChild<FindWindow *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), opens);
    QCOMPARE(m_editor->text().wholeText(), QByteArray("<p>one</p>\r\n<p>two</p>"));
}

void MainToolsTest::findNextAndPreviousKeysSearchFromTheTextBox()
{
    // Selects the first three bytes, "<p>". The only other "<p>" starts at 11, after "<p>one</p>"
    // with its 10 bytes and a space.
    m_editor->load("<p>one</p> <p>two</p>", 0, 3);
    DocumentBuffer *text = &m_editor->text();
    // Ctrl+F takes the selection as the text to find.
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    auto *find = m_editor->window.findChild<FindWindow *>();
    QCOMPARE(find->findChild<QLineEdit *>(QStringLiteral("FindText"))->text(),
             QStringLiteral("<p>"));
    // Ctrl+F has brought up the Find window, so the main window is made active again before F3.
    // Activation may take a moment, hence the wait.
    m_editor->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_editor->window));
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F3);
    QCOMPARE(text->selectionStart(), 11);
    QCOMPARE(text->selectedBytes(), QByteArray("<p>"));
    QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(text->selectionStart(), 0);
    // Nothing stands before position 0, so the search goes on from the end and finds the second
    // "<p>" at 11 again.
    QTest::keyClick(text, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(text->selectionStart(), 11);
    // The Find window reports the wrap even though the key was pressed in the text box, and the
    // focus stays in the text.
    QCOMPARE(find->status(), QStringLiteral("Passed the start; went on from the end."));
    QCOMPARE(QApplication::focusWidget(), text);
}

void MainToolsTest::previewNamesTheOpenedFilesFolder()
{
    QTemporaryDir site;
    const QString page = site.filePath(QStringLiteral("index.htm"));
    QVERIFY(fixtures::writeFile(page, "<html><head></head></html>"));
    m_editor->open(page);
    QTest::keyClick(&m_editor->text(), Qt::Key_F12);
    // The expected copy has the file's folder as its base, while the caption below still names the
    // file itself.
    QCOMPARE(m_editor->platform.browsedContent,
             QList<QByteArray>{Preview::withBase("<html><head></head></html>", site.path())});
    QCOMPARE(m_editor->caption(), DocumentFiles::captionFor(page));

    // After New the page has no folder of its own.
    m_editor->run(QStringLiteral("New"));
    m_editor->edit("<p>new</p>");
    QTest::keyClick(&m_editor->text(), Qt::Key_F12);
    // The second page handed over must equal the text exactly; a base left from the closed file
    // would show up here.
    QCOMPARE(m_editor->platform.browsedContent.last(), QByteArray("<p>new</p>"));
    QCOMPARE(m_editor->platform.messages.size(), 0);
}

void MainToolsTest::helpListsEveryToolWithItsKey()
{
    const QString help = HelpWindow::contents();
    for (const auto &tool : tools) {
        // For the first tool this is "<b>Find...</b> (Ctrl+F)": the access key mark is taken out
        // of the caption and the keys stand as in the table.
        const QString entry = QStringLiteral("<b>%1</b> (%2)")
                                  .arg(QString::fromUtf8(tool.caption).remove(QLatin1Char('&')),
                                       QString::fromLatin1(tool.keys));
        QVERIFY2(help.contains(entry), qPrintable(entry));
    }
    QVERIFY(help.contains(QStringLiteral("<b>Undo</b> (Ctrl+Z)")));
    QVERIFY(help.contains(QStringLiteral("<b>Redo</b> (Ctrl+Y)")));
}

// The Find and Check windows take the main window's keys too (so F3 works there), so
// their access keys must differ from the menu bar's and from each other.
void MainToolsTest::toolWindowAccessKeysAreTheirOwn()
{
    // Gives "Alt+F" for "&Find..." and an empty string for a text without an access key.
    auto keyOf = [](const QString &text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        return key.isEmpty() ? QString() : key.toString();
    };
    QStringList menuKeys;
    for (QAction *menu : m_editor->window.menuBar()->actions())
        menuKeys << keyOf(menu->text());
    QCOMPARE(menuKeys.size(), 4);

    m_editor->load("a needle, a needle");
    QTest::keyClick(&m_editor->text(), Qt::Key_F7);
    QTest::keyClick(&m_editor->text(), Qt::Key_H, Qt::ControlModifier);
    for (QWidget *window : {static_cast<QWidget *>(m_editor->window.findChild<FindWindow *>()),
                            static_cast<QWidget *>(m_editor->window.findChild<CheckWindow *>())}) {
        // Started afresh for each window, so a Find key may equal a Check key; only repeats within
        // one window or with the menu bar fail.
        QStringList keys;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            keys << keyOf(b->text());
        // Labels count as well, because a label with an access key passes the focus on to its
        // field.
        for (QLabel *l : window->findChildren<QLabel *>())
            keys << keyOf(l->text());
        // Texts without an access key all give the same empty string, which would otherwise fail
        // as a repeat.
        keys.removeAll(QString());
        for (const QString &key : keys) {
            QVERIFY2(keys.count(key) == 1, qPrintable(window->objectName() + ' ' + key));
            QVERIFY2(!menuKeys.contains(key), qPrintable(window->objectName() + ' ' + key));
        }
    }
}

// Supplies main() with the QApplication that the windows, menus and key presses in these tests
// need.
QTEST_MAIN(MainToolsTest)
#include "tst_main_tools.moc"
