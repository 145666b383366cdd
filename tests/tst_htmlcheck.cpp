// SPDX-License-Identifier: GPL-3.0-or-later
// Check HTML: what tidy finds in the page's bytes, where the findings point in the text box,
// the list window and its marks, that the check changes nothing in the document, that a
// check runs beside the window and ends at once when it is no longer wanted, and that a
// list the text has moved away from says so instead of pointing at the wrong places.
#include "accessibilityon.h"
#include "buffer/documentbuffer.h"
#include "buffer/textmarks.h"
#include "buffer/textsearch.h"
#include "commands/checkwindow.h"
#include "commands/htmlcheck.h"
#include "fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <signal.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QByteArray head("<!DOCTYPE html><html><head><title>t</title></head><body>");
const QByteArray tail("</body></html>");

QStringList rows(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        out << QStringLiteral("%1:%2 %3 %4")
                   .arg(item->text(0), item->text(1), item->text(2), item->text(3));
    }
    return out;
}

QString status(const CheckWindow *window)
{
    return window->findChild<QLabel *>(QStringLiteral("CheckStatus"))->text();
}

QPushButton *button(const CheckWindow *window, const char *name)
{
    return window->findChild<QPushButton *>(QLatin1String(name));
}

// True while the process exists, a zombie not yet collected included.
bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Tidy's time grows with the square of the nesting: this takes it minutes.
QByteArray deeplyNested()
{
    return head + QByteArray("<b>").repeated(80000) + tail;
}

// Counts the paint events of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// What the check window's status line tells a reader, as a bus bridge asks for it.
QStringList statusTold;

void recordStatus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && event->object() &&
        event->object()->objectName() == QLatin1String("CheckStatus"))
        statusTold << event->accessibleInterface()->text(QAccessible::Name);
}

// What a reader is told of the findings' rows, as a bus bridge asks for it: the event, the
// row it names among the list's children and that row's name.
QStringList rowsTold;

void recordRows(QAccessibleEvent *event)
{
    if (!event->object() || event->object()->objectName() != QLatin1String("CheckList"))
        return;
    const char *told = event->type() == QAccessible::Focus             ? "focus"
                       : event->type() == QAccessible::SelectionAdd    ? "selected"
                       : event->type() == QAccessible::SelectionRemove ? "unselected"
                       : event->type() == QAccessible::Selection       ? "selection"
                                                                       : nullptr;
    if (told)
        rowsTold << QStringLiteral("%1 %2: %3")
                        .arg(QLatin1String(told))
                        .arg(event->child())
                        .arg(event->accessibleInterface()->text(QAccessible::Name));
}

const QString outOfDate = QStringLiteral("The text has changed since this check: Check Again.");

enum class Stop { CloseButton, CheckAgain, NewCheck, TimeLimit, EditorEnds };
enum class Change { TypedWhileChecking, TypedAfter, OtherDocumentAfter, EarlierDocumentRestored };

} // namespace

Q_DECLARE_METATYPE(Stop)
Q_DECLARE_METATYPE(Change)

class HtmlCheckTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findingsPointAtTheTagInTheTextBox_data();
    void findingsPointAtTheTagInTheTextBox();
    void aCleanPageHasNoFindings();
    void listShowsFindingsMarksThemAndMovesTheCaret();
    void aReaderHearsTheFindingsOneItemEach();
    void aKeyToAnotherRowTellsThatRow_data();
    void aKeyToAnotherRowTellsThatRow();
    void nothingFoundIsSaidAndNothingMarked();
    void aNewCheckReplacesTheRunningOne();
    void aDeeplyNestedPageLeavesTheWindowFree_data();
    void aDeeplyNestedPageLeavesTheWindowFree();
    void aChangedTextPutsTheListOutOfDate_data();
    void aChangedTextPutsTheListOutOfDate();
    void aFailedCheckSaysSo_data();
    void aFailedCheckSaysSo();

private:
    std::unique_ptr<QWidget> m_host;
    DocumentBuffer *m_text = nullptr;
};

void HtmlCheckTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_text = new DocumentBuffer(m_host.get());
    m_text->resize(600, 400);
    m_host->resize(600, 400);
    m_host->show();
}

void HtmlCheckTest::cleanup()
{
    m_host.reset();
}

void HtmlCheckTest::findingsPointAtTheTagInTheTextBox_data()
{
    QTest::addColumn<QByteArray>("page");

    // In every case tidy reports the unknown <foo>; its line and column must lead to that
    // tag in the text box, however lines end and characters are encoded.
    QTest::newRow("LF") << head + "\nab<foo></foo>" + tail;
    QTest::newRow("CR LF") << head + "\r\nab<foo></foo>" + tail;
    QTest::newRow("lone CR") << head + "\rab<foo></foo>" + tail;
    QTest::newRow("mixed") << head + "\r\nx\ny\rab<foo></foo>" + tail;
    QTest::newRow("tab") << head + "\n\tab<foo></foo>" + tail;
    QTest::newRow("UTF-8") << head + "\n\xc3\xa9\xf0\x9f\x98\x80<foo></foo>" + tail;
    QTest::newRow("single-byte") << head + "\ncaf\xe9 \xff<foo></foo>" + tail;
}

void HtmlCheckTest::findingsPointAtTheTagInTheTextBox()
{
    QFETCH(QByteArray, page);
    QVERIFY(fixtures::setBytes(*m_text, page));
    const QList<htmlcheck::Finding> findings = htmlcheck::check(page, m_text->isUtf8());
    const auto unknown =
        std::find_if(findings.cbegin(), findings.cend(), [](const htmlcheck::Finding &f) {
            return f.message == QStringLiteral("<foo> is not recognized!");
        });
    QVERIFY(unknown != findings.cend());
    QCOMPARE(unknown->severity, QStringLiteral("Error"));
    QCOMPARE(textsearch::positionAtColumn(*m_text, unknown->line, unknown->column),
             page.indexOf("<foo>"));
}

void HtmlCheckTest::aCleanPageHasNoFindings()
{
    QCOMPARE(htmlcheck::check(head + "<p>ok</p>" + tail, true), QList<htmlcheck::Finding>());
}

void HtmlCheckTest::listShowsFindingsMarksThemAndMovesTheCaret()
{
    const QByteArray page = head + "\r\n<p>one <b>two</p>\r\n<foo>x</foo>" + tail;
    QVERIFY(fixtures::setBytes(*m_text, page));
    m_text->setSelectionStart(3);
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(finished.wait(60000));
    QCOMPARE(window->windowTitle(), QStringLiteral("Check HTML"));
    QVERIFY(!window->isModal());
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("CheckList"));
    QCOMPARE(rows(list), (QStringList{
                             QStringLiteral("2:8 Warning missing </b> before </p>"),
                             QStringLiteral("3:1 Error <foo> is not recognized!"),
                             QStringLiteral("3:1 Warning discarding unexpected <foo>"),
                             QStringLiteral("3:6 Warning inserting implicit <b>"),
                             QStringLiteral("3:7 Warning discarding unexpected </foo>"),
                         }));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("CheckStatus"))->text(),
             QStringLiteral("5 findings."));
    // Each place marked: the tag a finding stands at, else its one character. The marks
    // on <foo>, x and </foo> touch, so they read as one.
    const qint64 b = page.indexOf("<b>");
    const qint64 foo = page.indexOf("<foo>");
    const qint64 endFoo = page.indexOf("</foo>");
    QCOMPARE(textmarks::marks(*m_text), (QList<textmarks::Range>{{b, 3}, {foo, 12}}));
    // The check changed nothing: the same bytes, nothing to undo, the caret where it was.
    QCOMPARE(m_text->wholeText(), page);
    QVERIFY(!m_text->isUndoAvailable());
    QCOMPARE(m_text->selectionStart(), 3);

    list->setFocus();
    list->setCurrentItem(list->topLevelItem(4));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_text->selectionStart(), endFoo);
    QTRY_COMPARE(QApplication::focusWidget(), m_text);
    QVERIFY(window->isVisible());
}

// The list is named Findings; as the check ends a reader hears the count and the first
// finding, and each row is one list item named by the whole finding, not a row of table
// cells a reader would read one by one. The items stay the same objects until the rows go.
void HtmlCheckTest::aReaderHearsTheFindingsOneItemEach()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    statusTold.clear();
    QAccessible::installUpdateHandler(recordStatus);
    QVERIFY(fixtures::setBytes(*m_text, head + "\r\n<p>one <b>two</p>\r\n<foo>x</foo>" + tail));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(finished.wait(60000));
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("CheckList"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Findings"));
    QVERIFY(!statusTold.isEmpty());
    QCOMPARE(statusTold.last(),
             QStringLiteral("5 findings. line 2, column 8, warning: missing </b> before </p>"));
    QCOMPARE(status(window), QStringLiteral("5 findings."));

    QCOMPARE(iface->role(), QAccessible::List);
    QVERIFY(!iface->tableInterface());
    QCOMPARE(iface->childCount(), 5);
    QAccessibleInterface *row = iface->child(2);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name),
             QStringLiteral("line 3, column 1, warning: discarding unexpected <foo>"));
    QCOMPARE(iface->child(1)->text(QAccessible::Name),
             QStringLiteral("line 3, column 1, error: <foo> is not recognized!"));
    QCOMPARE(row->childCount(), 0);
    QCOMPARE(row->parent(), iface);
    QCOMPARE(iface->indexOfChild(row), 2);
    QVERIFY(!iface->child(5));
    // Where the row shows, a reader finds it under the pointer.
    QCOMPARE(iface->childAt(row->rect().center().x(), row->rect().center().y()), row);

    // Asked again, the same object; Check Again drops the old rows' items.
    const QAccessible::Id id = QAccessible::uniqueId(row);
    QCOMPARE(iface->child(2), row);
    QCOMPARE(QAccessible::accessibleInterface(id), row);
    QVERIFY(fixtures::setBytes(*m_text, head + "<p>x<i>y</p>" + tail));
    window->start();
    QVERIFY(!QAccessible::accessibleInterface(id));
    QVERIFY(finished.wait(60000));
    QCOMPARE(iface->childCount(), list->topLevelItemCount());
    QCOMPARE(iface->child(0)->text(QAccessible::Name),
             QStringLiteral("line 1, column 61, warning: missing </i> before </p>"));
    QAccessible::installUpdateHandler(nullptr);
    testutil::setAccessibilityActive(false);
}

// A key that moves to another row tells a reader of that row, by its place among the
// rows: the focus is on it, it is selected and the row left is not.
void HtmlCheckTest::aKeyToAnotherRowTellsThatRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");

    // From the third row of five.
    QTest::newRow("Down") << int(Qt::Key_Down) << 3;
    QTest::newRow("Up") << int(Qt::Key_Up) << 1;
    QTest::newRow("Home") << int(Qt::Key_Home) << 0;
    QTest::newRow("End") << int(Qt::Key_End) << 4;
}

void HtmlCheckTest::aKeyToAnotherRowTellsThatRow()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QVERIFY(testutil::setAccessibilityActive(true));
    QVERIFY(fixtures::setBytes(*m_text, head + "\r\n<p>one <b>two</p>\r\n<foo>x</foo>" + tail));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(finished.wait(60000));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("CheckList"));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    list->setCurrentItem(list->topLevelItem(2));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);

    rowsTold.clear();
    QAccessible::installUpdateHandler(recordRows);
    QTest::keyClick(list, Qt::Key(key));
    QAccessible::installUpdateHandler(nullptr);
    const QString name = iface->child(row)->text(QAccessible::Name);
    const QString was = iface->child(2)->text(QAccessible::Name);
    QCOMPARE(rowsTold, (QStringList{QStringLiteral("selected %1: %2").arg(row).arg(name),
                                    QStringLiteral("unselected 2: %1").arg(was),
                                    QStringLiteral("focus %1: %2").arg(row).arg(name)}));
    const QAccessible::State now = iface->child(row)->state();
    QVERIFY(now.focused && now.selected && now.active && now.focusable && now.selectable);
    QVERIFY(!now.invisible);
    const QAccessible::State left = iface->child(2)->state();
    QVERIFY(!left.focused && !left.selected && !left.active);
    QVERIFY(left.focusable && left.selectable);
    QCOMPARE(iface->focusChild(), iface->child(row));

    // With the focus elsewhere the row is still the selected one, no longer focused.
    button(window, "CheckClose")->setFocus();
    QTRY_VERIFY(!list->hasFocus());
    QVERIFY(!iface->child(row)->state().focused);
    QVERIFY(iface->child(row)->state().selected);
    testutil::setAccessibilityActive(false);
}

void HtmlCheckTest::nothingFoundIsSaidAndNothingMarked()
{
    QVERIFY(fixtures::setBytes(*m_text, head + "<p>x<b>y</p>" + tail));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(finished.wait(60000));
    QVERIFY(!textmarks::marks(*m_text).isEmpty());
    // Fixed, and checked again: the old findings and their marks go.
    const QByteArray clean = head + "<p>x<b>y</b></p>" + tail;
    QVERIFY(fixtures::setBytes(*m_text, clean));
    textmarks::setMarks(*m_text, {{0, 4}});
    CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(finished.wait(60000));
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("CheckStatus"))->text(),
             QStringLiteral("No problems found."));
    QCOMPARE(textmarks::marks(*m_text), QList<textmarks::Range>());
    QCOMPARE(m_text->wholeText(), clean);
}

void HtmlCheckTest::aNewCheckReplacesTheRunningOne()
{
    QByteArray large = head;
    while (large.size() < 512 * 1024)
        large += "<p>paragraph <i>text</i> in a long page</p>\r\n";
    large += "<p><u>open" + tail;
    QVERIFY(fixtures::setBytes(*m_text, large));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(window->isChecking());
    QCOMPARE(status(window), QStringLiteral("Checking..."));
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(finished.wait(60000));
    const QStringList found = rows(window->findChild<QTreeWidget *>());
    QVERIFY2(found.join('\n').contains(QStringLiteral("missing </u>")),
             qPrintable(found.join('\n')));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // A second check while the first runs: the first one's process is gone when the second
    // starts, and only the second one's findings show.
    window->start();
    const qint64 first = window->checkProcessId();
    QVERIFY(first > 0);
    QVERIFY(fixtures::setBytes(*m_text, head + "<p>ok</p>" + tail));
    window->start();
    QVERIFY(!alive(first));
    QCOMPARE(status(window), QStringLiteral("Checking..."));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.size(), 2);
    QCOMPARE(status(window), QStringLiteral("No problems found."));
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QVERIFY(!window->isChecking());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void HtmlCheckTest::aDeeplyNestedPageLeavesTheWindowFree_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::newRow("Close") << Stop::CloseButton;
    QTest::newRow("Check Again") << Stop::CheckAgain;
    QTest::newRow("a new check of another page") << Stop::NewCheck;
    QTest::newRow("the time limit") << Stop::TimeLimit;
    QTest::newRow("the editor ends") << Stop::EditorEnds;
}

void HtmlCheckTest::aDeeplyNestedPageLeavesTheWindowFree()
{
    QFETCH(Stop, stop);
    const QByteArray page = deeplyNested();
    QVERIFY(fixtures::setBytes(*m_text, page));
    QPointer<CheckWindow> window = new CheckWindow(m_text, m_host.get());
    if (stop == Stop::TimeLimit)
        window->setTimeLimit(1s);
    CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy finished(window, &CheckWindow::finished);
    const qint64 pid = window->checkProcessId();
    QVERIFY(pid > 0);

    // While tidy works, the window handles its events: a timer fires, the text box paints.
    PaintCount paints(m_text->viewport());
    bool fired = false;
    QTimer::singleShot(0, this, [&fired] { fired = true; });
    m_text->viewport()->update();
    QTRY_VERIFY(fired && paints.count > 0);
    QVERIFY(window->isChecking());
    QVERIFY(alive(pid));
    QCOMPARE(status(window), QStringLiteral("Checking..."));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // However the check is ended, its process is gone by the time the window returns.
    switch (stop) {
    case Stop::CloseButton:
        button(window, "CheckClose")->click();
        QVERIFY(!window->isVisible());
        QVERIFY(!window->isChecking());
        QCOMPARE(status(window), QStringLiteral("The check was stopped."));
        break;
    case Stop::CheckAgain:
        button(window, "CheckAgain")->click();
        QVERIFY(window->isChecking());
        QVERIFY(window->checkProcessId() != pid);
        QCOMPARE(status(window), QStringLiteral("Checking..."));
        break;
    case Stop::NewCheck:
        QVERIFY(fixtures::setBytes(*m_text, head + "<p>ok</p>" + tail));
        QCOMPARE(CheckWindow::runFor(m_host.get(), m_text), window.data());
        QVERIFY(!alive(pid));
        QVERIFY(finished.wait(60000));
        QCOMPARE(status(window), QStringLiteral("No problems found."));
        break;
    case Stop::TimeLimit:
        QVERIFY(finished.wait(60000));
        QVERIFY(!window->isChecking());
        QCOMPARE(status(window), QStringLiteral("Stopped: the check took longer than 1 second."));
        break;
    case Stop::EditorEnds:
        m_host.reset();
        QVERIFY(window.isNull());
        break;
    }
    QVERIFY(!alive(pid));
    if (stop == Stop::EditorEnds) {
        QVERIFY(QApplication::overrideCursor() == nullptr);
        return;
    }
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QCOMPARE(textmarks::marks(*m_text), QList<textmarks::Range>());
    if (stop == Stop::CheckAgain) {
        // The new check is ended in turn by Close.
        const qint64 again = window->checkProcessId();
        button(window, "CheckClose")->click();
        QVERIFY(!alive(again));
        QVERIFY(finished.isEmpty());
        QCOMPARE(m_text->wholeText(), page);
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void HtmlCheckTest::aChangedTextPutsTheListOutOfDate_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("typed while it runs") << Change::TypedWhileChecking;
    QTest::newRow("typed after it") << Change::TypedAfter;
    QTest::newRow("another document after it") << Change::OtherDocumentAfter;
    QTest::newRow("Undo back to the earlier document") << Change::EarlierDocumentRestored;
}

void HtmlCheckTest::aChangedTextPutsTheListOutOfDate()
{
    QFETCH(Change, change);
    const QByteArray page = head + "\r\n<p>one <b>two</p>\r\n<foo>x</foo>" + tail;
    const QByteArray other = head + "\r\n\r\n\r\n<p><foo>y</foo></p>" + tail;
    if (change == Change::EarlierDocumentRestored) {
        QVERIFY(fixtures::setBytes(*m_text, other));
        QCOMPARE(int(m_text->setWholeTextKeepingPrevious(page, QStringLiteral("other"),
                                                         QStringLiteral("page"))),
                 int(LoadStatus::Loaded));
    } else {
        QVERIFY(fixtures::setBytes(*m_text, page));
    }
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QSignalSpy finished(window, &CheckWindow::finished);
    auto *list = window->findChild<QTreeWidget *>();
    const QStringList listed{
        QStringLiteral("2:8 Warning missing </b> before </p>"),
        QStringLiteral("3:1 Error <foo> is not recognized!"),
        QStringLiteral("3:1 Warning discarding unexpected <foo>"),
        QStringLiteral("3:6 Warning inserting implicit <b>"),
        QStringLiteral("3:7 Warning discarding unexpected </foo>"),
    };
    // A line typed at the start moves every finding of the check a line down.
    auto typeALine = [this] {
        m_text->setFocus();
        m_text->setSelectionStart(0);
        QTest::keyClicks(m_text, QStringLiteral("ab"));
        QTest::keyClick(m_text, Qt::Key_Return);
    };
    if (change == Change::TypedWhileChecking) {
        QVERIFY(window->isChecking());
        typeALine();
        QVERIFY(finished.wait(60000));
    } else {
        QVERIFY(finished.wait(60000));
        QCOMPARE(status(window), QStringLiteral("5 findings."));
        QVERIFY(!textmarks::marks(*m_text).isEmpty());
        switch (change) {
        case Change::TypedAfter:
            typeALine();
            break;
        case Change::OtherDocumentAfter:
            QVERIFY(fixtures::setBytes(*m_text, other));
            break;
        case Change::EarlierDocumentRestored:
            m_text->undo();
            break;
        case Change::TypedWhileChecking:
            break;
        }
    }
    const QByteArray now = m_text->wholeText();
    QVERIFY(now != page);
    QTRY_COMPARE(status(window), outOfDate);
    // The list of the text as it was stays, but marks nothing in the text as it is, and a
    // finding of it leads nowhere.
    QCOMPARE(rows(list), listed);
    QCOMPARE(textmarks::marks(*m_text), QList<textmarks::Range>());
    const qint64 caret = m_text->selectionStart();
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(4));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_text->selectionStart(), caret);
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(status(window),
             QStringLiteral("The text has changed since this check: Check Again to go there."));
    QCOMPARE(m_text->wholeText(), now);
    // The longest status fits the window as it opened.
    QCOMPARE(window->size(), QSize(640, 300));

    // Check Again: a list of the text as it is, whose findings lead to their places.
    button(window, "CheckAgain")->click();
    QVERIFY(finished.wait(60000));
    QCOMPARE(status(window), QStringLiteral("%1 findings.").arg(list->topLevelItemCount()));
    QVERIFY(!textmarks::marks(*m_text).isEmpty());
    const QList<QTreeWidgetItem *> closing =
        list->findItems(QStringLiteral("discarding unexpected </foo>"), Qt::MatchExactly, 3);
    QCOMPARE(closing.size(), 1);
    list->setFocus();
    list->setCurrentItem(closing.first());
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_text->selectionStart(), now.indexOf("</foo>"));
    QTRY_COMPARE(QApplication::focusWidget(), m_text);
    QCOMPARE(m_text->wholeText(), now);
}

void HtmlCheckTest::aFailedCheckSaysSo_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/tapestrel-check")
                             << QStringLiteral("The check could not start: "
                                               "/nonexistent/tapestrel-check cannot be run.");
    const QString failed = QStringLiteral("The check failed: tidy ended without a result.");
    QTest::newRow("exits with an error") << QStringLiteral("/bin/false") << failed;
    QTest::newRow("writes no report") << QStringLiteral("/bin/echo") << failed;
}

void HtmlCheckTest::aFailedCheckSaysSo()
{
    QFETCH(QString, program);
    QFETCH(QString, said);
    const QByteArray page = head + "<p>x<b>y</p>" + tail;
    QVERIFY(fixtures::setBytes(*m_text, page));
    auto *window = new CheckWindow(m_text, m_host.get());
    window->setHelper(program);
    QSignalSpy finished(window, &CheckWindow::finished);
    CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(finished.size() == 1 || finished.wait(60000));
    QCOMPARE(status(window), said);
    QVERIFY(!window->isChecking());
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QCOMPARE(textmarks::marks(*m_text), QList<textmarks::Range>());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(m_text->wholeText(), page);
}

QTEST_MAIN(HtmlCheckTest)
#include "tst_htmlcheck.moc"
