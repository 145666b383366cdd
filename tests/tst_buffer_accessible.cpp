// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader reads of Text1: every query answers within the text at any offset,
// offsets count characters (not bytes), and edits, caret moves and selections are
// reported with the offsets of the text they happened in.
#include "accessibilityon.h"
#include "buffer/documentbuffer.h"
#include "fixtures.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QTest>

#include <climits>
#include <memory>

namespace {

// The explicit size keeps NUL bytes: building a QByteArray from the bare pointer would stop at the
// first one, so "a\0b" would shrink to "a".
QByteArray bytes(const char *data, qsizetype size)
{
    return QByteArray(data, size);
}

// The events a reader would receive, written as one line each.
QStringList received;

// Turns CR, LF and NUL into two visible characters each, so that an event stays on one line and a
// mismatch can be read in the test output. Backslashes in the text are not doubled, so a literal
// backslash followed by r looks the same as a CR.
QString escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QChar(0), QStringLiteral("\\0"));
    return out;
}

// Installed as QAccessible's update handler in init(), so it is called in place of the normal
// delivery. It turns the event into a line of plain text at once, because the event object belongs
// to the sender and must not be kept.
void record(QAccessibleEvent *event)
{
    // The handler is global and also hears of other objects. Dropping those here lets the tests
    // compare the whole list exactly.
    if (!qobject_cast<DocumentBuffer *>(event->object()))
        return;
    // Accessibility events are not QObjects, so type() is what decides which static_cast below is
    // valid.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        received << QStringLiteral("insert %1 \"%2\"")
                        .arg(e->changePosition())
                        .arg(escaped(e->textInserted()));
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        received << QStringLiteral("remove %1 \"%2\"")
                        .arg(e->changePosition())
                        .arg(escaped(e->textRemoved()));
        break;
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        // The two texts go in through a single arg() call, which fills %2 and %3 in one pass. With
        // chained calls, a "%3" inside the removed text would be taken for a placeholder.
        received << QStringLiteral("update %1 \"%2\" \"%3\"")
                        .arg(e->changePosition())
                        .arg(escaped(e->textRemoved()), escaped(e->textInserted()));
        break;
    }
    case QAccessible::TextCaretMoved:
        received << QStringLiteral("caret %1")
                        .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        received
            << QStringLiteral("selection %1 %2").arg(e->selectionStart()).arg(e->selectionEnd());
        break;
    }
    // Other kinds, such as focus changes, leave no line, so the expected lists need not mention
    // them.
    default:
        break;
    }
}

// The characters of a text as a reader counts them: one per Unicode character.
QList<QString> characters(const QString &text)
{
    // An index into this list is a character offset, which is what the accessible interface is
    // expected to use. A QString index differs as soon as there is a surrogate pair: "a😀b" has
    // four UTF-16 units but three entries here, with "b" at 2.
    QList<QString> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The size check keeps a high surrogate at the very end of the text as an entry of its own
        // instead of reading past it.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            out << text.mid(i, 2);
            ++i;
        } else {
            out << QString(text.at(i));
        }
    }
    return out;
}

// Joins the half-open range from..to of a list made by characters(). An empty or reversed range
// gives an empty string, but the bounds themselves are not checked, so callers clamp them first.
QString joined(const QList<QString> &chars, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out += chars.at(i);
    return out;
}

// Sends one key press and release carrying the given text, as a keyboard layout would.
void typeText(QWidget *target, const QString &text)
{
    // Key_unknown leaves the text as the one thing the widget can act on, which allows characters
    // such as é that have no plain key code here.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    // sendEvent() delivers before it returns and takes no ownership, so the event may live on the
    // stack.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

} // namespace

// Qt Test runs the private slots as tests, calling init() and cleanup() around each function and,
// where there is a _data() slot, around each of its rows. Each run therefore starts with a new
// buffer. Helpers such as textInterface() must stay out of the slots section or they would be run
// as tests.
class BufferAccessibleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyQueryAnswersAtAnyOffset_data();
    void everyQueryAnswersAtAnyOffset();
    void unitsAroundAnOffset_data();
    void unitsAroundAnOffset();
    void caretAndSelectionInCharacters();
    void editsAreReportedWithCharacterOffsets_data();
    void editsAreReportedWithCharacterOffsets();
    void caretAndSelectionMovesAreReported();
    void openingADocumentReportsTheNewText();
    void editingThroughTheInterfaceChangesTheBytes();
    void nameAndStateForTheReader();
    void nothingIsKeptWhileNobodyListens();

private:
    QAccessibleTextInterface *textInterface() const;
    std::unique_ptr<DocumentBuffer> m_buffer;
};

void BufferAccessibleTest::init()
{
    // Accessibility is switched on before the buffer exists, so the buffer is created, shown and
    // focused with a reader already listening.
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessible::installUpdateHandler(record);
    // The list is global and outlives a test, so lines left by the previous one are dropped here.
    received.clear();
    m_buffer = std::make_unique<DocumentBuffer>(nullptr);
    m_buffer->resize(400, 300);
    m_buffer->show();
    // Focus and character rectangles are checked later, and both depend on a window that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_buffer.get()));
    m_buffer->setFocus();
}

// The buffer goes first, while the handler is still installed, so nothing sent during its
// destruction reaches the normal delivery. Qt Test also calls this after a failed test, which
// restores the global state for the next one.
void BufferAccessibleTest::cleanup()
{
    m_buffer.reset();
    QAccessible::installUpdateHandler(nullptr);
    testutil::setAccessibilityActive(false);
}

// Asks QAccessible anew on each call, since switching accessibility off and on changes the answer.
// The result is null when there is no interface or when it offers no text, and it must not be
// deleted by the caller.
QAccessibleTextInterface *BufferAccessibleTest::textInterface() const
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_buffer.get());
    return iface ? iface->textInterface() : nullptr;
}

void BufferAccessibleTest::everyQueryAnswersAtAnyOffset_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("CR LF, lone CR and LF")
        << QByteArray("one\r\ntwo\rthree\n\r\n") << QStringLiteral("one\r\ntwo\rthree\n\r\n");
    // Both sides carry the size 6, as the NUL in the middle and the one at the end would otherwise
    // cut the text short.
    QTest::newRow("NUL bytes") << bytes("a\0b\r\n\0", 6) << QString::fromUtf8("a\0b\r\n\0", 6);
    // Three ways of counting differ here: 18 bytes, 12 UTF-16 units and 11 characters. An offset
    // in the wrong unit is noticed after the first ü.
    QTest::newRow("UTF-8 of two, three and four bytes")
        << QByteArray("gr\xc3\xbc\xc3\x9f \xe2\x82\xac\r\n\xf0\x9f\x98\x80 x")
        << QString::fromUtf8("gr\xc3\xbc\xc3\x9f \xe2\x82\xac\r\n\xf0\x9f\x98\x80 x");
    // The literal is split before "e" because a hex escape takes all hex digits that follow:
    // "\xdfe" would be one escape, not two characters. The bytes are not valid UTF-8, so the
    // expected text is read as Latin-1, one character per byte.
    QTest::newRow("single-byte mode") << QByteArray("Gr\xfc\xdf"
                                                    "e\r\n\xe9t\xe9\xff")
                                      << QString::fromLatin1("Gr\xfc\xdf"
                                                             "e\r\n\xe9t\xe9\xff");
}

void BufferAccessibleTest::everyQueryAnswersAtAnyOffset()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    QAccessibleTextInterface *text = textInterface();
    QVERIFY(text);
    const QList<QString> chars = characters(shown);
    const int count = int(chars.size());
    QCOMPARE(text->characterCount(), count);
    QCOMPARE(text->text(0, count), shown);
    QCOMPARE(text->text(0, -1), shown);

    // The edges on both sides of the text, plus the int limits, where adding or subtracting one
    // would overflow. For the empty text some values coincide (count - 1 is -1), which merely
    // repeats a check.
    const QList<int> offsets{INT_MIN,   -2,    -1,        0,         1,
                             count - 1, count, count + 1, count + 2, INT_MAX};
    const QList<QAccessible::TextBoundaryType> boundaries{
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    for (int offset : offsets) {
        const QByteArray where = "offset " + QByteArray::number(offset);
        // The position after the last character counts as inside: the caret can stand there,
        // though no character does.
        const bool inside = offset >= 0 && offset <= count;
        for (int end : offsets) {
            const int from = qMax(offset, 0);
            // An end of -1 means the end of the text, and larger ends are clamped. With 11
            // characters, 10 to INT_MAX gives the last character, while an end of -2 stays
            // negative and gives nothing.
            const int to = end == -1 ? count : qMin(end, count);
            // A negative start yields nothing, even -1, which means the end of the text in other
            // queries. The from < to test also keeps joined() within its list.
            const QString expected = offset >= 0 && from < to ? joined(chars, from, to) : QString();
            QVERIFY2(text->text(offset, end) == expected, where + " to " + QByteArray::number(end));
        }
        for (auto boundary : boundaries) {
            for (int query = 0; query < 3; ++query) {
                // No valid answer is -2, so offsets left unwritten beside a non-empty unit fail
                // the check below.
                int start = -2, stop = -2;
                const QString unit =
                    query == 0   ? text->textAtOffset(offset, boundary, &start, &stop)
                    : query == 1 ? text->textBeforeOffset(offset, boundary, &start, &stop)
                                 : text->textAfterOffset(offset, boundary, &start, &stop);
                // A unit is the text between the offsets it reports, or nothing.
                if (unit.isEmpty())
                    continue;
                QVERIFY2(start >= 0 && start < stop && stop <= count,
                         where + " query " + QByteArray::number(query) + " boundary " +
                             QByteArray::number(boundary));
                // Ties the text to its offsets for each boundary type without fixing where words
                // or sentences break; unitsAroundAnOffset() checks exact units.
                QCOMPARE(unit, joined(chars, start, stop));
            }
        }
        int charStart = -2, charEnd = -2;
        const QString at =
            text->textAtOffset(offset, QAccessible::CharBoundary, &charStart, &charEnd);
        // Here -1 stands for the end of the text, where there is no character, so the expected
        // answer is empty, just as at count.
        const int effective = offset == -1 ? count : offset;
        QCOMPARE(at, effective >= 0 && effective < count ? chars.at(effective) : QString());
        QCOMPARE(text->characterRect(offset).isValid(), inside || offset == -1);
        int attrStart = 0, attrEnd = 0;
        QVERIFY(text->attributes(offset, &attrStart, &attrEnd).isEmpty());
        // One character from the offset on; at INT_MAX the range stays at INT_MAX.
        text->scrollToSubstring(offset, offset == INT_MAX ? offset : offset + 1);
        int selStart = 0, selEnd = 0;
        // The offset serves as a selection index here. Nothing is selected yet, so each index must
        // give -1, and the 0 set beforehand shows that it was really written.
        text->selection(offset, &selStart, &selEnd);
        QCOMPARE(selStart, -1);
    }
    // The caret set anywhere lands within the text; the document is left as it was.
    for (int offset : offsets) {
        // This needs a loop of its own, after the first: it moves the caret and selects text, and
        // the check for no selection above would then fail.
        text->setCursorPosition(offset);
        // Unlike in the queries above, -1 is not the end here: it is clamped to 0 like any other
        // negative offset.
        QCOMPARE(text->cursorPosition(), qBound(0, offset, count));
        // The end lies beyond the text on purpose. Depending on the offset the clamped range may
        // be empty, so either no selection or one is accepted.
        text->setSelection(0, offset, count + 5);
        QVERIFY(text->selectionCount() <= 1);
    }
    QCOMPARE(m_buffer->wholeText(), content);
}

void BufferAccessibleTest::unitsAroundAnOffset_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("atStart");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    const QByteArray doc("<P>gr\xc3\xbc\xc3\x9f dich\r\n\xe2\x82\xac 5\r\nend");
    // Offsets in characters: "<P>grüß dich\r\n" is 14 characters, "€ 5\r\n" 5.
    QTest::newRow("character after a two-byte one")
        << doc << 6 << int(QAccessible::CharBoundary) << QStringLiteral("\u00df") << 6
        << QStringLiteral("\u00fc") << QStringLiteral(" ");
    // Offset 4 is the "r" inside the word. The unit before it is the ">" at 2 and the one after is
    // the space at 7.
    QTest::newRow("word with multi-byte letters")
        << doc << 4 << int(QAccessible::WordBoundary) << QStringLiteral("gr\u00fc\u00df") << 3
        << QStringLiteral(">") << QStringLiteral(" ");
    QTest::newRow("line holds its line end")
        << doc << 15 << int(QAccessible::LineBoundary) << QStringLiteral("\u20ac 5\r\n") << 14
        << QStringLiteral("<P>gr\u00fc\u00df dich\r\n") << QStringLiteral("end");
    // Nothing follows the last line, so the text after is empty and its offsets are not checked.
    QTest::newRow("last line without a line end")
        << doc << 21 << int(QAccessible::LineBoundary) << QStringLiteral("end") << 19
        << QStringLiteral("\u20ac 5\r\n") << QString();
    // Offset 22 is the end of the text, past the last character, and still belongs to the last
    // line.
    QTest::newRow("line at the end of the text")
        << doc << 22 << int(QAccessible::LineBoundary) << QStringLiteral("end") << 19
        << QStringLiteral("\u20ac 5\r\n") << QString();
    // Ctrl+Right stops at the end of a line; a reader is told the word it passed.
    QTest::newRow("word at a line end is the word before it")
        << doc << 12 << int(QAccessible::WordBoundary) << QStringLiteral("dich") << 8
        << QStringLiteral(" ") << QStringLiteral("\r\n");
    // The characters are a 0, CR 1, LF 2, CR 3, LF 4, b 5. Offset 3 is on the empty line, and the
    // unit covers both line ends, 1 to 5.
    QTest::newRow("word at an empty line's end is its line end")
        << QByteArray("a\r\n\r\nb") << 3 << int(QAccessible::WordBoundary)
        << QStringLiteral("\r\n\r\n") << 1 << QStringLiteral("a") << QStringLiteral("b");
    QTest::newRow("CR and LF are a character each")
        << doc << 12 << int(QAccessible::CharBoundary) << QStringLiteral("\r") << 12
        << QStringLiteral("h") << QStringLiteral("\n");
}

void BufferAccessibleTest::unitsAroundAnOffset()
{
    QFETCH(QByteArray, content);
    QFETCH(int, offset);
    QFETCH(int, boundary);
    QFETCH(QString, at);
    QFETCH(int, atStart);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    QAccessibleTextInterface *text = textInterface();
    QVERIFY(text);
    const auto type = QAccessible::TextBoundaryType(boundary);
    int start = -2, end = -2;
    QCOMPARE(text->textAtOffset(offset, type, &start, &end), at);
    QCOMPARE(start, atStart);
    // size() counts UTF-16 units, which equals characters because no row has a character that
    // needs a surrogate pair. A row with an emoji in "at" would need characters() here.
    QCOMPARE(end, atStart + int(at.size()));
    QCOMPARE(text->textBeforeOffset(offset, type, &start, &end), before);
    // The unit before must end exactly where this one starts, with no gap or overlap. Its own
    // start is not compared.
    if (!before.isEmpty())
        QCOMPARE(end, atStart);
    QCOMPARE(text->textAfterOffset(offset, type, &start, &end), after);
    if (!after.isEmpty())
        QCOMPARE(start, atStart + int(at.size()));
}

void BufferAccessibleTest::caretAndSelectionInCharacters()
{
    // "€" is three bytes, "😀" four: byte 9 is character 4.
    QVERIFY(fixtures::setBytes(*m_buffer, "\xe2\x82\xac\xf0\x9f\x98\x80\r\nab"));
    QAccessibleTextInterface *text = textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 6);
    // The buffer's own methods count bytes: € is 0 to 3, 😀 3 to 7, CR LF 7 to 9, and "a" begins at
    // 9.
    m_buffer->setSelectionStart(9);
    QCOMPARE(text->cursorPosition(), 4);
    QCOMPARE(text->selectionCount(), 0);
    // The second argument is a length: bytes 3 to 9 cover 😀, CR and LF, which are characters 1 to
    // 4.
    m_buffer->selectRange(3, 6);
    QCOMPARE(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 4);
    text->setSelection(0, 4, 6);
    QCOMPARE(m_buffer->selectedBytes(), QByteArray("ab"));
    // Setting the caret also drops the selection made just above. Character 1 follows the three
    // bytes of €, hence byte 3.
    text->setCursorPosition(1);
    QCOMPARE(m_buffer->selectionStart(), 3);
    QCOMPARE(m_buffer->selectionLength(), 0);
}

void BufferAccessibleTest::editsAreReportedWithCharacterOffsets_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("selectionStart");
    QTest::addColumn<qint64>("selectionLength");
    QTest::addColumn<QString>("typed");
    // Expected lines in the form record() writes and in the order of arrival. CR and LF appear
    // escaped.
    QTest::addColumn<QStringList>("events");

    // "€" (three bytes) and CR LF before the place typed at.
    const QByteArray doc("\xe2\x82\xac\r\nab");
    // The bytes are € 0 to 2, CR 3, LF 4, a 5, b 6, so byte 6 is character 4, between "a" and "b".
    // After the insertion the caret is at 5.
    QTest::newRow("a key after multi-byte text and CR LF")
        << doc << qint64(6) << qint64(0) << QStringLiteral("x")
        << QStringList{QStringLiteral("insert 4 \"x\""), QStringLiteral("caret 5")};
    QTest::newRow("a multi-byte key at the end")
        << doc << qint64(7) << qint64(0) << QStringLiteral("\u00e9")
        << QStringList{QStringLiteral("insert 5 \"\u00e9\""), QStringLiteral("caret 6")};
    // Replacing the selection also ends it, which is expected as an empty selection at 1 and no
    // separate caret line.
    QTest::newRow("typing over a selection replaces it in one update")
        << doc << qint64(0) << qint64(3) << QStringLiteral("y")
        << QStringList{QStringLiteral("update 0 \"\u20ac\" \"y\""),
                       QStringLiteral("selection 1 1")};
    // The single "\r" stands for the Return key, and the document gains two characters, so the
    // caret goes from 1 to 3.
    QTest::newRow("Enter types CR LF in the single-byte mode")
        << QByteArray("\xe9t\xe9") << qint64(1) << qint64(0) << QStringLiteral("\r")
        << QStringList{QStringLiteral("insert 1 \"\\r\\n\""), QStringLiteral("caret 3")};
    QTest::newRow("Backspace after multi-byte text")
        << doc << qint64(7) << qint64(0) << QStringLiteral("\b")
        << QStringList{QStringLiteral("remove 4 \"b\""), QStringLiteral("caret 4")};
    // Byte 5 is character 3, just after LF. One key press takes away characters 1 and 2, and the
    // caret ends at 1.
    QTest::newRow("Backspace over CR LF removes both")
        << doc << qint64(5) << qint64(0) << QStringLiteral("\b")
        << QStringList{QStringLiteral("remove 1 \"\\r\\n\""), QStringLiteral("caret 1")};
}

void BufferAccessibleTest::editsAreReportedWithCharacterOffsets()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, selectionStart);
    QFETCH(qint64, selectionLength);
    QFETCH(QString, typed);
    QFETCH(QStringList, events);
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->selectRange(selectionStart, selectionLength);
    // Querying creates the interface before the edit, as a reader would have done.
    QVERIFY(textInterface());
    // Lets reports still pending from loading and selecting arrive, so that clear() removes them.
    // In the other order they would mix with those of the key.
    QCoreApplication::processEvents();
    received.clear();
    // Return and Backspace are sent as real keys; the "\r" and "\b" in the table are just marks
    // for them.
    if (typed == QLatin1String("\r"))
        QTest::keyClick(m_buffer.get(), Qt::Key_Return);
    else if (typed == QLatin1String("\b"))
        QTest::keyClick(m_buffer.get(), Qt::Key_Backspace);
    else
        typeText(m_buffer.get(), typed);
    // Waits, since a report may come after the key press has returned. Joining the lines makes a
    // failure show both lists in full.
    QTRY_COMPARE(received.join(QStringLiteral(" | ")), events.join(QStringLiteral(" | ")));
    // The text the reader is told of is the text it reads.
    QAccessibleTextInterface *text = textInterface();
    QCOMPARE(text->text(0, text->characterCount()), m_buffer->decode(m_buffer->wholeText()));
}

void BufferAccessibleTest::caretAndSelectionMovesAreReported()
{
    // The characters are é 0, t 1, é 2, CR 3, LF 4, and "second" 5 to 11.
    QVERIFY(fixtures::setBytes(*m_buffer, "\xc3\xa9t\xc3\xa9\r\nsecond"));
    QVERIFY(textInterface());
    m_buffer->setSelectionStart(0);
    QCoreApplication::processEvents();
    received.clear();

    QTest::keyClick(m_buffer.get(), Qt::Key_Right);
    QTRY_COMPARE(received, QStringList{QStringLiteral("caret 1")});
    received.clear();
    // End stops before CR, at byte 5, which is character 3.
    QTest::keyClick(m_buffer.get(), Qt::Key_End);
    QTRY_COMPARE(received, QStringList{QStringLiteral("caret 3")});
    received.clear();
    QTest::keyClick(m_buffer.get(), Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QTRY_COMPARE(received,
                 (QStringList{QStringLiteral("selection 3 11"), QStringLiteral("caret 11")}));
    received.clear();
    QTest::keyClick(m_buffer.get(), Qt::Key_Home);
    // Home drops the selection and goes to the start of the second line, so the selection is
    // reported as empty at 5 before the caret.
    QTRY_COMPARE(received,
                 (QStringList{QStringLiteral("selection 5 5"), QStringLiteral("caret 5")}));
}

void BufferAccessibleTest::openingADocumentReportsTheNewText()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "old"));
    QVERIFY(textInterface());
    // Puts the caret away from the start, so that its return to 0 on loading is a real move.
    m_buffer->setSelectionStart(3);
    QCoreApplication::processEvents();
    received.clear();
    QVERIFY(fixtures::setBytes(*m_buffer, "n\xc3\xa9w\r\n"));
    // Compared without waiting: both reports must have arrived by the time setBytes() returns.
    QCOMPARE(received, (QStringList{QStringLiteral("update 0 \"old\" \"n\u00e9w\\r\\n\""),
                                    QStringLiteral("caret 0")}));
    QAccessibleTextInterface *text = textInterface();
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(text->text(1, 3), QStringLiteral("\u00e9w"));
}

void BufferAccessibleTest::editingThroughTheInterfaceChangesTheBytes()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "\xc3\xa9t\xc3\xa9"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_buffer.get());
    QAccessibleEditableTextInterface *edit = iface->editableTextInterface();
    QVERIFY(edit);
    // The calls build on each other, and each offset refers to the text the previous one left.
    // From "été", inserting at 1 gives "é€té", and characters 2 to 3 are then the "t".
    edit->insertText(1, QStringLiteral("\u20ac"));
    QCOMPARE(m_buffer->wholeText(), QByteArray("\xc3\xa9\xe2\x82\xact\xc3\xa9"));
    edit->replaceText(2, 3, QStringLiteral("T"));
    QCOMPARE(m_buffer->wholeText(), QByteArray("\xc3\xa9\xe2\x82\xacT\xc3\xa9"));
    edit->deleteText(0, 2);
    QCOMPARE(m_buffer->wholeText(), QByteArray("T\xc3\xa9"));
    // An end beyond the text is clamped, so this removes the one character after "T".
    edit->deleteText(1, 99);
    QCOMPARE(m_buffer->wholeText(), QByteArray("T"));
}

void BufferAccessibleTest::nameAndStateForTheReader()
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m_buffer.get());
    QVERIFY(iface);
    QCOMPARE(m_buffer->objectName(), QStringLiteral("Text1"));
    // What the reader speaks differs from the object name.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Document"));
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->state().multiLine);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().focusable);
    // Only the text box itself has the focus, not the viewport it draws in and forwards
    // its focus to.
    QAccessibleInterface *viewport = QAccessible::queryAccessibleInterface(m_buffer->viewport());
    QVERIFY(viewport);
    // The states below mean something only if the box really has the focus, which init() gave it.
    QVERIFY(m_buffer->hasFocus());
    QVERIFY(iface->state().focused);
    QVERIFY(!viewport->state().focusable);
    QVERIFY(!viewport->state().focused);
}

void BufferAccessibleTest::nothingIsKeptWhileNobodyListens()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "\xc3\xa9t\xc3\xa9"));
    QVERIFY(textInterface());
    // Non-zero means that Scintilla keeps an index of characters per line, which turns byte
    // positions into character offsets.
    QVERIFY(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX) != 0);
    QVERIFY(testutil::setAccessibilityActive(false));
    // SendScintilla() returns a long and QCOMPARE needs both sides of the same type, hence 0L.
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX), 0L);
    // The journal of unsaved changes hears of each change before it happens; nothing is
    // reported after one, which would make the component count characters.
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK),
             long(QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE));
    QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(m_buffer.get());
    // The box still has an interface with its name, but no text part, so textInterface() would
    // give null in this state.
    QCOMPARE(plain->textInterface(), nullptr);
    QCOMPARE(plain->text(QAccessible::Name), QStringLiteral("Document"));
    // A document opened meanwhile is indexed once a reader is back.
    QVERIFY(fixtures::setBytes(*m_buffer, "\xe2\x82\xac"));
    // Loading a document must not bring the index back while accessibility is off.
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETLINECHARACTERINDEX), 0L);
    QVERIFY(testutil::setAccessibilityActive(true));
    QAccessibleTextInterface *text = textInterface();
    QVERIFY(text);
    // The one character takes three bytes, so a count made without the index for the new text
    // would show.
    QCOMPARE(text->characterCount(), 1);
}

QTEST_MAIN(BufferAccessibleTest)
#include "tst_buffer_accessible.moc"
