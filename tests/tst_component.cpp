// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the text component the editor changed for speed, checked against a plain
// model of what they must give: where lines start, whatever pieces the text comes in, and
// where each character of a piece of text ends, as the toolkit's line places its cursor.
#include "testutil.h"

#include <Platform.h>
#include <Qsci/qsciscintillabase.h>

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
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts.push_back(long(i + 1));
    }
    return starts;
}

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
    const long length = box.SendScintilla(Sci::SCI_GETLENGTH);
    QByteArray text(length + 1, '\0');
    box.SendScintilla(Sci::SCI_GETTEXT, static_cast<unsigned long>(length + 1), text.data());
    text.chop(1);
    return text;
}

// Text of every kind of line end, with some ends falling on each side of a 16-byte step.
QByteArray mixedLines()
{
    QByteArray text;
    const char *const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n", "\n\n"};
    for (int i = 0; i < 200; ++i) {
        text += QByteArray(i % 37, char('a' + i % 26));
        text += ends[i % 6];
    }
    return text + "no end";
}

} // namespace

class ComponentTest : public QObject {
    Q_OBJECT
private slots:
    void linesStartWhereTheirEndsSay_data();
    void linesStartWhereTheirEndsSay();
    void insertingBetweenCrAndLfSplitsTheirLine_data();
    void insertingBetweenCrAndLfSplitsTheirLine();
    void charactersEndWhereTheLinePlacesTheCursor_data();
    void charactersEndWhereTheLinePlacesTheCursor();
};

void ComponentTest::linesStartWhereTheirEndsSay_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("piece");
    const QByteArray mixed = mixedLines();
    for (int piece : {1, 2, 15, 16, 17, 31, 33, 4096}) {
        QTest::addRow("mixed ends in pieces of %d", piece) << mixed << piece;
    }
    QTest::addRow("only CR") << QByteArray(100, '\r') << 7;
    QTest::addRow("only LF") << QByteArray(100, '\n') << 16;
    QTest::addRow("CR LF pairs split at every piece") << QByteArray("\r\n").repeated(50) << 1;
    QTest::addRow("one long line") << QByteArray(100000, 'x') << 4096;
    QTest::addRow("ends after a long line") << QByteArray(70, 'x') + "\r\n\r\n" << 64;
}

void ComponentTest::linesStartWhereTheirEndsSay()
{
    QFETCH(QByteArray, text);
    QFETCH(int, piece);
    QsciScintillaBase box;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        const QByteArray part = text.mid(at, piece);
        box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(part.size()),
                          part.constData());
    }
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
    const QByteArray before = "one\r\ntwo\r\nthree";
    QsciScintillaBase box;
    box.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(before.size()),
                      before.constData());
    // Between the CR and the LF after "one", then at the very start and the very end.
    for (long at : {4L, 0L, -1L}) {
        const long position = at < 0 ? box.SendScintilla(Sci::SCI_GETLENGTH) : at;
        box.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(position),
                          inserted.constData());
    }
    QByteArray expected = before;
    expected.insert(4, inserted);
    expected.prepend(inserted);
    expected.append(inserted);
    QCOMPARE(bytes(box), expected);
    QCOMPARE(componentLineStarts(box), lineStarts(expected));
}

void ComponentTest::charactersEndWhereTheLinePlacesTheCursor_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<QByteArray>("text");
    const QByteArray texts[] = {
        "<P>The roses came out in <B>June</B> this year; the beans",
        "AVAWAYTo Ta LT Yo \"quoted\" (kerned pairs) fi ffl fj",
        "x",
        "   spaces   ",
        QByteArray("word ").repeated(20),
        "caf\xc3\xa9 na\xc3\xafve \xe2\x80\x94 \xf0\x9f\x8c\xb9 roses",
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d and back",
        "e\xcc\x81 a mark after a letter",
    };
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
    Scintilla::Font font;
    font.Create(Scintilla::FontParameters(face.constData(), 10));
    const QFont &qfont = *reinterpret_cast<QFont *>(font.GetID());
    std::unique_ptr<Scintilla::Surface> surface(Scintilla::Surface::Allocate(0));
    surface->Init(&window);
    surface->SetUnicodeMode(true);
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
    int unit = 0;
    for (qsizetype at = 0; at < text.size();) {
        const unsigned char lead = uchar(text[at]);
        const int bytes = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0x80 ? 2 : 1;
        unit += lead >= 0xf0 ? 2 : 1;
        const auto end = Scintilla::XYPOSITION(line.cursorToX(unit));
        for (int i = 0; i < bytes && at < text.size(); ++i, ++at)
            expected.push_back(end);
    }
    QCOMPARE(positions, expected);
}

TAPESTREL_TEST_MAIN(ComponentTest)
#include "tst_component.moc"
