// SPDX-License-Identifier: GPL-3.0-or-later
// Check HTML: what tidy finds in the page's bytes, where the findings point in the text box,
// the list window and its marks, the large page checked on a thread, and that the check
// changes nothing in the document.
#include "buffer/documentbuffer.h"
#include "buffer/textmarks.h"
#include "buffer/textsearch.h"
#include "commands/checkwindow.h"
#include "commands/htmlcheck.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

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

} // namespace

class HtmlCheckTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findingsPointAtTheTagInTheTextBox_data();
    void findingsPointAtTheTagInTheTextBox();
    void aCleanPageHasNoFindings();
    void listShowsFindingsMarksThemAndMovesTheCaret();
    void nothingFoundIsSaidAndNothingMarked();
    void largePageIsCheckedOnAThreadAndALaterCheckWins();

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
    QVERIFY(m_text->setWholeText(page));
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
    QVERIFY(m_text->setWholeText(page));
    m_text->setSelectionStart(3);
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(QTest::qWaitForWindowExposed(window));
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

void HtmlCheckTest::nothingFoundIsSaidAndNothingMarked()
{
    QVERIFY(m_text->setWholeText(head + "<p>x<b>y</p>" + tail));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    QVERIFY(!textmarks::marks(*m_text).isEmpty());
    // Fixed, and checked again: the old findings and their marks go.
    const QByteArray clean = head + "<p>x<b>y</b></p>" + tail;
    QVERIFY(m_text->setWholeText(clean));
    textmarks::setMarks(*m_text, {{0, 4}});
    CheckWindow::runFor(m_host.get(), m_text);
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("CheckStatus"))->text(),
             QStringLiteral("No problems found."));
    QCOMPARE(textmarks::marks(*m_text), QList<textmarks::Range>());
    QCOMPARE(m_text->wholeText(), clean);
}

void HtmlCheckTest::largePageIsCheckedOnAThreadAndALaterCheckWins()
{
    QByteArray large = head;
    while (large.size() < CheckWindow::threadedFrom * 2)
        large += "<p>paragraph <i>text</i> in a long page</p>\r\n";
    large += "<p><u>open" + tail;
    QVERIFY(m_text->setWholeText(large));
    CheckWindow *window = CheckWindow::runFor(m_host.get(), m_text);
    auto *status = window->findChild<QLabel *>(QStringLiteral("CheckStatus"));
    QVERIFY(window->isChecking());
    QCOMPARE(status->text(), QStringLiteral("Checking..."));
    QSignalSpy finished(window, &CheckWindow::finished);
    QVERIFY(finished.wait(60000));
    const QStringList found = rows(window->findChild<QTreeWidget *>());
    QVERIFY2(found.join('\n').contains(QStringLiteral("missing </u>")),
             qPrintable(found.join('\n')));
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // A second check while the first runs: only the second one's findings show.
    window->start();
    QVERIFY(window->isChecking());
    QVERIFY(m_text->setWholeText(head + "<p>ok</p>" + tail));
    window->start();
    QCOMPARE(status->text(), QStringLiteral("No problems found."));
    QTRY_COMPARE_WITH_TIMEOUT(window->runningThreads(), 0, 60000);
    QCoreApplication::processEvents();
    QCOMPARE(status->text(), QStringLiteral("No problems found."));
    QCOMPARE(window->findChild<QTreeWidget *>()->topLevelItemCount(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(HtmlCheckTest)
#include "tst_htmlcheck.moc"
