// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the text component the editor changed for speed, checked against a plain
// model of what they must give: where lines start, whatever pieces the text comes in.
#include "testutil.h"

#include <Qsci/qsciscintillabase.h>

#include <QTest>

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

TAPESTREL_TEST_MAIN(ComponentTest)
#include "tst_component.moc"
