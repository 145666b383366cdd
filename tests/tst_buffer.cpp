// SPDX-License-Identifier: GPL-3.0-or-later
// The document buffer Text1: bytes kept exactly through the component's loader, the display mode,
// typing, offsets, the clipboard keys and the accessible interface.
#include "buffer/documentbuffer.h"
#include "buffer/encoding.h"
#include "buffer/gapplacement.h"
#include "buffer/keytable.h"
#include "buffer/utf8.h"
#include "fakeplatform.h"
#include "fileio/fileio.h"
#include "fixtures.h"
#include "privatedisplay.h"
#include "testutil.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <sys/resource.h>

namespace {

// The bytes of a literal that may hold NULs, all of them but its terminator: the size comes
// from the literal itself, so a miscounted length can neither cut it short nor read past it.
template <qsizetype N> QByteArray bytes(const char (&data)[N])
{
    return QByteArray(data, N - 1);
}

// Sends one key press and release carrying the given text, as a keyboard layout would.
void typeText(QWidget *target, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

QByteArray styleFont(DocumentBuffer &buffer)
{
    char name[256] = {};
    buffer.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                         static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT), name);
    return QByteArray(name);
}

} // namespace

class BufferTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gapFollowsTheCaretUnlessHeld();

    void roundTripKeepsEveryByte_data();
    void roundTripKeepsEveryByte();
    void editingElsewhereKeepsTheOtherBytes_data();
    void editingElsewhereKeepsTheOtherBytes();
    void enterTypesCrLf_data();
    void enterTypesCrLf();
    void offsetsCountCrAndLfOneEach();
    void replaceSelectionLeavesCaretAfterAndNothingSelected();
    void enteringTextNeverBecomesQuestionMarks_data();
    void enteringTextNeverBecomesQuestionMarks();
    void pastedTextTakesTheDocumentsLineEnds_data();
    void pastedTextTakesTheDocumentsLineEnds();
    void clipboardKeysAreLeftToTheWindow_data();
    void clipboardKeysAreLeftToTheWindow();
    void fontAndScrollBars();
    void componentZoomIsOff_data();
    void componentZoomIsOff();
    void accessibleTextOnlyWhenAssistiveTechnologyIsActive();
    void everyBoundKeyDoesWhatItsRowSays();
    void componentEditingKeysLeaveTheTextAsItWas_data();
    void componentEditingKeysLeaveTheTextAsItWas();
    void insertKeyNeverTurnsOnOvertype();
    void horizontalScrollBarFollowsTheDocumentOnShow();
    void largeSelectionWithoutMemoryFailsOneAction_data();
    void largeSelectionWithoutMemoryFailsOneAction();
    void utf8CheckGivesOneVerdictWhereverItIsSplit_data();
    void utf8CheckGivesOneVerdictWhereverItIsSplit();

private:
    std::unique_ptr<DocumentBuffer> m_buffer;
};

// The text's gap goes where the caret landed once the jump or the load is painted, so the
// next key moves nothing; while a reader of the bytes holds it, it stays where it is.
void BufferTest::gapFollowsTheCaretUnlessHeld()
{
    QByteArray text;
    while (text.size() < GapPlacement::smallestMoved + 3 * GapPlacement::stepBytes)
        text += "<P>a line of the page\r\n";
    QVERIFY(fixtures::setBytes(*m_buffer, text));
    auto gap = [this] { return m_buffer->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION); };
    QVERIFY(m_buffer->gapPlacement());
    // Loaded, the text has its gap at its end and the caret at its start: the gap comes to
    // the caret without a jump, so the first key at the start moves nothing.
    m_buffer->repaint();
    QTRY_COMPARE(gap(), 0);
    const qint64 middle = text.size() / 2;
    {
        const GapPlacement::Hold held(m_buffer->gapPlacement());
        m_buffer->setSelectionStart(middle);
        m_buffer->repaint();
        QTest::qWait(50);
        QVERIFY(gap() != middle);
    }
    QTRY_COMPARE(gap(), middle);
    // Forward as well: from here to near the end, past steps of its own.
    m_buffer->setSelectionStart(text.size() - 10);
    m_buffer->repaint();
    QTRY_COMPARE(gap(), text.size() - 10);
    // A jump by key: the gap reaches the caret after the one paint that shows it, not at
    // the next paint (the caret does not blink here, so no other paint comes).
    m_buffer->SendScintilla(QsciScintillaBase::SCI_SETCARETPERIOD, 0UL);
    QTest::keyClick(m_buffer.get(), Qt::Key_Home, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(gap(), 0, 2000);
    QTest::keyClick(m_buffer.get(), Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(gap(), text.size(), 2000);
    QCOMPARE(m_buffer->wholeText(), text);
}

void BufferTest::init()
{
    m_buffer = std::make_unique<DocumentBuffer>(nullptr);
    m_buffer->resize(400, 300);
    m_buffer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_buffer.get()));
    m_buffer->setFocus();
}

void BufferTest::cleanup()
{
    m_buffer.reset();
}

void BufferTest::roundTripKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("CR LF, LF and lone CR side by side")
        << QByteArray("one\r\ntwo\nthree\rfour\r\n\n\r\r\n") << true;
    QTest::newRow("lone CR at the very end") << QByteArray("last\r") << true;
    QTest::newRow("NUL bytes") << bytes("a\0b\0\0c\0") << true;
    QTest::newRow("only NUL") << bytes("\0") << true;
    QTest::newRow("valid UTF-8 of two, three and four bytes")
        << QByteArray("gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80\r\n") << true;
    QTest::newRow("Latin-1 bytes") << QByteArray("Gr\xfc\xdf"
                                                 "e \xe9t\xe9\r\n")
                                   << false;
    QTest::newRow("truncated UTF-8 sequence at the end") << QByteArray("abc\xe2\x82") << false;
    QTest::newRow("overlong UTF-8 form") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("UTF-16 surrogate written as UTF-8") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("every byte value") << [] {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        return all;
    }() << false;
    QTest::newRow("everything awkward at once")
        << bytes("<P>\r\nx\ny\rz\0\xff\xfe\xc3\xa9\r") << false;
}

void BufferTest::roundTripKeepsEveryByte()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, utf8);

    QVERIFY(fixtures::setBytes(*m_buffer, content));
    QCOMPARE(m_buffer->wholeText(), content);
    QCOMPARE(m_buffer->length(), content.size());
    QCOMPARE(m_buffer->isUtf8(), utf8);

    // The selection reads the same bytes.
    m_buffer->selectRange(0, content.size());
    QCOMPARE(m_buffer->selectedBytes(), content);

    // Loading again starts from the new content alone.
    QVERIFY(fixtures::setBytes(*m_buffer, "x"));
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    QCOMPARE(m_buffer->wholeText(), content);

    // The same bytes from a file, as Open reads them.
    QVERIFY(fixtures::setBytes(*m_buffer, "x"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("page.htm"));
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    out.close();
    fileio::ReadableFile file(name);
    QCOMPARE(int(m_buffer->loadKeepingPrevious(file, QString(), QString())),
             int(LoadStatus::Loaded));
    QCOMPARE(m_buffer->wholeText(), content);
    QCOMPARE(m_buffer->isUtf8(), utf8);
}

void BufferTest::editingElsewhereKeepsTheOtherBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("caret");

    QTest::newRow("single-byte document") << bytes("\xff\0a\r\nb\nc\r\xe9") << 5;
    QTest::newRow("UTF-8 document") << QByteArray("\xc3\xa9\r\nb\nc\r\xe2\x82\xac") << 4;
}

void BufferTest::editingElsewhereKeepsTheOtherBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, caret);

    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(caret);
    QTest::keyClicks(m_buffer.get(), QStringLiteral("xy"));
    QTest::keyClick(m_buffer.get(), Qt::Key_Backspace);
    QCOMPARE(m_buffer->wholeText(), content.left(caret) + "x" + content.mid(caret));
}

void BufferTest::enterTypesCrLf_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("caret");

    QTest::newRow("empty document") << QByteArray() << 0;
    QTest::newRow("document with LF line ends") << QByteArray("a\nb\n") << 2;
    QTest::newRow("document with lone CR line ends") << QByteArray("a\rb\r") << 4;
    QTest::newRow("single-byte document") << QByteArray("\xe9t\xe9") << 1;
}

void BufferTest::enterTypesCrLf()
{
    QFETCH(QByteArray, content);
    QFETCH(int, caret);

    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(caret);
    QTest::keyClick(m_buffer.get(), Qt::Key_Return);
    QCOMPARE(m_buffer->wholeText(), content.left(caret) + "\r\n" + content.mid(caret));
    QCOMPARE(m_buffer->selectionStart(), caret + 2);
    QTest::keyClick(m_buffer.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_buffer->wholeText(), content.left(caret) + "\r\n\r\n" + content.mid(caret));
}

void BufferTest::offsetsCountCrAndLfOneEach()
{
    const QByteArray content("a\r\nb\rc\nd");
    for (int offset = 0; offset <= content.size(); ++offset) {
        QVERIFY(fixtures::setBytes(*m_buffer, content));
        m_buffer->selectRange(0, 1);
        m_buffer->setSelectionStart(offset);
        QCOMPARE(m_buffer->selectionStart(), offset);
        QCOMPARE(m_buffer->selectionLength(), 0);
        m_buffer->replaceSelectionBytes("|");
        QCOMPARE(m_buffer->wholeText(), content.left(offset) + "|" + content.mid(offset));
    }

    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->selectRange(1, 2);
    QCOMPARE(m_buffer->selectedBytes(), QByteArray("\r\n"));
    m_buffer->selectRange(3, 3);
    QCOMPARE(m_buffer->selectedBytes(), QByteArray("b\rc"));
    QCOMPARE(m_buffer->selectionStart(), 3);
    QCOMPARE(m_buffer->selectionLength(), 3);
}

void BufferTest::replaceSelectionLeavesCaretAfterAndNothingSelected()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "one two three"));
    m_buffer->selectRange(4, 3);
    m_buffer->replaceSelectionBytes("<B>two</B>");
    QCOMPARE(m_buffer->wholeText(), QByteArray("one <B>two</B> three"));
    QCOMPARE(m_buffer->selectionStart(), 14);
    QCOMPARE(m_buffer->selectionLength(), 0);
    QCOMPARE(m_buffer->selectedBytes(), QByteArray());

    // With nothing selected the text goes in at the caret.
    m_buffer->replaceSelectionBytes(bytes("\0\r\n"));
    QCOMPARE(m_buffer->wholeText(), bytes("one <B>two</B>\0\r\n three"));
    QCOMPARE(m_buffer->selectionStart(), 17);

    // One undo step takes it back.
    m_buffer->undo();
    QCOMPARE(m_buffer->wholeText(), QByteArray("one <B>two</B> three"));
}

void BufferTest::enteringTextNeverBecomesQuestionMarks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray latin1("\xe9");
    const QByteArray utf8("\xc3\xa9");
    const QString euro(QChar(0x20AC));
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("UTF-8: Latin-1 letter")
        << utf8 << QStringLiteral("\u00fc") << QByteArray("\xc3\xbc");
    QTest::newRow("UTF-8: euro sign") << utf8 << euro << QByteArray("\xe2\x82\xac");
    QTest::newRow("UTF-8: beyond the BMP") << utf8 << smile << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("single-byte: Latin-1 letter")
        << latin1 << QStringLiteral("\u00fc") << QByteArray("\xfc");
    QTest::newRow("single-byte: euro sign") << latin1 << euro << QByteArray("&#8364;");
    QTest::newRow("single-byte: beyond the BMP") << latin1 << smile << QByteArray("&#128512;");
    QTest::newRow("single-byte: Greek letter")
        << latin1 << QStringLiteral("\u03a9") << QByteArray("&#937;");
}

void BufferTest::enteringTextNeverBecomesQuestionMarks()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    // Typed on the keyboard.
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(content.size());
    typeText(m_buffer.get(), text);
    QCOMPARE(m_buffer->wholeText(), content + expected);

    // Committed by an input method.
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(content.size());
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(m_buffer.get(), &commit);
    QCOMPARE(m_buffer->wholeText(), content + expected);

    // From a dialog or the clipboard, replacing a selection.
    QVERIFY(fixtures::setBytes(*m_buffer, content + "xyz"));
    m_buffer->selectRange(content.size(), 3);
    m_buffer->replaceSelectionText(text + QStringLiteral("\r\n"));
    QCOMPARE(m_buffer->wholeText(), content + expected + "\r\n");
    QCOMPARE(m_buffer->selectionStart(), content.size() + expected.size() + 2);

    // Pasted with the middle button from the primary selection the platform holds, a lone
    // LF becoming the document's CR LF; where the system has no such selection, nothing.
    FakePlatform platform;
    m_buffer->setPlatform(&platform);
    platform.selection = text + QStringLiteral("\n");
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    const QPoint pastTheEnd(300, 200);
    QTest::mouseClick(m_buffer->viewport(), Qt::MiddleButton, Qt::NoModifier, pastTheEnd);
    QCOMPARE(m_buffer->wholeText(), content + expected + "\r\n");
    platform.selection = std::nullopt;
    QTest::mouseClick(m_buffer->viewport(), Qt::MiddleButton, Qt::NoModifier, pastTheEnd);
    QCOMPARE(m_buffer->wholeText(), content + expected + "\r\n");
    m_buffer->setPlatform(nullptr);
}

// The clipboard and the X selection carry LF line ends (or whatever the other program
// wrote); what is pasted takes the document's CR LF.
void BufferTest::pastedTextTakesTheDocumentsLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("CR LF stays") << "a\r\nb" << QByteArray("a\r\nb");
    QTest::newRow("LF") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << "a\rb" << QByteArray("a\r\nb");
    QTest::newRow("LF CR is two line ends") << "a\n\rb" << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF LF") << "\r\r\n\n" << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("no line end") << "plain" << QByteArray("plain");
    QTest::newRow("empty") << "" << QByteArray();
}

void BufferTest::pastedTextTakesTheDocumentsLineEnds()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QVERIFY(fixtures::setBytes(*m_buffer, "[]"));
    m_buffer->setSelectionStart(1);
    m_buffer->pasteText(text);
    QCOMPARE(m_buffer->wholeText(), "[" + expected + "]");
    QCOMPARE(m_buffer->selectionStart(), 1 + expected.size());
    QCOMPARE(encoding::withDocumentLineEnds(text).toUtf8(), expected);
}

void BufferTest::clipboardKeysAreLeftToTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("signal");

    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "cutRequested";
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "copyRequested";
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "pasteRequested";
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier)
                                  << "cutRequested";
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier)
                                 << "copyRequested";
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier)
                                  << "pasteRequested";
}

void BufferTest::clipboardKeysAreLeftToTheWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, signal);

    QGuiApplication::clipboard()->setText(QStringLiteral("from the system clipboard"));
    QVERIFY(fixtures::setBytes(*m_buffer, "one two"));
    m_buffer->selectRange(4, 3);
    QSignalSpy cut(m_buffer.get(), &DocumentBuffer::cutRequested);
    QSignalSpy copy(m_buffer.get(), &DocumentBuffer::copyRequested);
    QSignalSpy paste(m_buffer.get(), &DocumentBuffer::pasteRequested);

    QTest::keyClick(m_buffer.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(cut.count(), signal == QLatin1String("cutRequested") ? 1 : 0);
    QCOMPARE(copy.count(), signal == QLatin1String("copyRequested") ? 1 : 0);
    QCOMPARE(paste.count(), signal == QLatin1String("pasteRequested") ? 1 : 0);
    // The text box did none of it on its own.
    QCOMPARE(m_buffer->wholeText(), QByteArray("one two"));
    QCOMPARE(m_buffer->selectedBytes(), QByteArray("two"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("from the system clipboard"));
}

void BufferTest::fontAndScrollBars()
{
    // "MS Sans Serif" where it is installed; otherwise an installed sans-serif face.
    const QString family = QString::fromUtf8(styleFont(*m_buffer));
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")))
        QCOMPARE(family, QStringLiteral("MS Sans Serif"));
    QVERIFY2(QFontDatabase::families().contains(family), qPrintable(family));
    QVERIFY2(!QFontDatabase::isFixedPitch(family), qPrintable(family));
    QCOMPARE(m_buffer->fontSize(), 9.75);
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                                     static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)),
             975L);
    QVERIFY(m_buffer->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD,
                                    static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT)));

    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETWRAPMODE),
             long(QsciScintillaBase::SC_WRAP_NONE));
    QVERIFY(m_buffer->horizontalScrollBar()->isVisible());
    QVERIFY(m_buffer->verticalScrollBar()->isVisible());

    // A long line scrolls sideways instead of wrapping.
    QVERIFY(fixtures::setBytes(*m_buffer, QByteArray(2000, 'w')));
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 1L);
    m_buffer->setSelectionStart(2000);
    QTRY_VERIFY(m_buffer->horizontalScrollBar()->value() > 0);
}

void BufferTest::componentZoomIsOff_data()
{
    QTest::addColumn<int>("wheel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const int ctrl = int(Qt::ControlModifier);
    const int keypad = int(Qt::ControlModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+wheel up") << 120 << 0 << ctrl;
    QTest::newRow("Ctrl+wheel down") << -120 << 0 << ctrl;
    QTest::newRow("Ctrl+keypad plus") << 0 << int(Qt::Key_Plus) << keypad;
    QTest::newRow("Ctrl+keypad minus") << 0 << int(Qt::Key_Minus) << keypad;
    QTest::newRow("Ctrl+plus") << 0 << int(Qt::Key_Plus) << ctrl;
    QTest::newRow("Ctrl+minus") << 0 << int(Qt::Key_Minus) << ctrl;
}

// The text is only ever as large as the font size says: the component's own zoom would
// show another size than the one Enlarge and Reduce Font step from.
void BufferTest::componentZoomIsOff()
{
    QFETCH(int, wheel);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(fixtures::setBytes(*m_buffer, "<P>text\r\n"));
    m_buffer->setFontSize(12);
    for (int i = 0; i < 3; ++i) {
        if (wheel) {
            const QPointF at(20, 20);
            QWheelEvent event(at, m_buffer->viewport()->mapToGlobal(at), QPoint(), QPoint(0, wheel),
                              Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(m_buffer->viewport(), &event);
        } else {
            QTest::keyClick(m_buffer.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
    }
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
    QCOMPARE(m_buffer->fontSize(), 12.0);
    QCOMPARE(m_buffer->wholeText(), QByteArray("<P>text\r\n"));
}

void BufferTest::accessibleTextOnlyWhenAssistiveTechnologyIsActive()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "Hello\r\nworld"));

    // Nobody listens: a plain interface, so edits cost nothing extra.
    QAccessible::setActive(false);
    QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(m_buffer.get());
    QVERIFY(plain);
    QCOMPARE(plain->textInterface(), nullptr);
    QCOMPARE(plain->role(), QAccessible::EditableText);
    QVERIFY(!plain->text(QAccessible::Name).isEmpty());

    // A screen reader starts while the window is open: the text box offers its text.
    QAccessible::setActive(true);
    QAccessibleInterface *full = QAccessible::queryAccessibleInterface(m_buffer.get());
    QVERIFY(full);
    QAccessibleTextInterface *text = full->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Hello\r\nworld"));

    // Editing while it is active is seen by it. The component reports its changes (which
    // the accessible interface turns into events) only while someone listens, and only
    // before they happen: after one, its own accessible code would count every character
    // from the start of the document.
    const long mask = m_buffer->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    QCOMPARE(mask &
                 (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE),
             long(QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE));
    QCOMPARE(mask & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT),
             0L);
    m_buffer->setSelectionStart(5);
    m_buffer->replaceSelectionText(QStringLiteral(","));
    text = QAccessible::queryAccessibleInterface(m_buffer.get())->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Hello,\r\nworld"));
    QAccessible::setActive(false);
    // The journal of unsaved changes still hears of each change before it happens.
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK),
             long(QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE));
}

// The key table is the whole key map: walking it, each key runs its command and the
// component answers no other.
void BufferTest::everyBoundKeyDoesWhatItsRowSays()
{
    const QByteArray content("one two\r\none two\r\nend");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qint64 caret;
        QByteArray text;  // the text afterwards
        qint64 selStart;  // where the selection starts afterwards
        qint64 selLength; // and how long it is
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const qint64 end = content.size();
    const Case cases[] = {
        {Qt::Key_Right, none, 0, content, 1, 0},
        {Qt::Key_Right, shift, 0, content, 0, 1},
        {Qt::Key_Left, none, 2, content, 1, 0},
        {Qt::Key_Left, shift, 2, content, 1, 1},
        {Qt::Key_Right, ctrl, 0, content, 4, 0},
        {Qt::Key_Right, ctrl | shift, 0, content, 0, 4},
        {Qt::Key_Left, ctrl, 7, content, 4, 0},
        {Qt::Key_Left, ctrl | shift, 7, content, 4, 3},
        {Qt::Key_Down, none, 1, content, 10, 0},
        {Qt::Key_Down, shift, 1, content, 1, 9},
        {Qt::Key_Up, none, 10, content, 1, 0},
        {Qt::Key_Up, shift, 10, content, 1, 9},
        {Qt::Key_Home, none, 12, content, 9, 0},
        {Qt::Key_Home, shift, 12, content, 9, 3},
        {Qt::Key_End, none, 9, content, 16, 0},
        {Qt::Key_End, shift, 9, content, 9, 7},
        {Qt::Key_Home, ctrl, 12, content, 0, 0},
        {Qt::Key_Home, ctrl | shift, 12, content, 0, 12},
        {Qt::Key_End, ctrl, 1, content, end, 0},
        {Qt::Key_End, ctrl | shift, 1, content, 1, end - 1},
        // A page is more than the whole text here: a page down goes to its end, a page up
        // to its first line.
        {Qt::Key_PageDown, none, 1, content, end, 0},
        {Qt::Key_PageDown, shift, 1, content, 1, end - 1},
        {Qt::Key_PageUp, none, 19, content, 1, 0},
        {Qt::Key_PageUp, shift, 19, content, 1, 18},
        {Qt::Key_A, ctrl, 3, content, 0, end},
        {Qt::Key_Backspace, none, 3, "on two\r\none two\r\nend", 2, 0},
        {Qt::Key_Backspace, shift, 3, "on two\r\none two\r\nend", 2, 0},
        {Qt::Key_Delete, none, 3, "onetwo\r\none two\r\nend", 3, 0},
        {Qt::Key_Backspace, ctrl, 7, "one \r\none two\r\nend", 4, 0},
        {Qt::Key_Delete, ctrl, 0, "two\r\none two\r\nend", 0, 0},
        {Qt::Key_Return, none, 3, "one\r\n two\r\none two\r\nend", 5, 0},
        {Qt::Key_Return, shift, 3, "one\r\n two\r\none two\r\nend", 5, 0},
        {Qt::Key_Tab, ctrl, 3, "one\t two\r\none two\r\nend", 4, 0},
    };
    QCOMPARE(std::size(cases), keytable::bindings().size() - 3); // undo and redo below
    for (const Case &c : cases) {
        QVERIFY(fixtures::setBytes(*m_buffer, content));
        m_buffer->setSelectionStart(c.caret);
        QTest::keyClick(m_buffer.get(), c.key, c.modifiers);
        const QByteArray what = QKeySequence(c.key | c.modifiers).toString().toUtf8();
        QVERIFY2(m_buffer->wholeText() == c.text, what.constData());
        QVERIFY2(m_buffer->selectionStart() == c.selStart,
                 qPrintable(what + " " + QString::number(m_buffer->selectionStart())));
        QVERIFY2(m_buffer->selectionLength() == c.selLength, what.constData());
    }

    // Undo and redo, both redo keys.
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(0);
    QTest::keyClick(m_buffer.get(), Qt::Key_Delete);
    QCOMPARE(m_buffer->wholeText(), content.mid(1));
    QTest::keyClick(m_buffer.get(), Qt::Key_Z, ctrl);
    QCOMPARE(m_buffer->wholeText(), content);
    QTest::keyClick(m_buffer.get(), Qt::Key_Y, ctrl);
    QCOMPARE(m_buffer->wholeText(), content.mid(1));
    QTest::keyClick(m_buffer.get(), Qt::Key_Z, ctrl);
    QTest::keyClick(m_buffer.get(), Qt::Key_Z, ctrl | shift);
    QCOMPARE(m_buffer->wholeText(), content.mid(1));
}

void BufferTest::componentEditingKeysLeaveTheTextAsItWas_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    const int altShift = int(Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+U (lower case)") << int(Qt::Key_U) << ctrl;
    QTest::newRow("Ctrl+Shift+U (upper case)") << int(Qt::Key_U) << ctrlShift;
    QTest::newRow("Ctrl+D (duplicate line)") << int(Qt::Key_D) << ctrl;
    QTest::newRow("Ctrl+T (swap lines)") << int(Qt::Key_T) << ctrl;
    QTest::newRow("Ctrl+L (cut line)") << int(Qt::Key_L) << ctrl;
    QTest::newRow("Ctrl+Shift+L (delete line)") << int(Qt::Key_L) << ctrlShift;
    QTest::newRow("Ctrl+Shift+T (copy line)") << int(Qt::Key_T) << ctrlShift;
    QTest::newRow("Ctrl+Shift+Delete (delete to line end)") << int(Qt::Key_Delete) << ctrlShift;
    QTest::newRow("Ctrl+Shift+Backspace (delete to line start)")
        << int(Qt::Key_Backspace) << ctrlShift;
    QTest::newRow("Alt+Backspace (undo)") << int(Qt::Key_Backspace) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+Backspace")
        << int(Qt::Key_Backspace) << int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Alt+Shift+Down (column selection)") << int(Qt::Key_Down) << altShift;
    QTest::newRow("Alt+Shift+Right (column selection)") << int(Qt::Key_Right) << altShift;
    QTest::newRow("Ctrl+[ (paragraph up)") << int(Qt::Key_BracketLeft) << ctrl;
    QTest::newRow("Ctrl+] (paragraph down)") << int(Qt::Key_BracketRight) << ctrl;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl;
}

// Each key leaves the text as it was, and text typed afterwards goes in once, at the
// caret, as ordinary typing: no line copied, no case changed, no column selection made.
void BufferTest::componentEditingKeysLeaveTheTextAsItWas()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    const QByteArray content("ab\r\ncd\r\nef");
    QVERIFY(fixtures::setBytes(*m_buffer, content));
    m_buffer->setSelectionStart(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard"));
    QTest::keyClick(m_buffer.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_buffer->wholeText(), content);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("clipboard"));
    const qint64 caret = m_buffer->selectionStart() + m_buffer->selectionLength();
    QTest::keyClick(m_buffer.get(), Qt::Key_X, Qt::NoModifier);
    QCOMPARE(m_buffer->wholeText(), content.left(caret) + "x" + content.mid(caret));
}

void BufferTest::insertKeyNeverTurnsOnOvertype()
{
    QVERIFY(fixtures::setBytes(*m_buffer, "abc"));
    m_buffer->setSelectionStart(1);
    QTest::keyClick(m_buffer.get(), Qt::Key_Insert);
    QTest::keyClick(m_buffer.get(), Qt::Key_X);
    QCOMPARE(m_buffer->wholeText(), QByteArray("axbc"));
    QCOMPARE(m_buffer->SendScintilla(QsciScintillaBase::SCI_GETOVERTYPE), 0L);
}

void BufferTest::horizontalScrollBarFollowsTheDocumentOnShow()
{
    QVERIFY(fixtures::setBytes(*m_buffer, QByteArray(5000, 'w')));
    QTRY_VERIFY(m_buffer->horizontalScrollBar()->maximum() > 0);
    QVERIFY(fixtures::setBytes(*m_buffer, "short\r\n"));
    m_buffer->viewport()->repaint();
    QTRY_COMPARE(m_buffer->horizontalScrollBar()->maximum(), 0);
}

void BufferTest::largeSelectionWithoutMemoryFailsOneAction_data()
{
    QTest::addColumn<QString>("action");
    // Selecting offers the selection to other programs at once (the X primary selection).
    QTest::newRow("Ctrl+A selects all") << "select";
    QTest::newRow("Ctrl+C copies all") << "copy";
}

// Under a memory limit that leaves room for the document but not for a copy of it, an
// action that would copy it is given up with a message; the program and the document
// stay. Runs in a child on an X display of its own, where the primary selection exists.
void BufferTest::largeSelectionWithoutMemoryFailsOneAction()
{
    SKIP_UNDER_ADDRESS_SPACE_SANITIZER();
    QFETCH(QString, action);
    if (!qEnvironmentVariableIsSet("TAPESTREL_TEST_CHILD")) {
        PrivateDisplay display;
        if (const QString notRun = display.start(); !notRun.isEmpty())
            QSKIP(qPrintable(notRun));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        display.startChild(child);
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                     output.contains(" 0 failed, 0 skipped"),
                 output.constData());
        return;
    }

    m_buffer.reset();
    fixtures::ScriptedEditor e;
    QVERIFY(e.showExposed());
    QVERIFY2(QGuiApplication::clipboard()->supportsSelection(), "no primary selection here");
    const qint64 size = qint64(200) << 20;
    {
        QByteArray document(size, 'x');
        for (qint64 i = 80; i < size; i += 82) {
            document[i] = '\r';
            document[i + 1] = '\n';
        }
        QVERIFY(fixtures::setBytes(e.text(), document));
    }
    if (action == QLatin1String("copy"))
        e.text().selectAll();
    e.text().setFocus(Qt::OtherFocusReason);
    const QByteArrayView before = e.text().textView();
    const QByteArray head = before.first(100).toByteArray();
    const QByteArray end = before.last(100).toByteArray();

    // Room for some work, but not for another copy of the document.
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    const rlim_t used = statm.readAll().split(' ').value(0).toULongLong() * ::sysconf(_SC_PAGESIZE);
    struct rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_AS, &saved), 0);
    struct rlimit limit = saved;
    limit.rlim_cur = used + (150 << 20);
    QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
    QTest::keyClick(&e.text(), action == QLatin1String("copy") ? Qt::Key_C : Qt::Key_A,
                    Qt::ControlModifier);
    ::setrlimit(RLIMIT_AS, &saved);

    QTRY_COMPARE(e.platform.messages.size(), 1);
    QCOMPARE(e.platform.messages.first().text,
             QStringLiteral("There is not enough memory to copy the selection. The document is "
                            "unchanged."));
    QCOMPARE(e.platform.messages.first().icon, MessageIcon::Exclamation);
    QCOMPARE(e.platform.clipboard, QString());
    QCOMPARE(e.text().length(), size);
    QVERIFY(e.text().textView().first(100) == head);
    QVERIFY(e.text().textView().last(100) == end);
    // The selection itself was made; only offering it failed.
    QCOMPARE(e.text().selectionLength(), size);
}

void BufferTest::utf8CheckGivesOneVerdictWhereverItIsSplit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    // The faults sit at every offset around the check's 8- and 32-byte steps.
    const QByteArray ascii(100, 'a');
    for (int at : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 99}) {
        QTest::addRow("a stray continuation byte at %d", at)
            << QByteArray(ascii).insert(at, "\x80") << false;
        QTest::addRow("a two-byte letter at %d", at)
            << QByteArray(ascii).insert(at, "\xc3\xa9") << true;
        QTest::addRow("a lead byte without its ends at %d", at)
            << QByteArray(ascii).insert(at, "\xe2\x80") << false;
    }
    QTest::addRow("plain ASCII") << ascii << true;
    QTest::addRow("an overlong slash") << ascii + "\xc0\xaf" << false;
    QTest::addRow("a surrogate") << ascii + "\xed\xa0\x80" << false;
    QTest::addRow("past the last code point") << ascii + "\xf4\x90\x80\x80" << false;
    QTest::addRow("an emoji") << ascii + "\xf0\x9f\x8c\xb9" + ascii << true;
    QTest::addRow("cut inside the last letter") << ascii + "\xf0\x9f\x8c" << false;
    QTest::addRow("a byte never used") << ascii + "\xff" << false;
}

void BufferTest::utf8CheckGivesOneVerdictWhereverItIsSplit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    for (qsizetype piece :
         {qsizetype(1), qsizetype(3), qsizetype(8), qsizetype(33), bytes.size()}) {
        Utf8Validator check;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            check.feed(bytes.constData() + at, size_t(std::min(piece, bytes.size() - at)));
        QVERIFY2(check.finish() == utf8, qPrintable(QStringLiteral("in pieces of %1").arg(piece)));
    }
}

TAPESTREL_TEST_MAIN(BufferTest)
#include "tst_buffer.moc"
