// SPDX-License-Identifier: GPL-3.0-or-later
// Find, Replace and Replace All over the document's bytes, and the Find window that runs
// them: what gets selected, the exact bytes afterwards, what the status line says, undo.
#include "buffer/documentbuffer.h"
#include "commands/finder.h"
#include "commands/findwindow.h"
#include "commands/gotolinedialog.h"
#include "fixtures.h"
#include "testutil.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/resource.h>

namespace {

// The bytes of a literal that may hold NULs, all of them but its terminator: the size comes
// from the literal itself, so a miscounted length can neither cut it short nor read past it.
template <qsizetype N> QByteArray raw(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

// Rows fill this by position, so Opt{false, true} means whole word without match case. Reordering
// the fields would change the meaning of rows without a compile error.
struct Opt {
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
};

// Builds the finder's query from the test's options. The replacement is empty by default, so a
// Replace All built without one deletes what it matches; the hostile expression rows count on
// that.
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

// Match case is off here too, so expressions built with this ignore case: "caf." also takes "CAF"
// and the byte after it.
const Opt regex{false, false, true};

// The documents the hostile expressions met: one long line, or a line with an x on the
// line after it, where the x keeps the expression from giving up at once.
enum class Shape { MegabyteLine, MegabyteLineThenX, ShortLineThenX };

// Builds the document from a tag, so a row's document column holds a small enum value and the
// bytes are made when the row runs. 1 << 20 is 1048576 bytes.
QByteArray shaped(Shape shape)
{
    switch (shape) {
    case Shape::MegabyteLine:
        return QByteArray(1 << 20, 'a');
    case Shape::MegabyteLineThenX:
        return QByteArray(1 << 20, 'a') + "\r\nx";
    case Shape::ShortLineThenX:
        // Leaves the switch for the return below it, which gives the function a return on every
        // path.
        break;
    }
    return QByteArray(25, 'a') + "\r\nx";
}

enum class Action { FindNext, ReplaceAll };

const QString tooLong =
    QStringLiteral("The regular expression takes too long to match here; make it simpler.");
// Starts with a blank because it is appended to another sentence, as in tooLong + unchanged.
const QString unchanged = QStringLiteral(" The document is unchanged.");

// The virtual memory this process now takes, in bytes.
qint64 virtualSize()
{
    // Linux lists the size here as a line such as "VmSize:    1234 kB". mid(7) cuts off the seven
    // characters of the label, trimmed() the blanks, and the first field times 1024 gives bytes:
    // 1234 becomes 1263616.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file is read in one go because files under /proc report a size of 0, which misleads
    // loops that test for the end by size.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    // No such line gives -1 like a failed open, and a number that does not parse gives 0. The
    // caller's check for a value above 0 stops the test in each case.
    return -1;
}

} // namespace

// Lets the test tables store these types in columns and QFETCH read them back. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Opt)
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Action)

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each data row, not just each test function,
    // so every row gets a text box of its own with no undo steps left by another row.
    void init();
    void cleanup();

    // Qt Test pairs a test with its table by name: the slot with _data appended fills the rows.
    // Rename one and the other has to follow.
    void findSelectsTheMatchAndSaysWhatHappened_data();
    void findSelectsTheMatchAndSaysWhatHappened();
    void emptyMatchesDoNotStickAtTheCaret();
    void replaceAllIsOneUndoStepAndKeepsOtherBytes_data();
    void replaceAllIsOneUndoStepAndKeepsOtherBytes();
    void replaceFirstSelectsThenReplacesAndUndoes();
    void hostileExpressionsEndWithAMatchOrAMessage_data();
    void hostileExpressionsEndWithAMatchOrAMessage();
    void invalidUtf8InAUtf8DocumentStopsMatches();
    void replaceAllPastTheLimitLeavesTheDocument_data();
    void replaceAllPastTheLimitLeavesTheDocument();
    void replaceAllJoiningTooMuchIntoLongLinesLeavesTheDocument_data();
    void replaceAllJoiningTooMuchIntoLongLinesLeavesTheDocument();
    void replaceAllOutOfMemoryLeavesTheDocument();
    void escapeStopsALongReplaceAllInTheWindow();
    void findWindowSaysNotFoundAndBadExpressionsInItsStatusLine();
    void findWindowEnterFindsOnceFromEitherBox();
    void findWindowReplaceAllCountsAndTakesTheSelection();
    void findWindowKeysEscapeAndF3();
    void goToLineCountsEveryKindOfLineEnd_data();
    void goToLineCountsEveryKindOfLineEnd();

private:
    // The host is the parent handed to the text box, and cleanup() resets the host alone. m_text
    // is therefore a plain pointer, to be used between init() and cleanup() and not deleted by a
    // test.
    std::unique_ptr<QWidget> m_host;
    DocumentBuffer *m_text = nullptr;
};

void SearchTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(600, 400);
    m_text = new DocumentBuffer(m_host.get());
    m_text->resize(600, 400);
    // The host has to be shown because a widget in a hidden window cannot get the keyboard focus,
    // and one test expects the focus back in the text box after Escape.
    m_host->show();
}

void SearchTest::cleanup()
{
    m_host.reset();
}

void SearchTest::findSelectsTheMatchAndSaysWhatHappened_data()
{
    // caret is where the search begins; start and length describe the selection afterwards, in
    // bytes. Where nothing is found, start repeats caret and length is 0.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Opt>("options");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("message");

    // A null QString compares equal to an empty one, so this stands for "no message" in either
    // form.
    const QString none;
    QTest::newRow("any case by default")
        << QByteArray("one Two two") << "two" << Opt{} << 0LL << false << 4LL << 3LL << none;
    QTest::newRow("match case") << QByteArray("one Two two") << "two" << Opt{true} << 0LL << false
                                << 8LL << 3LL << none;
    // "cat" also stands at 3 inside "concat" and at 7 before an underscore. Expecting 13 shows
    // that the underscore counts as part of a word, while the full stop does not.
    QTest::newRow("whole word") << QByteArray("concat cat_x cat.") << "cat" << Opt{false, true}
                                << 0LL << false << 13LL << 3LL << none;
    QTest::newRow("regular expression")
        << QByteArray("a1 bb22 c333") << "[a-z]+\\d{3}" << Opt{false, false, true} << 0LL << false
        << 8LL << 4LL << none;
    // At 1 "ab" follows an x, so it is no whole word, and the search has to go on to 4 instead of
    // giving up at the first place the expression fits.
    QTest::newRow("regular expression, whole word")
        << QByteArray("xab ab abx") << "a." << Opt{false, true, true} << 0LL << false << 4LL << 2LL
        << none;
    // The match at 3 ends at 5, right at the caret, and still counts as before it.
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
    // Lengths are bytes, not characters: the umlaut takes two and the b one, hence 3. The b is
    // written \x62 and the B stands in a literal of its own because either letter would otherwise
    // be read as a further hex digit of the escape before it.
    QTest::newRow("letters beyond ASCII in either case, UTF-8")
        << QByteArray("x \xC3\xA4\x62 y")
        << QString::fromUtf8("\xC3\x84"
                             "B")
        << Opt{} << 0LL << false << 2LL << 3LL << none;
    // 0xff cannot occur in UTF-8, so these bytes are no UTF-8 text. Each accented letter is one
    // byte, so the match is 4 long. The caret at 3 is already inside the first word, which leaves
    // the one at 7.
    QTest::newRow("letters beyond ASCII in either case, single-byte")
        << raw("\xff caf\xe9 CAF\xc9") << QString::fromUtf8("caf\xC3\xA9") << Opt{} << 3LL << false
        << 7LL << 4LL << none;
    // The NUL at 0 must not end the search, and the "ne" cut off by 0xff at 4 must not count as
    // the start of a match. The whole word stands at 6.
    QTest::newRow("among NUL, lone CR and invalid UTF-8")
        << raw("\0\rne\xff needle\r\0") << "NEEDLE" << Opt{} << 0LL << false << 6LL << 6LL << none;
    QTest::newRow("regular expression across a CR LF")
        << QByteArray("ab\r\ncd") << "b\\r\\nc" << regex << 0LL << false << 1LL << 4LL << none;
    // The caret never stands between the CR and LF of a CR LF, and no match starts there.
    QTest::newRow("regular expression: \\n is a lone LF")
        << QByteArray("a\r\nb\nc") << "\\n"
        << regex << 0LL << false << 4LL << 1LL << none;
    // The caret at 7 is the start of the second line, so the search goes back into the line
    // before. That line matches at 0 and at 3, and the nearer one has to win.
    QTest::newRow("regular expression backward: the last match on its line")
        << QByteArray("x1 x2\r\nx3") << "x\\d" << regex << 7LL << true << 3LL << 2LL << none;
    QTest::newRow("regular expression, single-byte: . is one byte beyond ASCII")
        << raw("\xff caf\xe9 x") << "f." << regex << 0LL << false << 4LL << 2LL << none;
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

    QVERIFY(fixtures::setBytes(*m_text, document));
    // The caret is set after the load because it is a position in the loaded bytes, and the search
    // starts from it.
    m_text->setSelectionStart(caret);
    const finder::Result result = finder::findNext(*m_text, makeQuery(text, options), backward);
    QCOMPARE(result.message, message);
    QCOMPARE(m_text->selectionStart(), start);
    QCOMPARE(m_text->selectionLength(), length);
    // Finding may move the selection but must leave the bytes as they were.
    QCOMPARE(m_text->wholeText(), document);
}

// "^" matches without taking in a character, so a search that accepted the match at the caret
// would stay there for good. Line starts are 0, 4 and 7. With the caret at 0 the first search has
// to go to 4, and the fourth shows that going round works more than once.
void SearchTest::emptyMatchesDoNotStickAtTheCaret()
{
    QVERIFY(fixtures::setBytes(*m_text, "ab\r\ncd\ref"));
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

    // Three matches, the last inside "needles", which keeps its s. The bytes 0xff, 0xfe and NUL
    // around them have to come through unchanged.
    QTest::newRow("plain among NUL, lone CR and invalid UTF-8")
        << raw("\0\rNEEDLE\xff needle\xfe\0needles") << "needle"
        << "pin" << Opt{} << raw("\0\rpin\xff pin\xfe\0pins") << "Replaced 3 matches.";
    QTest::newRow("whole word, match case")
        << QByteArray("cat Cat cats cat") << "cat"
        << "dog" << Opt{true, true} << QByteArray("dog Cat cats dog") << "Replaced 2 matches.";
    QTest::newRow("groups") << QByteArray("ann@home\r\nbob@work") << "(\\w+)@(\\w+)"
                            << "\\2 of \\1" << Opt{false, false, true}
                            << QByteArray("home of ann\r\nwork of bob") << "Replaced 2 matches.";
    // The CR LF counts as one line end. Were its CR taken alone, there would be a fifth line start
    // between CR and LF, and the insertion would split the pair.
    QTest::newRow("at every line start, whatever ends the line")
        << QByteArray("a\r\nb\nc\rd") << "^"
        << "> " << Opt{false, false, true} << QByteArray("> a\r\n> b\n> c\r> d")
        << "Replaced 4 matches.";
    QTest::newRow("\\r\\n across a line end, and only a CR LF")
        << QByteArray("a\r\nb\nc\rd") << "\\r\\n"
        << " " << regex << QByteArray("a b\nc\rd") << "Replaced 1 match.";
    // The four places are before the CR LF, before the LF, before the lone CR and at the end of
    // the document, which has no line end of its own.
    QTest::newRow("$ at every line end, never inside a CR LF")
        << QByteArray("a\r\nb\nc\rd") << "$"
        << ";" << regex << QByteArray("a;\r\nb;\nc;\rd;") << "Replaced 4 matches.";
    // \0 in the replacement stands for the whole match, here "caf" plus one byte beyond ASCII,
    // which must go back as that same single byte.
    QTest::newRow("single-byte mode, bytes beyond ASCII")
        << raw("\xff caf\xe9 CAF\xc9") << "caf."
        << "[\\0]" << regex << raw("\xff [caf\xe9] [CAF\xc9]") << "Replaced 2 matches.";
    // The replacement reads \2\t\1\\\q\9. It gives b, a tab, a, then one backslash for the escaped
    // pair. The unknown \q stays as typed, and \9 gives nothing as there is no such group.
    QTest::newRow("escapes of the replacement")
        << QByteArray("ab") << "(a)(b)"
        << "\\2\\t\\1\\\\\\q\\9" << regex << QByteArray("b\ta\\\\q") << "Replaced 1 match.";
    QTest::newRow("one") << QByteArray("x<b>y") << "<b>"
                         << "<B>" << Opt{} << QByteArray("x<B>y") << "Replaced 1 match.";
    // Text just put in is not searched again. Otherwise each "aa" would offer new matches and the
    // work would not end.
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

    QVERIFY(fixtures::setBytes(*m_text, document));
    const finder::Result result =
        finder::replaceAll(*m_text, makeQuery(text, options, replacement));
    QCOMPARE(result.message, message);
    QCOMPARE(m_text->wholeText(), expected);
    // One undo has to bring back every match at once. That no undo is left afterwards shows both
    // that the replacements were a single step and that loading the document added none.
    m_text->undo();
    QCOMPARE(m_text->wholeText(), document);
    QVERIFY(!m_text->isUndoAvailable());
    m_text->redo();
    QCOMPARE(m_text->wholeText(), expected);
}

void SearchTest::replaceFirstSelectsThenReplacesAndUndoes()
{
    const QByteArray document("<i>a</i> <i>b</i>");
    QVERIFY(fixtures::setBytes(*m_text, document));
    // The group holds the slash of a closing tag or nothing, so one expression turns <i> into <EM>
    // and </i> into </EM>.
    const finder::Query q =
        makeQuery(QStringLiteral("<(/?)i>"), {false, false, true}, QStringLiteral("<\\1EM>"));
    // Nothing that matches is selected: the first press only finds.
    finder::Result r = finder::replace(*m_text, q, false);
    // replaced counts what this press changed, so 0 tells a press that just selected a match from
    // one that replaced it.
    QCOMPARE(r.replaced, 0);
    QCOMPARE(m_text->wholeText(), document);
    QCOMPARE(m_text->selectedBytes(), QByteArray("<i>"));
    r = finder::replace(*m_text, q, false);
    QCOMPARE(r.replaced, 1);
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</i> <i>b</i>"));
    // <EM> takes 0 to 3 and the a is at 4, so the next match starts at 5. Replacing moves straight
    // on to it, which is why the following press can replace at once.
    QCOMPARE(m_text->selectionStart(), 5);
    QCOMPARE(m_text->selectedBytes(), QByteArray("</i>"));
    r = finder::replace(*m_text, q, false);
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</EM> <i>b</i>"));
    // Each press that replaced is an undo step of its own, and the selecting in between adds none:
    // two undos take back two replacements.
    m_text->undo();
    QCOMPARE(m_text->wholeText(), QByteArray("<EM>a</i> <i>b</i>"));
    m_text->undo();
    QCOMPARE(m_text->wholeText(), document);

    // The last one replaced, nothing is left to find.
    QVERIFY(fixtures::setBytes(*m_text, "x"));
    // Selecting the match beforehand lets a single press replace it, without one spent on finding.
    m_text->selectRange(0, 1);
    r = finder::replace(*m_text, makeQuery(QStringLiteral("x"), {}, QStringLiteral("y")), false);
    QCOMPARE(m_text->wholeText(), QByteArray("y"));
    QCOMPARE(r.message, QStringLiteral("Replaced the last match."));
}

void SearchTest::hostileExpressionsEndWithAMatchOrAMessage_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Action>("action");
    // Selected, or left in the document by Replace All.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("message");

    const QByteArray line(1 << 20, 'a');
    const QByteArray shortLine(25, 'a');
    const QString none;
    // Each of these ended the editor with SIGSEGV (the component's engine recursed once for
    // every character it matched) or held the window for good.
    QTest::newRow(".* over a 1 MB line")
        << Shape::MegabyteLine << ".*" << Action::FindNext << line << none;
    // [^x] takes CR and LF as well, so the match runs over the line end and stops just before the
    // x.
    QTest::newRow("[^x]* over a 1 MB line and the line end after it")
        << Shape::MegabyteLineThenX << "[^x]*" << Action::FindNext << line + "\r\n"
        << none;
    QTest::newRow("(.*)*x over a 1 MB line")
        << Shape::MegabyteLine << "(.*)*x" << Action::FindNext << QByteArray() << tooLong;
    // The nested stars can divide a run of a's in about twice as many ways for each a added, so 25
    // of them already mean millions of attempts. Length is not what makes this expression slow.
    QTest::newRow("(.*)*x on a 25-byte line with an x after it")
        << Shape::ShortLineThenX << "(.*)*x" << Action::FindNext << QByteArray() << tooLong;
    // The first match is the whole line and the second the empty one at its end. Both are replaced
    // with nothing, so no byte is left.
    QTest::newRow("Replace All of .* over a 1 MB line")
        << Shape::MegabyteLine << ".*" << Action::ReplaceAll << QByteArray()
        << "Replaced 2 matches.";
    // The three are the line with its line end, the empty match in front of the x, and the empty
    // one after it at the end of the document. The x itself is not matched and stays.
    QTest::newRow("Replace All of [^x]* across the line end")
        << Shape::MegabyteLineThenX << "[^x]*" << Action::ReplaceAll << QByteArray("x")
        << "Replaced 3 matches.";
    // A Replace All that gives up part way must put nothing into the document, so the bytes
    // expected here are the ones loaded.
    QTest::newRow("Replace All of (.*)*x on a 25-byte line")
        << Shape::ShortLineThenX << "(.*)*x" << Action::ReplaceAll << shortLine + "\r\nx"
        << tooLong + unchanged;
}

void SearchTest::hostileExpressionsEndWithAMatchOrAMessage()
{
    QFETCH(Shape, shape);
    QFETCH(QString, text);
    QFETCH(Action, action);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);

    const QByteArray document = shaped(shape);
    QVERIFY(fixtures::setBytes(*m_text, document));
    if (action == Action::FindNext) {
        const finder::Result result = finder::findNext(*m_text, makeQuery(text, regex), false);
        QCOMPARE(result.message, message);
        QCOMPARE(m_text->selectedBytes(), expected);
        QCOMPARE(m_text->wholeText(), document);
        return;
    }
    const finder::Result result = finder::replaceAll(*m_text, makeQuery(text, regex));
    QCOMPARE(result.message, message);
    QCOMPARE(m_text->wholeText(), expected);
    // A failed Replace All must not leave an undo step either, even one that would change nothing.
    if (result.outcome == finder::Outcome::Failed)
        QVERIFY(!m_text->isUndoAvailable());
}

void SearchTest::invalidUtf8InAUtf8DocumentStopsMatches()
{
    // A byte that is no character, in a UTF-8 document: no match goes across it, and the
    // byte stays as it is.
    QVERIFY(fixtures::setBytes(*m_text, "a\xC3\xA9 b"));
    // The document is loaded as valid UTF-8 and the stray byte goes in afterwards by an edit, so
    // that it ends up in a document already held as UTF-8. The check after the edit makes sure the
    // mode did not change with it.
    QVERIFY(m_text->isUtf8());
    m_text->setSelectionStart(1);
    m_text->replaceSelectionBytes("\xFF");
    const QByteArray document("a\xFF\xC3\xA9 b");
    QCOMPARE(m_text->wholeText(), document);
    QVERIFY(m_text->isUtf8());

    m_text->setSelectionStart(0);
    // [^ ]+ would take in anything up to the blank. Selecting just "a" shows that 0xFF ends the
    // match although the expression does not exclude it.
    finder::findNext(*m_text, makeQuery(QStringLiteral("[^ ]+"), regex), false);
    QCOMPARE(m_text->selectedBytes(), QByteArray("a"));
    // Any case, beyond ASCII too.
    finder::findNext(*m_text, makeQuery(QString::fromUtf8("\xC3\x89"), regex), false);
    // The a is at 0 and the stray byte at 1, so the two-byte letter starts at 2. The capital in
    // the expression finds the small letter in the text.
    QCOMPARE(m_text->selectionStart(), 2);
    QCOMPARE(m_text->selectedBytes(), QByteArray("\xC3\xA9"));

    const finder::Result result = finder::replaceAll(
        *m_text, makeQuery(QStringLiteral("[^ ]+"), regex, QStringLiteral("<\\0>")));
    // The stray byte splits the first word in two, so there are three matches: the a, the accented
    // letter and the b. The byte stays between the brackets put around its neighbours.
    QCOMPARE(result.message, QStringLiteral("Replaced 3 matches."));
    QCOMPARE(m_text->wholeText(), QByteArray("<a>\xFF<\xC3\xA9> <b>"));
    m_text->undo();
    QCOMPARE(m_text->wholeText(), document);
}

void SearchTest::replaceAllPastTheLimitLeavesTheDocument_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("message");

    // 40 bytes become 80.
    QTest::newRow("within the limit") << 80LL << "Replaced 40 matches.";
    QTest::newRow("one byte past it")
        << 79LL
        << "Replacing every match would make the document larger than the editor can hold." +
               unchanged;
}

void SearchTest::replaceAllPastTheLimitLeavesTheDocument()
{
    QFETCH(qint64, limit);
    QFETCH(QString, message);

    const QByteArray document(40, 'a');
    QVERIFY(fixtures::setBytes(*m_text, document));
    // A caret away from the start, so that a failed Replace All which reset it to 0 would be
    // noticed.
    m_text->setSelectionStart(7);
    const finder::Result result = finder::replaceAll(
        *m_text, makeQuery(QStringLiteral("a"), {}, QStringLiteral("bb")), {}, limit);
    // The message is compared before the outcome picks a branch. A row that failed or succeeded
    // against its expectation is caught here and cannot pass through the wrong branch.
    QCOMPARE(result.message, message);
    if (result.outcome == finder::Outcome::Failed) {
        QCOMPARE(m_text->wholeText(), document);
        QCOMPARE(m_text->selectionStart(), 7);
        QVERIFY(!m_text->isUndoAvailable());
    } else {
        QCOMPARE(m_text->wholeText(), QByteArray(80, 'b'));
    }
}

void SearchTest::replaceAllJoiningTooMuchIntoLongLinesLeavesTheDocument_data()
{
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("replaced");

    // 20992 lines of 999 bytes and an LF: joined they make one line of 20971008 bytes,
    // 512 bytes within what a document may hold in long lines, and with a byte in place
    // of each LF one of 20992000, past it.
    QTest::newRow("joined within the limit") << QString() << true;
    // One byte for one byte: the result would be as large as the document loaded. The refusal can
    // thus come from the length of the line alone, not from the size of the document.
    QTest::newRow("joined with a byte for each line end") << QStringLiteral("b") << false;
}

void SearchTest::replaceAllJoiningTooMuchIntoLongLinesLeavesTheDocument()
{
    QFETCH(QString, replacement);
    QFETCH(bool, replaced);

    QByteArray line;
    for (int word = 0; word < 200; ++word)
        line += "abcd ";
    // 200 times five bytes makes 1000. Turning the last blank into the LF keeps that at 999 bytes
    // and a line end.
    line.back() = '\n';
    const qint64 lines = 20992;
    QByteArray document;
    // Sets aside the 20992000 bytes at once, so the loop does not copy the growing array again and
    // again.
    document.reserve(line.size() * lines);
    for (qint64 i = 0; i < lines; ++i)
        document += line;
    QVERIFY(fixtures::setBytes(*m_text, document));
    m_text->setSelectionStart(5);
    const finder::Result result =
        finder::replaceAll(*m_text, makeQuery(QStringLiteral("\n"), regex, replacement));
    if (replaced) {
        QCOMPARE(result.message, QStringLiteral("Replaced 20992 matches."));
        QCOMPARE(m_text->length(), 999 * lines);
        // The last line ends in an LF as well, which is also removed, so no empty line is left
        // after the joined one.
        QCOMPARE(m_text->lines(), 1);
        m_text->undo();
        QCOMPARE(m_text->wholeText(), document);
    } else {
        QCOMPARE(result.message,
                 QStringLiteral("Replacing every match would make lines longer than the editor "
                                "can show.") +
                     unchanged);
        QCOMPARE(m_text->wholeText(), document);
        QCOMPARE(m_text->selectionStart(), 5);
        QVERIFY(!m_text->isUndoAvailable());
    }
}

void SearchTest::replaceAllOutOfMemoryLeavesTheDocument()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The sanitizers reserve more address space than the limit would leave.");
#else
    // 4 MiB of lines whose Replace All would take 54 MiB, in a process given room for 48
    // MiB more.
    QByteArray document;
    // Lines of 80 bytes until 4194304 is reached, which takes 52429 of them.
    while (document.size() < (4 << 20))
        document += QByteArray(79, 'a') + '\n';
    QVERIFY(fixtures::setBytes(*m_text, document));
    // Sixteen a's fit four times into the 79 of a line and leave 15. Each line grows from 80 to 4
    // * 256 + 15 + 1 = 1040 bytes, about 54.5 million in all, which does not fit into the 48 MiB
    // (50331648 bytes) allowed on top.
    const finder::Query q =
        makeQuery(QString(16, QLatin1Char('a')), {}, QString(256, QLatin1Char('b')));
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_AS, &before), 0);
    // RLIMIT_AS counts address space, not memory in use, so the new limit has to start from the
    // virtual size. It is measured after the document is loaded, so that the load does not use up
    // the margin.
    const qint64 now = virtualSize();
    QVERIFY(now > 0);
    rlimit tight = before;
    // Lowers the soft limit and keeps the hard one. A process may raise its soft limit back up to
    // the hard one without privileges.
    tight.rlim_cur = rlim_t(now + (48 << 20));
    QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
    // A size limit of 1 GiB, far above the result, so that memory is what fails and not the check
    // for too large a document.
    const finder::Result result = finder::replaceAll(*m_text, q, {}, qint64(1) << 30);
    // The old limit comes back before the result is looked at. A failing QCOMPARE returns from the
    // test, and the tight limit would then stay for every test after it.
    QCOMPARE(setrlimit(RLIMIT_AS, &before), 0);

    QCOMPARE(result.message,
             QStringLiteral("There is not enough memory to replace every match.") + unchanged);
    QCOMPARE(m_text->wholeText(), document);
    QVERIFY(!m_text->isUndoAvailable());
    // The text box takes edits as before.
    m_text->setSelectionStart(0);
    // One byte typed at the start must still go in after the failed allocation, hence the length
    // of one more.
    m_text->replaceSelectionBytes("x");
    QCOMPARE(m_text->length(), document.size() + 1);
#endif
}

void SearchTest::escapeStopsALongReplaceAllInTheWindow()
{
    // One long line on which the expression tries up to 2000 characters at every place:
    // seconds of work.
    QByteArray document;
    while (document.size() < (4 << 20))
        document += "lorem ipsum ";
    // The text has no digit, so the expression, which has to end in one, does not match anywhere
    // and the search has to work through all 4 MiB.
    QVERIFY(fixtures::setBytes(*m_text, document));
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Replace);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *status = window->findChild<QLabel *>(QStringLiteral("FindStatus"));
    QTest::keyClicks(findText, QStringLiteral("[a-z ]{0,2000}?\\d"));
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("ReplaceText")),
                     QStringLiteral("x"));
    QTest::mouseClick(window->findChild<QCheckBox *>(QStringLiteral("RegularExpression")),
                      Qt::LeftButton);

    QString shown;
    QByteArray meanwhile;
    // The timer is started before the click because the click returns only when Replace All has
    // ended. The lambda gets its turn while the work lets events through, and the locals it
    // captures by reference are still alive then.
    QTimer::singleShot(300, window, [&] {
        shown = status->text();
        // Typed while it runs: goes nowhere.
        QTest::keyClicks(m_text, QStringLiteral("zz"));
        meanwhile = m_text->wholeText();
        // While Replace All runs, Escape stops it and leaves the window open. The same key closes
        // the window at the end of this test.
        QTest::keyClick(findText, Qt::Key_Escape);
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("ReplaceAll")),
                      Qt::LeftButton);

    // Also proves that the lambda ran during the work: had Replace All ended within 300 ms, the
    // status line would no longer show a percentage.
    QVERIFY2(shown.startsWith(QLatin1String("Replacing... ")) && shown.endsWith(QLatin1Char('%')),
             qPrintable(shown));
    QCOMPARE(meanwhile, document);
    QCOMPARE(status->text(), QStringLiteral("Replace All was stopped.") + unchanged);
    QCOMPARE(m_text->wholeText(), document);
    QVERIFY(!m_text->isUndoAvailable());
    // However it ends, a run has to give the text box back for typing and take away its wait
    // cursor. A stop by the user must not skip that.
    QVERIFY(!m_text->isReadOnly());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(window->isVisible());
    // Escape closes the window again once nothing runs.
    QTest::keyClick(findText, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void SearchTest::findWindowSaysNotFoundAndBadExpressionsInItsStatusLine()
{
    QVERIFY(fixtures::setBytes(*m_text, "alpha beta"));
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Find);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Find"));
    QVERIFY(!window->isModal());
    // The replacement box exists in Find mode too and is just hidden, so looking it up by name
    // works in either mode.
    QVERIFY(!window->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->isVisible());
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *status = window->findChild<QLabel *>(QStringLiteral("FindStatus"));
    auto *next = window->findChild<QPushButton *>(QStringLiteral("FindNext"));
    QCOMPARE(QApplication::focusWidget(), findText);

    QTest::keyClicks(findText, QStringLiteral("gamma"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(status->text(), QStringLiteral("Cannot find \"gamma\"."));
    // Not found is said in the status line alone; no message box may open over the window.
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
    // 10 is the end of the text. Going backwards, the expression has to give the whole of "beta"
    // and not just its last letter, which would match as well.
    m_text->setSelectionStart(10);
    window->findChild<QRadioButton *>(QStringLiteral("DirectionUp"))->setChecked(true);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(m_text->selectedBytes(), QByteArray("beta"));
    // A successful search clears the message the bad expression left behind.
    QCOMPARE(status->text(), QString());
}

// Enter in a box presses Find Next once: each press goes one match on, not two.
void SearchTest::findWindowEnterFindsOnceFromEitherBox()
{
    QVERIFY(fixtures::setBytes(*m_text, "ab\r\nab\r\nab"));
    // The matches are at 0, 4 and 8. The first press has to select the one at the caret; a press
    // that counted twice would land on 4.
    m_text->setSelectionStart(0);
    FindWindow *window = FindWindow::showFor(m_host.get(), m_text, FindWindow::Mode::Replace);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *findText = window->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *replaceText = window->findChild<QLineEdit *>(QStringLiteral("ReplaceText"));
    findText->setText(QStringLiteral("ab"));
    QTest::keyClick(findText, Qt::Key_Return);
    QCOMPARE(m_text->selectionStart(), 0);
    QCOMPARE(m_text->selectedBytes(), QByteArray("ab"));
    QTest::keyClick(replaceText, Qt::Key_Return);
    QCOMPARE(m_text->selectionStart(), 4);
    // Key_Enter is the key of the number pad, Key_Return the main one. Both have to work.
    QTest::keyClick(findText, Qt::Key_Enter);
    QCOMPARE(m_text->selectionStart(), 8);
    QCOMPARE(window->status(), QString());
    // Replacing took no part in it.
    QCOMPARE(m_text->wholeText(), QByteArray("ab\r\nab\r\nab"));
}

void SearchTest::findWindowReplaceAllCountsAndTakesTheSelection()
{
    QVERIFY(fixtures::setBytes(*m_text, "<b>x</b> <b>y</b>"));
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
    // The selected text is taken as it stands, so </b> does not match and both closing tags
    // remain.
    QCOMPARE(m_text->wholeText(), QByteArray("<strong>x</b> <strong>y</b>"));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("FindStatus"))->text(),
             QStringLiteral("Replaced 2 matches."));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    m_text->undo();
    QCOMPARE(m_text->wholeText(), QByteArray("<b>x</b> <b>y</b>"));
}

void SearchTest::findWindowKeysEscapeAndF3()
{
    // The matches are at 0, 3 and 6. F3 goes to 0 and then 3, and with Shift back to 0.
    QVERIFY(fixtures::setBytes(*m_text, "ab ab ab"));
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
    // The window system hands over activation and focus some time after the window closes, so this
    // waits for it instead of checking once.
    QTRY_COMPARE(QApplication::focusWidget(), m_text);
    // The match selected last is still selected after the window has closed.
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
    // The rows that are refused expect 6, the place where the test puts the caret beforehand: a
    // bad number must not move it.
    QTest::newRow("zero") << "0" << 6LL << range;
    QTest::newRow("past the last") << "5" << 6LL << range;
    QTest::newRow("negative") << "-1" << 6LL << range;
    QTest::newRow("not a number") << "two" << 6LL << range;
    QTest::newRow("empty") << "" << 6LL << range;
    // Twenty nines do not fit into 64 bits. The number has to be refused like any other outside
    // the range and not wrap round to some line.
    QTest::newRow("far too large") << "99999999999999999999" << 6LL << range;
}

void SearchTest::goToLineCountsEveryKindOfLineEnd()
{
    QFETCH(QString, typed);
    QFETCH(qint64, caret);
    QFETCH(QString, message);

    const QByteArray document("a\r\nb\nc\rd");
    QVERIFY(fixtures::setBytes(*m_text, document));
    m_text->setSelectionStart(6);
    // The dialog lives on the stack although it gets a parent. It is destroyed when the function
    // returns, before cleanup() deletes the host, so the host does not delete it a second time.
    GoToLineDialog dialog(m_text, m_host.get());
    // show() returns at once, where exec() would hold the test until the dialog closed.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go to Line"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("GoToLineInfo"))->text(),
             QStringLiteral("The caret is on line 3; the last line is 4."));
    auto *number = dialog.findChild<QLineEdit *>(QStringLiteral("GoToLineNumber"));
    QCOMPARE(number->text(), QStringLiteral("3"));
    QCOMPARE(QApplication::focusWidget(), number);
    // The box already holds 3, so without this the typed text would be added to that number.
    number->clear();
    QTest::keyClicks(number, typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("GoToLineOK")),
                      Qt::LeftButton);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("GoToLineMessage"))->text(), message);
    // The dialog closes on a valid number and stays open when it has something to say, so the
    // input can be corrected.
    QCOMPARE(dialog.isVisible(), !message.isEmpty());
    QCOMPARE(m_text->selectionStart(), caret);
    QCOMPARE(m_text->selectionLength(), 0);
    QCOMPARE(m_text->wholeText(), document);
}

// The .moc file included after this holds the meta-object code of the test class. As the class is
// declared in a source file and not in a header, leaving the include out would break the link.
TAPESTREL_TEST_MAIN(SearchTest)
#include "tst_search.moc"
