// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the text component the editor changed for speed, checked against a plain
// model of what they must give: where lines start, whatever pieces the text comes in, and
// where each character of a piece of text ends, as the toolkit's line places its cursor.
#include "testutil.h"

#include <Platform.h>
#include <Qsci/qsciscintillabase.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Where every line starts, counted byte by byte: CR, LF and CR LF each end a line.
std::vector<long> lineStarts(const QByteArray &text)
{
    std::vector<long> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The test for the last byte comes before the look at the next one, so nothing past the
        // end is read. "\r\r\n" counts as two ends, giving {0, 1, 3}, and "\n\r" as two as well,
        // giving {0, 1, 2}.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts.push_back(long(i + 1));
    }
    return starts;
}

// The number of lines is taken from the component too, so a line too many or too few makes the
// vectors differ in length when compared with lineStarts().
std::vector<long> componentLineStarts(QsciScintillaBase &box)
{
    std::vector<long> starts;
    const long lines = box.SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line)
        starts.push_back(
            box.SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    return starts;
}

QByteArray bytes(QsciScintillaBase &box)
{
    // SCI_GETTEXT ends what it writes with a NUL, so the buffer has one byte more than the text
    // and that byte is cut off again before the return.
    const long length = box.SendScintilla(Sci::SCI_GETLENGTH);
    QByteArray text(length + 1, '\0');
    box.SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1), text.data());
    text.chop(1);
    return text;
}

// Text of every kind of line end, with some ends falling on each side of a 16-byte step.
QByteArray mixedLines()
{
    // Letter runs of 0 to 36 bytes meet the six ends in changing combinations. Every 37th run is
    // empty, so two ends touch: at i = 110 the end is "\r", and i = 111 adds no letters and
    // "\n\r", which makes a CR LF pair followed by a lone CR.
    QByteArray text;
    const char *const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\n\n"};
    for (int i = 0; i < 200; ++i) {
        text += QByteArray(i % 37, char('a' + i % 26));
        text += ends[i % 6];
    }
    // The last line is left without an end, so the text's tail is also covered by the count.
    return text + "no end";
}

// A font of the component's; its own type frees nothing when it goes.
struct ComponentFont {
    // Created in the constructor and released in the destructor, so the font lives as long as this
    // object. References and pointers taken from it must not outlast it.
    Scintilla::Font font;
    ComponentFont(const char *face, float size, int weight = 400)
    {
        font.Create(Scintilla::FontParameters(face, size, weight));
    }
    ~ComponentFont() { font.Release(); }
    // A copy would release the same font a second time, so copying is ruled out.
    ComponentFont(const ComponentFont &) = delete;
    ComponentFont &operator=(const ComponentFont &) = delete;
};

} // namespace

namespace Scintilla {
// These declarations must match the component's definitions, or the test does not link. They let a
// test confirm that a font has reached the state it means to check before any places or pixels are
// compared.
bool MeasuresAsciiFromAdvances(Font &font, WindowID wid);
bool DrawsAsciiFromAdvances(Font &font, QPaintDevice *pd);
} // namespace Scintilla

// Qt Test runs each slot once for every row made by the slot of the same name ending in _data, so
// the two must be renamed together. A slot without such a partner runs once.
class ComponentTest : public QObject {
    Q_OBJECT
private slots:
    void linesStartWhereTheirEndsSay_data();
    void linesStartWhereTheirEndsSay();
    void insertingBetweenCrAndLfSplitsTheirLine_data();
    void insertingBetweenCrAndLfSplitsTheirLine();
    void lineDataFollowsItsLineThroughAnInsert_data();
    void lineDataFollowsItsLineThroughAnInsert();
    void charactersEndWhereTheLinePlacesTheCursor_data();
    void charactersEndWhereTheLinePlacesTheCursor();
    void longLineEditedIsPlacedAsWhenLaidOutAfresh_data();
    void longLineEditedIsPlacedAsWhenLaidOutAfresh();
    void measuredTextIsDrawnAsUnmeasuredText_data();
    void measuredTextIsDrawnAsUnmeasuredText();
    void asciiFromAdvancesEndsWhereTheLinePlacesTheCursor_data();
    void asciiFromAdvancesEndsWhereTheLinePlacesTheCursor();
    void asciiFromAdvancesIsDrawnAsTheToolkitDrawsIt_data();
    void asciiFromAdvancesIsDrawnAsTheToolkitDrawsIt();
    void placesFarAlongALongLineAreExact();
};

void ComponentTest::linesStartWhereTheirEndsSay_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("piece");
    // This text is 3807 bytes long, so pieces of 4096 put it in with one append, while the sizes
    // around 16 and 32 move the joins across the 16-byte steps.
    const QByteArray mixed = mixedLines();
    for (int piece : {1, 2, 15, 16, 17, 31, 33, 4096}) {
        QTest::addRow("mixed ends in pieces of %d", piece) << mixed << piece;
    }
    QTest::addRow("only CR") << QByteArray(100, '\r') << 7;
    QTest::addRow("only LF") << QByteArray(100, '\n') << 16;
    // Each CR arrives as the last byte of the text and its LF only with the next append. The LF
    // has to join the end already counted: 50 pairs make 51 line starts, not 101.
    QTest::addRow("CR LF pairs split at every piece") << QByteArray("\r\n").repeated(50) << 1;
    QTest::addRow("one long line") << QByteArray(100000, 'x') << 4096;
    // The first piece holds 64 letters and the second the last 6 with both ends, so the ends come
    // in behind a line already begun.
    QTest::addRow("ends after a long line") << QByteArray(70, 'x') + "\r\n\r\n" << 64;
}

void ComponentTest::linesStartWhereTheirEndsSay()
{
    QFETCH(QByteArray, text);
    QFETCH(int, piece);
    QsciScintillaBase box;
    // The box starts empty for each row. mid() stops at the end of the text, so the last piece may
    // be shorter: 100 bytes in pieces of 7 finish with one of 2.
    for (qsizetype at = 0; at < text.size(); at += piece) {
        const QByteArray part = text.mid(at, piece);
        box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(part.size()),
                          part.constData());
    }
    // The bytes are compared first, so that a difference in the line starts afterwards cannot come
    // from text lost or changed on the way in.
    QCOMPARE(bytes(box), text);
    QCOMPARE(componentLineStarts(box), lineStarts(text));
}

void ComponentTest::insertingBetweenCrAndLfSplitsTheirLine_data()
{
    QTest::addColumn<QByteArray>("inserted");
    QTest::addRow("a letter") << QByteArray("x");
    QTest::addRow("LF") << QByteArray("\n");
    QTest::addRow("CR") << QByteArray("\r");
    QTest::addRow("CR LF") << QByteArray("\r\n");
    QTest::addRow("LF then letters") << QByteArray("\nabc");
    QTest::addRow("letters then CR") << QByteArray("abc\r");
    QTest::addRow("many lines") << mixedLines();
}

void ComponentTest::insertingBetweenCrAndLfSplitsTheirLine()
{
    QFETCH(QByteArray, inserted);
    // The CR after "one" is byte 3 and its LF byte 4, so an insert at 4 parts them. Shortening or
    // lengthening the first word means changing the 4 here and in the expected text.
    const QByteArray before = "one\r\ntwo\r\nthree";
    QsciScintillaBase box;
    box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(before.size()),
                      before.constData());
    // Between the CR and the LF after "one", then at the very start and the very end.
    for (long at : {4L, 0L, -1L}) {
        // The end is asked for at its turn, because the two inserts before it have made the text
        // longer.
        const long position = at < 0 ? box.SendScintilla(Sci::SCI_GETLENGTH) : at;
        box.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(position),
                          inserted.constData());
    }
    // The same three inserts in the same order: the one at 4 must come before the prepend, which
    // would move the CR and LF along. With "\n" inserted, the new LF pairs with the CR and the old
    // LF ends a line of its own.
    QByteArray expected = before;
    expected.insert(4, inserted);
    expected.prepend(inserted);
    expected.append(inserted);
    QCOMPARE(bytes(box), expected);
    QCOMPARE(componentLineStarts(box), lineStarts(expected));
}

void ComponentTest::lineDataFollowsItsLineThroughAnInsert_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<bool>("atLineStart");
    QTest::addColumn<bool>("utf16Index");
    // Three line ends a repeat; 200 repeats put in more lines than are noted at a time.
    for (int repeats : {1, 200})
        for (bool atLineStart : {true, false})
            for (bool utf16Index : {false, true})
                QTest::addRow("%d lines %s%s", repeats * 3,
                              atLineStart ? "at a line's start" : "inside a line",
                              utf16Index ? ", UTF-16 index kept" : "")
                    << repeats << atLineStart << utf16Index;
}

// A marker, an annotation, a fold level and a line state belong to a line's text: lines put
// in before that text push them down with it, and the new lines take the level and state
// of the line they are put in front of.
void ComponentTest::lineDataFollowsItsLineThroughAnInsert()
{
    QFETCH(int, repeats);
    QFETCH(bool, atLineStart);
    QFETCH(bool, utf16Index);
    // The lines start at 0, 3, 6, 9 and 12. The insert ends in a CR, and the byte after it is a
    // letter or a digit wherever it goes in, so that CR stays a whole line end.
    const QByteArray before = "l0\nl1\nl2\nl3\nl4";
    const QByteArray inserted = QByteArray("x\r\ny\nz\r").repeated(repeats);
    const int added = repeats * 3, lines = 5, marked = 2;
    QsciScintillaBase box;
    box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(before.size()),
                      before.constData());
    // The index is asked for before the insert, so the component has to keep it right through the
    // change rather than build it from the finished text.
    if (utf16Index)
        box.SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX,
                          static_cast<unsigned long>(Sci::SC_LINECHARACTERINDEX_UTF16));
    for (int line = 0; line < lines; ++line) {
        // Each line gets a level and a state found on no other line, so a value read back later
        // tells which line it came from.
        box.SendScintilla(Sci::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), 0x400 + line);
        box.SendScintilla(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line), 100 + line);
    }
    box.SendScintilla(Sci::SCI_MARKERADD, static_cast<unsigned long>(marked), 1L);
    box.SendScintilla(Sci::SCI_ANNOTATIONSETTEXT, static_cast<unsigned long>(marked), "note");

    const long at = (atLineStart ? 6 : 7);
    box.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(at), inserted.constData());

    QByteArray expected = before;
    expected.insert(at, inserted);
    QCOMPARE(bytes(box), expected);
    QCOMPARE(componentLineStarts(box), lineStarts(expected));
    if (utf16Index) {
        // ASCII: each line's start in UTF-16 units is its start in bytes.
        std::vector<long> indexed;
        for (long line = 0; line <= lines + added - 1; ++line)
            indexed.push_back(box.SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE,
                                                static_cast<unsigned long>(line),
                                                long(Sci::SC_LINECHARACTERINDEX_UTF16)));
        QCOMPARE(indexed, lineStarts(expected));
    }
    // The line the new lines go in front of, in the line data.
    const int front = atLineStart ? marked : marked + 1;
    // Levels and states are gathered for all lines and compared as whole vectors, so a failure is
    // not hidden by lines that happen to match.
    std::vector<long> levels, states, expectedLevels, expectedStates;
    for (int line = 0; line < lines + added; ++line) {
        levels.push_back(
            box.SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)));
        states.push_back(
            box.SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line)));
        const int old = line < front ? line : line < front + added ? front : line - added;
        expectedLevels.push_back(0x400 + old);
        expectedStates.push_back(100 + old);
    }
    QCOMPARE(levels, expectedLevels);
    QCOMPARE(states, expectedStates);
    // An insert inside the line leaves its first letter where it was, and the marker and
    // annotation stay there with it. At the line's start the whole text moves down by the added
    // lines, 2 becoming 5 when 3 are added.
    const int markedNow = atLineStart ? marked + added : marked;
    for (int line = 0; line < lines + added; ++line) {
        // The answer is a set of bits, one for each marker number, so marker 1 alone reads as 2.
        // The other lines must give 0, which also catches a marker that was copied instead of
        // moved.
        QCOMPARE(box.SendScintilla(Sci::SCI_MARKERGET, static_cast<unsigned long>(line)),
                 line == markedNow ? 2L : 0L);
        // With a null buffer the call only gives the length of the annotation, which is 4 for
        // "note" and 0 for a line without one.
        QCOMPARE(box.SendScintilla(Sci::SCI_ANNOTATIONGETTEXT, static_cast<unsigned long>(line),
                                   static_cast<void *>(nullptr)),
                 line == markedNow ? 4L : 0L);
    }
}

void ComponentTest::charactersEndWhereTheLinePlacesTheCursor_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QByteArray>("text");
    // The texts mix characters of one to four UTF-8 bytes. In the last one the literal is broken
    // before the 5, because a hex escape would otherwise take that digit as part of itself.
    const QByteArray texts[] = {
        "<P>The roses came out in <B>June</B> this year; the beans",
        "AVAWAYTo Ta LT Yo \"quoted\" (kerned pairs) fi ffl fj",
        "x",
        "   spaces   ",
        QByteArray("word ").repeated(20),
        "caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 \xf0\x9f\x8c\xb9 roses",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d and back",
        "e\xcc\x81 a mark after a letter",
        // One glyph a character beyond ASCII, kerned pairs among them.
        "caf\xc3\xa9 na\xc3\xafve \xc2\xab\xc3\x80 \xc3\x85V\xc2\xbb",
        "\xd0\x96\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c \xd0\x93\xd0\xb4\xd0\xb5 \xd0\xa2\xd0\xb0"
        " \xce\x93\xce\xb5\xce\xb9\xce\xac \xce\xa4\xce\xbf \xce\x91\xce\xa5",
        "\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa \xea\xb0\x80\xeb\x82\x98 "
        "\xe3\x80\x82 \xe2\x82\xac"
        "5",
    };
    // The row's name takes the first 24 bytes, which may cut a character in two; only the label is
    // affected, as the whole text goes into the row.
    for (const char *face : {"DejaVu Sans Mono", "DejaVu Sans", "DejaVu Serif"}) {
        for (const QByteArray &text : texts)
            QTest::addRow("%s: %s", face, text.left(24).constData()) << QByteArray(face) << text;
    }
}

void ComponentTest::charactersEndWhereTheLinePlacesTheCursor()
{
    QFETCH(QByteArray, face);
    QFETCH(QByteArray, text);
    QWidget window;
    ComponentFont face10(face.constData(), 10);
    Scintilla::Font &font = face10.font;
    // The component's font ID is used as a pointer to the QFont it draws with. The line below is
    // thus laid out in that very font, not in one built a second time from face and size.
    const QFont &qfont = *reinterpret_cast<QFont *>(font.GetID());
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    // The surface and the layout below are both given this window, so both measure for the same
    // device. Unicode mode is set before measuring, since the text is UTF-8.
    surface->Init(&window);
    surface->SetUnicodeMode(true);
    // MeasureWidths fills one place for each byte, not for each character, so the vector has the
    // size of the UTF-8 text.
    std::vector<Scintilla::XYPOSITION> positions(size_t(text.size()));
    surface->MeasureWidths(font, text.constData(), int(text.size()), positions.data());

    // What the toolkit's line gives for the end of each character, every byte of the
    // character sharing it.
    const QString string = QString::fromUtf8(text);
    QTextLayout layout(string, qfont, &window);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    std::vector<Scintilla::XYPOSITION> expected;
    // The toolkit counts in UTF-16 units and the component in bytes, so both are stepped together.
    // In "caf\xc3\xa9" the lead byte at 3 means 2 bytes and one unit: bytes 3 and 4 both get the
    // cursor's place after unit 4. A four-byte character takes two units.
    int unit = 0;
    for (qsizetype at = 0; at < text.size();) {
        const unsigned char lead = uchar(text[at]);
        const int bytes = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        unit += lead >= 0xf0 ? 2 : 1;
        const auto end = Scintilla::XYPOSITION(line.cursorToX(unit));
        for (int i = 0; i < bytes && at < text.size(); ++i, ++at)
            expected.push_back(end);
    }
    // Whole vectors are compared with ==, so the places must be equal exactly, without the
    // tolerance QCOMPARE allows between two single doubles.
    QCOMPARE(positions, expected);
}

namespace {

// A long line of words in four styles, one of them bold and one another face, with tabs
// and accents, in a shown text box with a large font, so that a place off by a kerning
// pair shows in whole pixels.
struct StyledLine {
    QsciScintillaBase box;
    explicit StyledLine(const QByteArray &text)
    {
        // The code page is set before the text goes in, so an accent's two bytes are read as one
        // UTF-8 character. The styles have their fonts before restyle() hands them out.
        box.resize(900, 300);
        box.SendScintilla(Sci::SCI_SETCODEPAGE, 65001UL);
        for (unsigned long style = 0; style < 4; ++style) {
            box.SendScintilla(Sci::SCI_STYLESETFONT, style,
                              style == 3 ? "DejaVu Serif" : "DejaVu Sans");
            box.SendScintilla(Sci::SCI_STYLESETSIZE, style, 40L);
        }
        box.SendScintilla(Sci::SCI_STYLESETBOLD, 1UL, 1L);
        box.show();
        box.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());
        restyle();
    }
    // Styles by word, from the text itself, as a lexer would after each edit.
    void restyle()
    {
        // The text is read back from the box, so the same rule gives the same styles whether the
        // text was set whole or edited into shape.
        const QByteArray text = bytes(box);
        box.SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0L);
        int word = 0;
        for (qsizetype at = 0; at < text.size();) {
            // A word keeps the space after it, and the last one runs to the end of the text if no
            // space follows. "the garden " gives bytes 0 to 3 style 0 and 4 to 10 style 1. A tab
            // does not end a word.
            qsizetype end = text.indexOf(' ', at);
            end = end < 0 ? text.size() : end + 1;
            // Each call styles on from where the last one stopped, so the lengths must add up to
            // the whole text. As styles go by word count, a space put in shifts the style of every
            // word after it.
            box.SendScintilla(Sci::SCI_SETSTYLING, static_cast<unsigned long>(end - at),
                              long(word++ % 4));
            at = end;
        }
    }
    std::vector<long> places()
    {
        std::vector<long> x;
        // The loop includes the position after the last byte, so the result has one entry more
        // than the text has bytes and back() is the end of the line.
        const long length = box.SendScintilla(Sci::SCI_GETLENGTH);
        for (long at = 0; at <= length; ++at)
            x.push_back(box.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, at));
        return x;
    }
};

QByteArray longStyledText()
{
    QByteArray text;
    // Stepping by 5 through 6 words gives 0, 5, 4, 3, 2, 1 and over again, 36 bytes a round. Six
    // words against four styles means that a word meets another style in the next round. The text
    // ends at 20002 bytes, the first length not under 20000.
    const char *const words[] = {"the ", "garden ", "AVAWAY ", "caf\xc3\xa9 ", "To\tTa ", "roses "};
    for (int i = 0; text.size() < 20000; ++i)
        text += words[(i * 5) % 6];
    return text;
}

} // namespace

void ComponentTest::longLineEditedIsPlacedAsWhenLaidOutAfresh_data()
{
    // Negative values of "at" count from the end. None of the fixed positions, nor the range
    // removed, cuts an accent's two bytes apart, so the text stays valid UTF-8; a change to the
    // words or numbers must keep to that.
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QByteArray>("inserted");
    QTest::addRow("a letter at the start") << 0 << 0 << QByteArray("W");
    QTest::addRow("a letter inside a word") << 10002 << 0 << QByteArray("V");
    QTest::addRow("a space, splitting a word") << 10003 << 0 << QByteArray(" ");
    QTest::addRow("a tab in the middle") << 9000 << 0 << QByteArray("\t");
    QTest::addRow("an accent in the middle") << 12001 << 0 << QByteArray("\xc3\xa9");
    QTest::addRow("a word removed") << 15000 << 7 << QByteArray();
    QTest::addRow("a letter at the end") << -1 << 0 << QByteArray("A");
    QTest::addRow("the last letter removed") << -2 << 1 << QByteArray();
}

void ComponentTest::longLineEditedIsPlacedAsWhenLaidOutAfresh()
{
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QByteArray, inserted);
    StyledLine edited(longStyledText());
    // Laid out once, as it is shown, then edited where the row says and styled again.
    QVERIFY(edited.places().back() > 0);
    const long length = edited.box.SendScintilla(Sci::SCI_GETLENGTH);
    // -1 becomes the length, which is the place after the last byte, and -2 the place before it,
    // where one byte can still be removed.
    const long position = at == -1 ? length : at == -2 ? length - 1 : at;
    // Both calls are made for every row: a removal of 0 bytes or an empty insert leaves the text
    // as it is.
    edited.box.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(position),
                             long(removed));
    edited.box.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(position),
                             inserted.constData());
    // Without this the edited box would keep styles from before the edit, and its places would
    // differ from the fresh box's for that reason alone.
    edited.restyle();

    // Built from what the edited box now holds, so text, fonts and styles agree, and only the way
    // the layout was reached differs.
    StyledLine fresh(bytes(edited.box));
    QCOMPARE(bytes(fresh.box), bytes(edited.box));
    QCOMPARE(edited.places(), fresh.places());
}

void ComponentTest::measuredTextIsDrawnAsUnmeasuredText_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("left");
    for (const char *face : {"DejaVu Sans Mono", "DejaVu Sans", "DejaVu Serif"}) {
        QTest::addRow("%s, whole pixel", face)
            << QByteArray(face) << QByteArray("<P>The roses came out in <B>June</B>;") << 10.0;
        // A start at 10.3 puts the glyphs off the pixel grid, where a small difference in a place
        // shows as other shades at the edges.
        QTest::addRow("%s, between pixels", face)
            << QByteArray(face) << QByteArray("AVAWAY To Ta \"kerned\" fi ffl") << 10.3;
        QTest::addRow("%s, accents (not kept)", face)
            << QByteArray(face) << QByteArray("caf\xc3\xa9 na\xc3\xafve") << 4.5;
    }
}

void ComponentTest::measuredTextIsDrawnAsUnmeasuredText()
{
    QFETCH(QByteArray, face);
    QFETCH(QByteArray, text);
    QFETCH(double, left);
    ComponentFont face14(face.constData(), 14);
    Scintilla::Font &font = face14.font;
    // Each call has its own image, painter and surface, but the font is shared by both. Anything
    // measuring leaves with the font would still be there in a later call.
    const auto draw = [&](bool measureFirst) {
        QImage image(600, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
        surface->Init(&painter);
        surface->SetUnicodeMode(true);
        if (measureFirst) {
            std::vector<Scintilla::XYPOSITION> positions(size_t(text.size()));
            surface->MeasureWidths(font, text.constData(), int(text.size()), positions.data());
        }
        const Scintilla::PRectangle area(Scintilla::XYPOSITION(left), 0, 600, 40);
        surface->DrawTextTransparent(area, font, 28, text.constData(), int(text.size()),
                                     Scintilla::ColourDesired(0x20, 0x40, 0xa0));
        // Painting is ended before the image is handed back, so the caller gets it finished and
        // with no painter at work on it.
        painter.end();
        return image;
    };
    // The unmeasured drawing has to be made first, while this font has not yet measured anything.
    const QImage unmeasured = draw(false);
    // Two empty images would be equal too, so the drawing is first shown to have left some ink.
    QImage blank(unmeasured.size(), unmeasured.format());
    blank.fill(Qt::white);
    QVERIFY(unmeasured != blank);
    QCOMPARE(draw(true), unmeasured);
}

void ComponentTest::asciiFromAdvancesEndsWhereTheLinePlacesTheCursor_data()
{
    // The drawing test below takes its rows from here as well, so the names and types of these
    // columns must suit both.
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    // Kerned faces with ligatures (DejaVu Sans and Serif, the editor's bold face among
    // them) and a face without either.
    QTest::newRow("DejaVu Sans Mono") << QByteArray("DejaVu Sans Mono") << false << 10.0;
    QTest::newRow("DejaVu Sans") << QByteArray("DejaVu Sans") << false << 10.0;
    QTest::newRow("DejaVu Sans bold, 8.25") << QByteArray("DejaVu Sans") << true << 8.25;
    QTest::newRow("DejaVu Serif, 13") << QByteArray("DejaVu Serif") << false << 13.0;
}

void ComponentTest::asciiFromAdvancesEndsWhereTheLinePlacesTheCursor()
{
    QFETCH(QByteArray, face);
    QFETCH(bool, bold);
    QFETCH(double, size);
    QWidget window;
    ComponentFont built(face.constData(), float(size), bold ? 700 : 400);
    Scintilla::Font &font = built.font;
    const QFont &qfont = *reinterpret_cast<QFont *>(font.GetID());
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    surface->Init(&window);
    surface->SetUnicodeMode(true);
    // Gives a fresh vector for each text, with one place a byte; for ASCII that is also one a
    // character.
    const auto measure = [&](const QByteArray &text) {
        std::vector<Scintilla::XYPOSITION> positions(size_t(text.size()));
        surface->MeasureWidths(font, text.constData(), int(text.size()), positions.data());
        return positions;
    };

    // Enough text measured that the advances are worth building, as in a long line.
    const QByteArray warm = QByteArray("The roses came out in June; ").repeated(40);
    // False before the 64 rounds and true after them: this shows that the texts below are measured
    // from advances, not by the path a new font starts with. The rounds come to 64 times 1120
    // bytes.
    QVERIFY(!Scintilla::MeasuresAsciiFromAdvances(font, &window));
    for (int i = 0; i < 64; ++i)
        measure(warm);
    QVERIFY(Scintilla::MeasuresAsciiFromAdvances(font, &window));

    std::vector<QByteArray> texts = {
        "AVAWAYTo Ta LT Yo \"quoted\" (kerned pairs) r. y, F. P.",
        "fi ffl office fjord",
        "x",
        "   ",
        "<A HREF=\"page.htm#top\">Top</A> &amp; {braces} [brackets] 0123456789",
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk",
    };
    // The seed is fixed, so every run makes the same texts and a failure can be repeated.
    QRandomGenerator random(26);
    for (int i = 0; i < 300; ++i) {
        // bounded(n) gives 0 to n - 1, so the lengths run from 1 to 30 for the first 150 texts and
        // from 1 to 400 for the rest, and no text is empty. Each byte is set just below, from 0x20
        // to 0x7e, the printable ASCII range with the space.
        QByteArray text(1 + random.bounded(i < 150 ? 30 : 400), Qt::Uninitialized);
        for (char &c : text)
            c = char(0x20 + random.bounded(0x5f));
        texts.push_back(text);
    }
    for (const QByteArray &text : texts) {
        // In ASCII a byte is one character and one UTF-16 unit, so the byte count serves directly
        // as the cursor's index and no stepping by character is needed.
        QTextLayout layout(QString::fromLatin1(text), qfont, &window);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        std::vector<Scintilla::XYPOSITION> expected;
        for (qsizetype at = 1; at <= text.size(); ++at)
            expected.push_back(Scintilla::XYPOSITION(line.cursorToX(int(at))));
        if (measure(text) != expected)
            QFAIL(qPrintable(QStringLiteral("placed apart from the line: \"%1\"")
                                 .arg(QString::fromLatin1(text))));
    }
}

void ComponentTest::asciiFromAdvancesIsDrawnAsTheToolkitDrawsIt_data()
{
    asciiFromAdvancesEndsWhereTheLinePlacesTheCursor_data();
}

// Printable ASCII measured from advances is drawn from them as a run of glyphs: every
// pixel must be the one the toolkit's own drawText gives, at whole and fractional places.
void ComponentTest::asciiFromAdvancesIsDrawnAsTheToolkitDrawsIt()
{
    QFETCH(QByteArray, face);
    QFETCH(bool, bold);
    QFETCH(double, size);
    ComponentFont built(face.constData(), float(size), bold ? 700 : 400);
    Scintilla::Font &font = built.font;
    const QFont &qfont = *reinterpret_cast<QFont *>(font.GetID());
    const QColor ink(0x20, 0x40, 0xa0);
    const auto blank = [] {
        // Text that runs past the right edge is cut off in both images alike, so a long row still
        // compares fairly.
        QImage image(1400, 48, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };

    QImage drawn = blank();
    QPainter painter(&drawn);
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    surface->Init(&painter);
    surface->SetUnicodeMode(true);
    const QByteArray warm = QByteArray("The roses came out in June; ").repeated(40);
    std::vector<Scintilla::XYPOSITION> positions(size_t(warm.size()));
    // The places are not looked at here; the measuring is repeated only to bring the font to the
    // state checked next, in which it draws from advances on this image.
    for (int i = 0; i < 64; ++i)
        surface->MeasureWidths(font, warm.constData(), int(warm.size()), positions.data());
    QVERIFY(Scintilla::DrawsAsciiFromAdvances(font, &drawn));

    std::vector<QByteArray> texts = {
        "AVAWAYTo Ta LT Yo \"quoted\" (kerned pairs) r. y, F. P.",
        "<A HREF=\"page.htm#top\">Top</A> &amp; {braces} [brackets] 0123456789",
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk",
        "fi ffl office (ligatures, left to the toolkit)",
        "x",
    };
    QRandomGenerator random(21);
    for (int i = 0; i < 40; ++i) {
        QByteArray text(1 + random.bounded(120), Qt::Uninitialized);
        // From 0x21 to 0x7e, so unlike the texts of the measuring test these random ones hold no
        // spaces.
        for (char &c : text)
            c = char(0x21 + random.bounded(0x5e));
        texts.push_back(text);
    }
    for (const QByteArray &text : texts) {
        for (const double left : {10.0, 10.3, 7.75}) {
            // Cleared in place and not replaced, because the painter and the surface stay bound to
            // this one image for all the texts.
            drawn.fill(Qt::white);
            surface->DrawTextTransparent(
                Scintilla::PRectangle(left, 0, 1400, 48), font, 36, text.constData(),
                int(text.size()), Scintilla::ColourDesired(ink.red(), ink.green(), ink.blue()));
            QImage expected = blank();
            QPainter own(&expected);
            // This painter is new for each drawing and starts with its own font and pen, so both
            // are set to match. The text goes at the same left edge and the same baseline, 36, as
            // the component's.
            own.setFont(qfont);
            own.setPen(ink);
            own.drawText(QPointF(left, 36), QString::fromLatin1(text));
            own.end();
            if (drawn != expected)
                QFAIL(qPrintable(QStringLiteral("drawn apart from the toolkit at %1: \"%2\"")
                                     .arg(left)
                                     .arg(QString::fromLatin1(text))));
        }
    }
}

void ComponentTest::placesFarAlongALongLineAreExact()
{
    // Six million letters of a fixed-pitch face reach some 36 million pixels, where a
    // float would round a place to 4 pixels; each place must be the sum of the letters'
    // advances before it, in the toolkit's 1/64 pixels.
    const long letters = 6000000;
    QsciScintillaBase box;
    box.resize(600, 200);
    const auto defaultStyle = static_cast<unsigned long>(Sci::STYLE_DEFAULT);
    box.SendScintilla(Sci::SCI_STYLESETFONT, defaultStyle, "DejaVu Sans Mono");
    box.SendScintilla(Sci::SCI_STYLESETSIZE, defaultStyle, 10L);
    // Copies the default style's font and size to the other styles, so it must come after they are
    // set; the text is then laid out in that face.
    box.SendScintilla(Sci::SCI_STYLECLEARALL);
    box.show();
    const QByteArray text(letters, 'x');
    box.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.constData());

    // The advance as the text box's own surface measures it in the same face.
    ComponentFont face("DejaVu Sans Mono", 10);
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    surface->Init(&box);
    Scintilla::XYPOSITION two[2];
    surface->MeasureWidths(face.font, "xx", 2, two);
    const double advance = two[0];
    // The sum below is a plain product, which holds only if a second letter adds just as much as
    // the first.
    QCOMPARE(two[1], 2 * advance);

    // Where the text begins in the box, which is added to each expected place so that only the
    // distance along the line is tested.
    const long start = box.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, 0L);
    // Only the far end is tried: steps of 997 over the last 100000 letters make 101 places, the
    // last of them at letter 5999700.
    for (long at = letters - 100000; at <= letters; at += 997) {
        // The product is worked out in double and cut to a whole pixel only at the end. Were the
        // advance 6 and the start 20, letter 5900000 would be expected at 35400020.
        const long expected = long(double(start) + double(at) * advance);
        QCOMPARE(box.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, at), expected);
    }
}

// The moc output is included after this because the class with Q_OBJECT is declared in this source
// and not in a header.
TAPESTREL_TEST_MAIN(ComponentTest)
#include "tst_component.moc"
