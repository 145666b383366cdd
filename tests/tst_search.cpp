// SPDX-License-Identifier: GPL-3.0-or-later
// Find, Replace and Replace All over the document's bytes, and the Find window that runs
// them: what gets selected, the exact bytes afterwards, what the status line says, undo.
#include "buffer/documentbuffer.h"
#include "commands/finder.h"
#include "commands/findwindow.h"
#include "commands/gotolinedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// The bytes of a literal that may hold NULs, all of them but its terminator: the size comes
// from the literal itself, so a miscounted length can neither cut it short nor read past it.
template <qsizetype N> QByteArray raw(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

struct Opt {
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
};

finder::Query makeQuery(const QString &text, Opt o, const QString &replacement = {})
{
    finder::Query q;
    q.text = text;
    q.replacement = replacement;
    q.options.matchCase = o.matchCase;
    q.options.wholeWord = o.wholeWord;
    q.options.regex = o.regex;
    return q;
}

} // namespace

Q_DECLARE_METATYPE(Opt)

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void findSelectsTheMatchAndSaysWhatHappened_data();
    void findSelectsTheMatchAndSaysWhatHappened();
    void emptyMatchesDoNotStickAtTheCaret();
    void replaceAllIsOneUndoStepAndKeepsOtherBytes_data();
    void replaceAllIsOneUndoStepAndKeepsOtherBytes();
    void replaceFirstSelectsThenReplacesAndUndoes();
    void findWindowSaysNotFoundAndBadExpressionsInItsStatusLine();
    void findWindowReplaceAllCountsAndTakesTheSelection();
    void findWindowKeysEscapeAndF3();
    void goToLineCountsEveryKindOfLineEnd_data();
    void goToLineCountsEveryKindOfLineEnd();

private:
    std::unique_ptr<QWidget> m_host;
    DocumentBuffer *m_text = nullptr;
};

void SearchTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(600, 400);
    m_text = new DocumentBuffer(m_host.get());
    m_text->resize(600, 400);
    m_host->show();
}

void SearchTest::cleanup()
{
    m_host.reset();
}

void SearchTest::findSelectsTheMatchAndSaysWhatHappened_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Opt>("options");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("message");

    const QString none;
    QTest::newRow("any case by default")
        << QByteArray("one Two two") << "two" << Opt{} << 0LL << false << 4LL << 3LL << none;
    QTest::newRow("match case") << QByteArray("one Two two") << "two" << Opt{true} << 0LL << false
                                << 8LL << 3LL << none;
    QTest::newRow("whole word") << QByteArray("concat cat_x cat.") << "cat" << Opt{false, true}
                                << 0LL << false << 13LL << 3LL << none;
    QTest::newRow("regular expression")
        << QByteArray("a1 bb22 c333") << "[a-z]+\\d{3}" << Opt{false, false, true} << 0LL << false
        << 8LL << 4LL << none;
    QTest::newRow("regular expression, whole word")
        << QByteArray("xab ab abx") << "a." << Opt{false, true, true} << 0LL << false << 4LL << 2LL
        << none;
    QTest::newRow("backward finds the one before the caret")
        << QByteArray("ab ab ab") << "ab" << Opt{} << 5LL << true << 3LL << 2LL << none;
    QTest::newRow("forward wraps to the start")
        << QByteArray("ab cd ef") << "ab" << Opt{} << 4LL << false << 0LL << 2LL
        << "Passed the end; went on from the start.";
    QTest::newRow("backward wraps to the end")
        << QByteArray("ab cd ef") << "ef" << Opt{} << 4LL << true << 6LL << 2LL
        << "Passed the start; went on from the end.";
    QTest::newRow("not found leaves the caret") << QByteArray("ab cd ef") << "xy" << Opt{} << 4LL
                                                << false << 4LL << 0LL << "Cannot find \"xy\".";
    QTest::newRow("invalid expression leaves the caret")
        << QByteArray("a(b") << "a(" << Opt{false, false, true} << 1LL << false << 1LL << 0LL
        << "Not a valid regular expression: a parenthesis is not matched.";
    QTest::newRow("empty text") << QByteArray("abc") << "" << Opt{} << 1LL << false << 1LL << 0LL
                                << "Type the text to find.";
    QTest::newRow("letters beyond ASCII in either case, UTF-8")
        << QByteArray("x \xC3\xA4\x62 y")
        << QString::fromUtf8("\xC3\x84"
                             "B")
        << Opt{} << 0LL << false << 2LL << 3LL << none;
    QTest::newRow("letters beyond ASCII in either case, single-byte")
        << raw("\xff caf\xe9 CAF\xc9") << QString::fromUtf8("caf\xC3\xA9") << Opt{} << 3LL << false
        << 7LL << 4LL << none;
    QTest::newRow("among NUL, lone CR and invalid UTF-8")
        << raw("\0\rne\xff needle\r\0") << "NEEDLE" << Opt{} << 0LL << false << 6LL << 6LL << none;
    QTest::newRow("regex among NUL and lone CR")
        << raw("\0\rab12\r\0") << "[a-z]+[0-9]+" << Opt{false, false, true} << 0LL << false << 2LL
        << 4LL << none;
}

void SearchTest::findSelectsTheMatchAndSaysWhatHappened()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    QFETCH(Opt, options);
    QFETCH(qint64, caret);
    QFETCH(bool, backward);
    QFETCH(qint64, start);
    QFETCH(qint64, length);
    QFETCH(QString, message);

    QVERIFY(m_text->setWholeText(document));
    m_text->setSelectionStart(caret);
    const finder::Result result = finder::findNext(*m_text, makeQuery(text, options), backward);
    QCOMPARE(result.message, message);
    QCOMPARE(m_text->selectionStart(), start);
    QCOMPARE(m_text->selectionLength(), length);
    QCOMPARE(m_text->wholeText(), document);
}

void SearchTest::emptyMatchesDoNotStickAtTheCaret()
{
    QVERIFY(m_text->setWholeText("ab\r\ncd\ref"));
    const finder::Query q = makeQuery(QStringLiteral("^"), {false, false, true});
    QList<qint64> seen;
    for (int i = 0; i < 4; ++i) {
        finder::findNext(*m_text, q, false);
        seen << m_text->selectionStart();
    }
    // Each line start in turn, whatever ends the line before it, then round again.
    QCOMPARE(seen, (QList<qint64>{4, 7, 0, 4}));
}

void SearchTest::replaceAllIsOneUndoStepAndKeepsOtherBytes_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<Opt>("options");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("message");

    QTest::newRow("plain among NUL, lone CR and invalid UTF-8")
        << raw("\0\rNEEDLE\xff needle\xfe\0needles") << "needle"
        << "pin" << Opt{} << raw("\0\rpin\xff pin\xfe\0pins") << "Replaced 3 matches.";
    QTest::newRow("whole word, match case")
        << QByteArray("cat Cat cats cat") << "cat"
        << "dog" << Opt{true, true} << QByteArray("dog Cat cats dog") << "Replaced 2 matches.";
    QTest::newRow("groups") << QByteArray("ann@home\r\nbob@work") << "(\\w+)@(\\w+)"
                            << "\\2 of \\1" << Opt{false, false, true}
                            << QByteArray("home of ann\r\nwork of bob") << "Replaced 2 matches.";
    QTest::newRow("at every line start, whatever ends the line")
        << QByteArray("a\r\nb\nc\rd") << "^"
        << "> " << Opt{false, false, true} << QByteArray("> a\r\n> b\n> c\r> d")
        << "Replaced 4 matches.";
    QTest::newRow("one") << QByteArray("x<b>y") << "<b>"
                         << "<B>" << Opt{} << QByteArray("x<B>y") << "Replaced 1 match.";
    QTest::newRow("replacement holding the text")
        << QByteArray("aa") << "a"
        << "aa" << Opt{} << QByteArray("aaaa") << "Replaced 2 matches.";
}

void SearchTest::replaceAllIsOneUndoStepAndKeepsOtherBytes()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(Opt, options);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);

    QVERIFY(m_text->setWholeText(document));
    const finder::Result result =
        finder::replaceAll(*m_text, makeQuery(text, options, replacement));
    QCOMPARE(result.message, message);
    QCOMPARE(m_text->wholeText(), expected);
    m_text->undo();
    QCOMPARE(m_text->wholeText(), document);
    QVERIFY(!m_text->isUndoAvailable());
    m_text->redo();
    QCOMPARE(m_text->wholeText(), expected);
}

void SearchTest::replaceFirstSelectsThenReplacesAndUndoes()
{
    const QByteArray document("<i>a</i> <i>b</i>");
    QVERIFY(m_text->setWholeText(document));
    const finder::Query q =
        makeQuery(QStringLiteral("<(/?)i>"), {false, false, true}, QStringLiteral("<\\1EM>"));
    // Nothing that matches is selected: the first press only finds.
    finder::Result r = finder::replace(*m_text, q, false);
    QCOMPARE(r.replaced, 0);
    QCOMPARE(m_text->wholeText(), document);
    QCOMPARE(m_text->selectedBytes(), QByteArray("<i>"));
    r = finder::replace(*m_text, q, false);
    QCOMPARE(r.replaced, 1);
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</i> <i>b</i>"));
    QCOMPARE(m_text->selectionStart(), 5);
    QCOMPARE(m_text->selectedBytes(), QByteArray("</i>"));
    r = finder::replace(*m_text, q, false);
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</EM> <i>b</i>"));
    m_text->undo();
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</i> <i>b</i>"));
    m_text->undo();
    QCOMPARE(m_text->wholeText(), document);

    // The last one replaced, nothing is left to find.
    QVERIFY(m_text->setWholeText("x"));
    m_text->selectRange(0, 1);
    r = finder::replace(*m_text, makeQuery(QStringLiteral("x"), {}, QStringLiteral("y")), false);
    QCOMPARE(m_text->wholeText(), QByteArray("y"));
    QCOMPARE(r.message, QStringLiteral("Replaced the last match."));
}

void SearchTest::findWindowSaysNotFoundAndBadExpressionsInItsStatusLine()
{
    QVERIFY(m_text->setWholeText("alpha beta"));
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Find);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Find"));
    QVERIFY(!window->isModal());
    QVERIFY(!window->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->isVisible());
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *status = window->findChild<QLabel *>(QStringLiteral("FindStatus"));
    auto *next = window->findChild<QPushButton *>(QStringLiteral("FindNext"));
    QCOMPARE(QApplication::focusWidget(), findText);

    QTest::keyClicks(findText, QStringLiteral("gamma"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(status->text(), QStringLiteral("Cannot find \"gamma\"."));
    QVERIFY(!QApplication::activeModalWidget());

    findText->setText(QStringLiteral("b[e"));
    window->findChild<QCheckBox *>(QStringLiteral("RegularExpression"))->setChecked(true);
    QTest::keyClick(findText, Qt::Key_Return);
    QCOMPARE(status->text(),
             QStringLiteral("Not a valid regular expression: a square bracket is not matched."));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_text->wholeText(), QByteArray("alpha beta"));

    // Up finds backwards from the caret.
    findText->setText(QStringLiteral("[a-z]+"));
    m_text->setSelectionStart(10);
    window->findChild<QRadioButton *>(QStringLiteral("DirectionUp"))->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(m_text->selectedBytes(), QByteArray("beta"));
    QCOMPARE(status->text(), QString());
}

void SearchTest::findWindowReplaceAllCountsAndTakesTheSelection()
{
    QVERIFY(m_text->setWholeText("<b>x</b> <b>y</b>"));
    m_text->selectRange(0, 3);
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Replace);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Replace"));
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *replaceText = window->findChild<QLineEdit *>(QStringLiteral("ReplaceText"));
    // The selection became the text to find, and the replacement is what one types next.
    QCOMPARE(findText->text(), QStringLiteral("<b>"));
    QCOMPARE(QApplication::focusWidget(), replaceText);
    QTest::keyClicks(replaceText, QStringLiteral("<strong>"));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ReplaceAll")),
                      Qt::LeftButton);
    QCOMPARE(m_text->wholeText(), QByteArray("<strong>x</b> <strong>y</b>"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("FindStatus"))->text(),
             QStringLiteral("Replaced 2 matches."));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    m_text->undo();
    QCOMPARE(m_text->wholeText(), QByteArray("<b>x</b> <b>y</b>"));
}

void SearchTest::findWindowKeysEscapeAndF3()
{
    QVERIFY(m_text->setWholeText("ab ab ab"));
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Find);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    QTest::keyClicks(findText, QStringLiteral("ab"));
    QTest::keyClick(findText, Qt::Key_F3);
    QCOMPARE(m_text->selectionStart(), 0);
    QTest::keyClick(findText, Qt::Key_F3);
    QCOMPARE(m_text->selectionStart(), 3);
    QTest::keyClick(findText, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(m_text->selectionStart(), 0);
    // From the text box's keys, with the window's text.
    FindWindow::findAgain(m_host.get(), m_text, false);
    QCOMPARE(m_text->selectionStart(), 3);
    QTest::keyClick(findText, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), m_text);
    QCOMPARE(m_text->selectedBytes(), QByteArray("ab"));
}

void SearchTest::goToLineCountsEveryKindOfLineEnd_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("message");

    // a CR LF b LF c CR d: four lines starting at 0, 3, 5 and 7.
    const QString none;
    const QString range = QStringLiteral("Type a line number from 1 to 4.");
    QTest::newRow("first") << "1" << 0LL << none;
    QTest::newRow("after CR LF") << "2" << 3LL << none;
    QTest::newRow("after LF") << "3" << 5LL << none;
    QTest::newRow("after a lone CR, with blanks") << " 4 " << 7LL << none;
    QTest::newRow("zero") << "0" << 6LL << range;
    QTest::newRow("past the last") << "5" << 6LL << range;
    QTest::newRow("negative") << "-1" << 6LL << range;
    QTest::newRow("not a number") << "two" << 6LL << range;
    QTest::newRow("empty") << "" << 6LL << range;
    QTest::newRow("far too large") << "99999999999999999999" << 6LL << range;
}

void SearchTest::goToLineCountsEveryKindOfLineEnd()
{
    QFETCH(QString, typed);
    QFETCH(qint64, caret);
    QFETCH(QString, message);

    const QByteArray document("a\r\nb\nc\rd");
    QVERIFY(m_text->setWholeText(document));
    m_text->setSelectionStart(6);
    GoToLineDialog dialog(m_text, m_host.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go to Line"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("GoToLineInfo"))->text(),
             QStringLiteral("The caret is on line 3; the last line is 4."));
    auto *number = dialog.findChild<QLineEdit *>(QStringLiteral("GoToLineNumber"));
    QCOMPARE(number->text(), QStringLiteral("3"));
    QCOMPARE(QApplication::focusWidget(), number);
    number->clear();
    QTest::keyClicks(number, typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("GoToLineOK")),
                      Qt::LeftButton);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("GoToLineMessage"))->text(), message);
    QCOMPARE(dialog.isVisible(), !message.isEmpty());
    QCOMPARE(m_text->selectionStart(), caret);
    QCOMPARE(m_text->selectionLength(), 0);
    QCOMPARE(m_text->wholeText(), document);
}

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
