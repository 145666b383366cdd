// SPDX-License-Identifier: GPL-3.0-or-later
// The About menu: the about box opens modally from its menu item, centred, with the same
// content each time; Help opens the guide beside the main window.
#include "about/aboutbox.h"
#include "about/helpwindow.h"
#include "accessibilityon.h"
#include "fakeplatform.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "testutil.h"
#include "widgets/twips.h"
#include "windowcheck.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// What the about box shows, to compare one opening with the next.
struct Content {
    QString caption, version, notice, frame, button;
    QImage picture;
    QRect geometry;
    bool operator==(const Content &) const = default;
};

Content contentOf(QWidget *box)
{
    Content c;
    c.caption = box->windowTitle();
    c.version = box->findChild<QLabel *>(QStringLiteral("Label3"))->text();
    c.notice = box->findChild<QLabel *>(QStringLiteral("Label1"))->text();
    c.frame = box->findChild<QGroupBox *>(QStringLiteral("Frame3D1"))->title();
    c.button = box->findChild<QPushButton *>(QStringLiteral("Command1"))->text();
    c.picture = box->findChild<QLabel *>(QStringLiteral("Picture1"))->pixmap().toImage();
    c.geometry = box->frameGeometry();
    return c;
}

// The caret positions a reader is told of, in order.
QList<int> caretEvents;

void recordCaret(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextCaretMoved)
        caretEvents << static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
}

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void aboutOpensModallyCentredWithTheSameContentEachTime();
    void aboutShowsEverything();
    void helpOpensOneGuideBesideTheMainWindow();
    void helpFitsTheScreen_data();
    void helpFitsTheScreen();
    void helpTextIsAReadOnlyDocumentToAReader();
    void helpCaretMovesAreReported();
    void helpShowsTheLicence();
    void helpParagraphsEndAtTheirText();
};

void AboutTest::aboutOpensModallyCentredWithTheSameContentEachTime()
{
    FakePlatform platform;
    MainWindow form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(fixtures::setBytes(*form.buffer(), "abc"));
    form.buffer()->selectRange(1, 1);
    QAction *about = form.findChild<QAction *>(QStringLiteral("Copyrite"));
    QVERIFY(about);

    QList<Content> seen;
    for (int opening = 0; opening < 2; ++opening) {
        bool closedByOk = false;
        const bool opened = testutil::withModal(
            [about] { about->trigger(); },
            [&](QWidget *box) {
                QVERIFY(qobject_cast<AboutBox *>(box));
                QVERIFY(box->isModal());
                QCOMPARE(QApplication::activeModalWidget(), box);
                QVERIFY(QTest::qWaitForWindowActive(box));
                // The box's own focus: the offscreen platform may hand activation back to
                // the main window for a moment, which moves no focus inside the box.
                QCOMPARE(box->focusWidget(), box->findChild<QWidget *>("Command1"));

                // Centred on the whole screen by the window's outer size.
                const QSize screen =
                    twips::sizeToPixels(platform.screen.width(), platform.screen.height());
                const QRect outer = box->frameGeometry();
                QVERIFY(qAbs(outer.left() - (screen.width() - outer.width()) / 2) <= 1);
                QVERIFY(qAbs(outer.top() - (screen.height() - outer.height()) / 2) <= 1);

                seen.append(contentOf(box));
                QTest::mouseClick(box->findChild<QPushButton *>("Command1"), Qt::LeftButton);
                closedByOk = !box->isVisible();
            });
        QVERIFY(opened);
        QVERIFY(closedByOk);
    }

    QCOMPARE(seen.size(), 2);
    const Content &c = seen.first();
    QCOMPARE(c.caption, QStringLiteral("About HTML Tapestrel"));
    QCOMPARE(c.version, QStringLiteral("Tapestrel Version 2.0"));
    const QStringList notice = c.notice.split(QLatin1Char('\n'));
    QCOMPARE(notice.size(), 2);
    QVERIFY(notice.at(0).contains(QStringLiteral("2026")));
    QCOMPARE(notice.at(1), QStringLiteral("The Tapestrel developers"));
    QCOMPARE(c.frame, QStringLiteral("Me"));
    QCOMPARE(c.button, QStringLiteral("&OK"));
    QVERIFY(!c.picture.isNull());
    QVERIFY(seen.at(1) == c);

    // The box writes nothing.
    QCOMPARE(form.buffer()->wholeText(), QByteArray("abc"));
    QCOMPARE(form.buffer()->selectionStart(), qint64(1));
    QCOMPARE(form.buffer()->selectionLength(), qint64(1));
}

void AboutTest::aboutShowsEverything()
{
    FakePlatform platform;
    DocumentBuffer text(nullptr);
    AboutBox box(&text, platform, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), twips::sizeToPixels(4695, 3270));
    auto *picture = box.findChild<QLabel *>(QStringLiteral("Picture1"));
    QCOMPARE(picture->parentWidget()->objectName(), QStringLiteral("Frame3D1"));
    QCOMPARE(picture->pixmap().deviceIndependentSize().toSize(), QSize(81, 87));
    auto *version = box.findChild<QLabel *>(QStringLiteral("Label3"));
    QCOMPARE(version->parentWidget()->objectName(), QStringLiteral("Panel3D1"));
    QVERIFY(!box.findChild<QPushButton *>(QStringLiteral("Command1"))->autoDefault());
    windowcheck::showsEverything(&box);
}

void AboutTest::helpOpensOneGuideBesideTheMainWindow()
{
    FakePlatform platform;
    MainWindow form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QAction *help = form.findChild<QAction *>(QStringLiteral("Help"));
    QVERIFY(help);

    help->trigger();
    auto *window = form.findChild<HelpWindow *>();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // It does not block the main window.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("Tapestrel Help"));

    const QString guide = window->findChild<QTextBrowser *>()->toPlainText();
    for (const char *topic :
         {"The buttons above the text", "The buttons at the right", "The menus", "The dialogs",
          "What a saved file holds", "Save As", "Done/Cancel", "&ntilde;"})
        QVERIFY2(guide.contains(QLatin1String(topic)), topic);

    // Choosing Help again brings the same window forward rather than a second one.
    help->trigger();
    QCOMPARE(form.findChildren<HelpWindow *>().size(), 1);

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("HelpClose")),
                      Qt::LeftButton);
    QTRY_COMPARE(form.findChildren<HelpWindow *>().size(), 0);
}

void AboutTest::helpFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("640 x 480") << QRect(0, 0, 640, 480);
    QTest::newRow("800 x 600 below a top panel") << QRect(0, 24, 800, 576);
    QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024);
    // Narrower than the help would be: the frame's borders at both sides come off its width.
    QTest::newRow("narrower than the help") << QRect(100, 0, 500, 400);
}

// The window with its frame lies inside the screen's free area, so its Close button can be
// reached on the smallest screen too; on a large one it keeps its own size.
void AboutTest::helpFitsTheScreen()
{
    QFETCH(QRect, available);
    FakePlatform platform;
    MainWindow form(platform);
    HelpWindow window(&form);
    window.fitInto(available);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.fitInto(available);

    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    auto *close = window.findChild<QPushButton *>(QStringLiteral("HelpClose"));
    const QRect button(close->mapToGlobal(QPoint(0, 0)), close->size());
    QVERIFY(available.contains(button));
    if (available.height() >= 600)
        QCOMPARE(window.size(), QSize(560, 520));
}

// A reader reads the guide by character, word and line, not as one label, and cannot change
// it.
void AboutTest::helpTextIsAReadOnlyDocumentToAReader()
{
    FakePlatform platform;
    MainWindow form(platform);
    HelpWindow window(&form);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("HelpText"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Document);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Tapestrel Help"));
    QVERIFY(iface->state().readOnly);
    QVERIFY(!iface->state().editable);
    QVERIFY(!iface->editableTextInterface());
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);

    const QString guide = browser->toPlainText();
    const int count = int(guide.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, -1), guide);
    QCOMPARE(iface->text(QAccessible::Value), guide);
    QCOMPARE(text->text(0, 14), QStringLiteral("Tapestrel 2.0\n"));
    QCOMPARE(text->text(count, count + 1), QString());
    int start = 0, end = 0;
    QCOMPARE(text->textAtOffset(2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("Tapestrel 2.0\n"));
    QCOMPARE(std::pair(start, end), std::pair(0, 14));
    QCOMPARE(text->textAfterOffset(2, QAccessible::WordBoundary, &start, &end),
             QStringLiteral(" "));
    QCOMPARE(std::pair(start, end), std::pair(9, 10));
    QCOMPARE(text->textAtOffset(16, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("Tapestrel"));
    QCOMPARE(std::pair(start, end), std::pair(14, 23));
    // A wrapped paragraph is read line by line as the window shows it, and whole as a
    // paragraph.
    const QString line = text->textAtOffset(16, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(start, 14);
    QVERIFY2(end > 24 && end < guide.indexOf(QLatin1Char('\n'), 14), qPrintable(line));
    QCOMPARE(text->textAtOffset(16, QAccessible::ParagraphBoundary, &start, &end),
             guide.mid(14, guide.indexOf(QLatin1Char('\n'), 14) + 1 - 14));
    // Every unit at either end of the text and beyond is answered.
    for (int offset : {-1, 0, count - 1, count, count + 1, -2, INT_MAX, INT_MIN}) {
        for (auto boundary :
             {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
              QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary}) {
            const bool inside = offset >= -1 && offset <= count;
            using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType,
                                                                int *, int *) const;
            for (Query query : {&QAccessibleTextInterface::textAtOffset,
                                &QAccessibleTextInterface::textBeforeOffset,
                                &QAccessibleTextInterface::textAfterOffset}) {
                const QString unit = (text->*query)(offset, boundary, &start, &end);
                QCOMPARE(unit, inside ? guide.mid(start, end - start) : QString());
                QVERIFY(inside ? start >= 0 && start <= end && end <= count
                               : start == -1 && end == -1);
            }
        }
    }

    // The caret and the selection are the browser's own.
    text->setSelection(0, 0, 9);
    QCOMPARE(browser->textCursor().selectedText(), QStringLiteral("Tapestrel"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(0, 9));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(count + 5);
    QCOMPARE(browser->textCursor().position(), count);
    QCOMPARE(text->cursorPosition(), count);
    text->setCursorPosition(0);

    // Where a reader is told a character stands is where a click puts the caret.
    for (int offset : {0, 4, 15}) {
        const QRect r = text->characterRect(offset);
        QVERIFY(r.width() > 0);
        QCOMPARE(text->offsetAtPoint(QPoint(r.left() + 1, r.center().y())), offset);
    }
    QCOMPARE(text->characterRect(count), QRect());
}

// The notices an interactive program shows: the licence by name, that there is no warranty,
// and where its full text is, as the help window shows them.
void AboutTest::helpShowsTheLicence()
{
    FakePlatform platform;
    MainWindow form(platform);
    HelpWindow window(&form);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString shown =
        window.findChild<QTextBrowser *>(QStringLiteral("HelpText"))->toPlainText().simplified();
    for (const char *notice :
         {"Copyright \u00A9 2026 The Tapestrel developers.",
          "the GNU General Public License, version 3 or later (GPL-3.0-or-later)",
          "There is NO WARRANTY, to the extent permitted by law.",
          "https://www.gnu.org/licenses/gpl-3.0.html", "/usr/share/doc/tapestrel/copyright"})
        QVERIFY2(shown.contains(QString::fromUtf8(notice)), notice);
    // The About box keeps its designed notice.
    QCOMPARE(AboutBox::notice(), QStringLiteral("Copyright \u00A9 2026\nThe Tapestrel developers"));
}

// The guide is read from its HTML file; the file's line ends are not spaces a reader hears
// at a paragraph's end, and every paragraph has text.
void AboutTest::helpParagraphsEndAtTheirText()
{
    FakePlatform platform;
    MainWindow form(platform);
    HelpWindow window(&form);
    const QTextDocument *guide =
        window.findChild<QTextBrowser *>(QStringLiteral("HelpText"))->document();
    QCOMPARE(guide->firstBlock().text(), QStringLiteral("Tapestrel 2.0"));
    for (QTextBlock block = guide->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QVERIFY2(!text.isEmpty() && !text.front().isSpace() && !text.back().isSpace(),
                 qPrintable(QStringLiteral("block %1: '%2'").arg(block.blockNumber()).arg(text)));
    }
}

// The arrow keys move a caret through the guide, and a reader is told where it stands after
// each line and word move; the guide stays as it is.
void AboutTest::helpCaretMovesAreReported()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(recordCaret);
    caretEvents.clear();
    FakePlatform platform;
    MainWindow form(platform);
    HelpWindow window(&form);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("HelpText"));
    browser->setFocus();
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(browser)->textInterface();
    const QString guide = browser->toPlainText();
    QCOMPARE(text->cursorPosition(), 0);
    caretEvents.clear();
    int start = 0, end = 0;
    QTest::keyClick(browser, Qt::Key_Down);
    // The second line begins the paragraph after the heading "Tapestrel 2.0".
    QCOMPARE(text->cursorPosition(), 14);
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                 .left(12),
             QStringLiteral("Tapestrel is"));
    QTest::keyClick(browser, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(text->cursorPosition(), 24);
    QTest::keyClick(browser, Qt::Key_End);
    const int lineEnd = text->cursorPosition();
    QVERIFY(lineEnd > 24);
    QTest::keyClick(browser, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(text->selectionCount(), 1);
    QVERIFY2(caretEvents == (QList<int>{14, 24, lineEnd, lineEnd + 1}),
             qPrintable(QDebug::toString(caretEvents)));
    QCOMPARE(browser->toPlainText(), guide);
    QAccessible::installUpdateHandler(nullptr);
    testutil::setAccessibilityActive(false);
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
