// SPDX-License-Identifier: GPL-3.0-or-later
// The aids of the text box (line numbers, word wrap, tag completion, closing tags and
// spelling), under the real text box of the main window: turned on and off from the
// context menu, kept in the settings file across a restart, and the exact bytes that typing
// with each one on leaves.
#include "buffer/documentbuffer.h"
#include "buffer/editoraids.h"
#include "buffer/spelling.h"
#include "document/editorsettings.h"
#include "fixtures.h"
#include "main/textmenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Sci = QsciScintillaBase;

// The context menu entry of each aid.
const char *entryName(Aid aid)
{
    switch (aid) {
    case Aid::LineNumbers:
        return "Text1LineNumbers";
    case Aid::WordWrap:
        return "Text1WordWrap";
    case Aid::CompleteTags:
        return "Text1CompleteTags";
    case Aid::CloseTags:
        return "Text1CloseTags";
    case Aid::Spelling:
        return "Text1Spelling";
    }
    return "";
}

// Which aids a typing row turns on.
enum class With { None, LineNumbers, WordWrap, CompleteTags, CloseTags, Spelling, All };

// Types the script into the text box: each character as its key, with \x1b for Escape, \b
// for Backspace, \n for Enter and \x1a for Ctrl+Z (Undo).
void typeScript(QWidget *text, const QByteArray &script)
{
    for (char c : script) {
        switch (c) {
        case '\x1b':
            QTest::keyClick(text, Qt::Key_Escape);
            break;
        case '\b':
            QTest::keyClick(text, Qt::Key_Backspace);
            break;
        case '\n':
            QTest::keyClick(text, Qt::Key_Return);
            break;
        case '\x1a':
            QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
            break;
        default:
            QTest::keyClick(text, c);
            break;
        }
    }
}

} // namespace

class AidsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachAidIsTurnedOnAndOffFromTheMenuAndKept_data();
    void eachAidIsTurnedOnAndOffFromTheMenuAndKept();
    void aSettingsFileThatIsDamagedReadsAsOff();
    void typingWithAnAidOnGivesTheseBytes_data();
    void typingWithAnAidOnGivesTheseBytes();
    void escapeClosesTheListAndNothingElse();
    void tagAidsWorkInADocumentWithALongLine();

    void lineNumbersFitTheLastLineAndFollowThePalette();
    void clickingALineNumberSelectsTheLine();

    void wordWrapFoldsAtTheEdgeAndMovesByTheShownLine();
    void wordWrapStaysOffForADocumentWithAHugeLine();

    void spellingWordsAreThePagesText_data();
    void spellingWordsAreThePagesText();
    void spellingLanguageComesFromTheEnvironment_data();
    void spellingLanguageComesFromTheEnvironment();
    void spellingMarksUnknownWordsAndOffersSuggestions();
    void spellingWithoutADictionaryIsDisabledWithItsReason();

private:
    void restart();
    QMenu *menu(qint64 at = -1)
    {
        m_menu.reset(textmenu::create(&m_editor->window, text(), m_editor->platform, at));
        return m_menu.get();
    }
    QAction *entry(Aid aid) { return menu()->findChild<QAction *>(entryName(aid)); }
    void turnOn(Aid aid)
    {
        QAction *a = entry(aid);
        QVERIFY(a && a->isEnabled());
        if (!a->isChecked())
            a->trigger();
        QVERIFY(m_editor->window.aids()->isOn(aid));
    }
    DocumentBuffer &text() { return m_editor->text(); }
    // The ranges the spelling marks, in order.
    QList<QPair<qint64, qint64>> spellingMarks();

    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
    std::unique_ptr<QMenu> m_menu;
    // The configuration folder of this run: the settings file and Enchant's own word list.
    QTemporaryDir m_config;
};

void AidsTest::initTestCase()
{
    // Before Enchant first looks for its folder, which it keeps for the program's life.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void AidsTest::init()
{
    // Every test starts with no settings file: every aid off.
    QFile::remove(editorsettings::path());
    m_editor = std::make_unique<fixtures::ScriptedEditor>();
    QVERIFY(m_editor->showActive());
}

void AidsTest::cleanup()
{
    m_menu.reset();
    m_editor.reset();
    QFile::remove(editorsettings::path());
}

// A document with a line of 64 KiB or more takes typed keys its own way (the long line is
// laid out once a key); the tag aids hear those keys all the same.
void AidsTest::tagAidsWorkInADocumentWithALongLine()
{
    const QByteArray line(70 * 1024, 'w');
    QVERIFY(fixtures::setBytes(text(), line + "\r\n"));
    text().setSelectionStart(text().length());
    turnOn(Aid::CloseTags);
    turnOn(Aid::CompleteTags);
    text().setFocus(Qt::OtherFocusReason);
    typeScript(&text(), "<blo\n>x");
    QCOMPARE(text().wholeText(), line + "\r\n<blockquote>x</blockquote>");
    QCOMPARE(text().selectionStart(), line.size() + 2 + 13);
}

void AidsTest::restart()
{
    m_menu.reset();
    m_editor.reset();
    m_editor = std::make_unique<fixtures::ScriptedEditor>();
    QVERIFY(m_editor->showActive());
}

QList<QPair<qint64, qint64>> AidsTest::spellingMarks()
{
    QList<QPair<qint64, qint64>> out;
    const unsigned long indicator = EditorAids::spellingIndicator;
    for (qint64 at = 0; at < text().length();) {
        const qint64 end = text().SendScintilla(Sci::SCI_INDICATOREND, indicator, long(at));
        if (text().SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, long(at)))
            out.append({at, end - at});
        if (end <= at)
            break;
        at = end;
    }
    return out;
}

void AidsTest::eachAidIsTurnedOnAndOffFromTheMenuAndKept_data()
{
    QTest::addColumn<Aid>("aid");
    QTest::addColumn<QString>("caption");
    QTest::newRow("line numbers") << Aid::LineNumbers << "&Line Numbers\tCtrl+Shift+L";
    QTest::newRow("word wrap") << Aid::WordWrap << "W&ord Wrap\tCtrl+Shift+W";
    QTest::newRow("complete tags") << Aid::CompleteTags << "Co&mplete Tags\tCtrl+Shift+M";
    QTest::newRow("close tags") << Aid::CloseTags << "Clo&se Tags\tCtrl+Shift+E";
    QTest::newRow("spelling") << Aid::Spelling << "Spell&ing\tShift+F7";
}

// Off at first; ticked in the menu it is on, and still on in the next run, read from the
// settings file; unticked it is off again, in this run and the next.
void AidsTest::eachAidIsTurnedOnAndOffFromTheMenuAndKept()
{
    QFETCH(Aid, aid);
    QFETCH(QString, caption);

    QAction *a = entry(aid);
    QVERIFY(a);
    QCOMPARE(a->text(), caption);
    QVERIFY(a->isCheckable());
    QVERIFY(!a->isChecked());
    QVERIFY(a->isEnabled());
    QVERIFY(!m_editor->window.aids()->isOn(aid));
    QVERIFY(!QFile::exists(editorsettings::path()));

    a->trigger();
    QVERIFY(m_editor->window.aids()->isOn(aid));
    QVERIFY(entry(aid)->isChecked());
    QVERIFY(fixtures::readFile(editorsettings::path())
                .contains(QByteArray(EditorAids::key(aid)).mid(5) + "=true"));

    restart();
    QVERIFY(m_editor->window.aids()->isOn(aid));
    QVERIFY(entry(aid)->isChecked());
    // The others stayed off.
    for (int i = 0; i < EditorAids::count; ++i)
        if (static_cast<Aid>(i) != aid)
            QVERIFY(!m_editor->window.aids()->isOn(static_cast<Aid>(i)));

    entry(aid)->trigger();
    QVERIFY(!m_editor->window.aids()->isOn(aid));
    restart();
    QVERIFY(!m_editor->window.aids()->isOn(aid));
    QVERIFY(!entry(aid)->isChecked());
}

void AidsTest::aSettingsFileThatIsDamagedReadsAsOff()
{
    m_editor.reset();
    QDir().mkpath(QFileInfo(editorsettings::path()).path());
    QVERIFY(fixtures::writeFile(
        editorsettings::path(),
        "[aids]\nlineNumbers=yes please\nwordWrap\n\x01\xff=\ncloseTags=true\n"));
    restart();
    QVERIFY(!m_editor->window.aids()->isOn(Aid::LineNumbers));
    QVERIFY(!m_editor->window.aids()->isOn(Aid::WordWrap));
    QVERIFY(m_editor->window.aids()->isOn(Aid::CloseTags));
}

void AidsTest::typingWithAnAidOnGivesTheseBytes_data()
{
    QTest::addColumn<With>("with");
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("caret");

    // With every aid off a tag is typed as it is.
    QTest::newRow("off: a start tag")
        << With::None << QByteArray("<b>x") << QByteArray("<b>x") << qint64(4);
    QTest::newRow("off: Escape and Undo")
        << With::None << QByteArray("<di\x1b\b\nv\x1a") << QByteArray("<d") << qint64(2);

    // Close Tags: the end tag in the start tag's case, the caret between.
    QTest::newRow("close: lower") << With::CloseTags << QByteArray("<b>x") << QByteArray("<b>x</b>")
                                  << qint64(4);
    QTest::newRow("close: upper with attributes")
        << With::CloseTags << QByteArray("<P CLASS=x ALIGN='left' ID=\"a\">")
        << QByteArray("<P CLASS=x ALIGN='left' ID=\"a\"></P>") << qint64(31);
    QTest::newRow("close: one undo takes both")
        << With::CloseTags << QByteArray("<B>\x1a") << QByteArray("<B") << qint64(2);
    QTest::newRow("close: backspace leaves the end tag")
        << With::CloseTags << QByteArray("<i>\b") << QByteArray("<i</i>") << qint64(2);
    QTest::newRow("close: void element") << With::CloseTags << QByteArray("<br><IMG SRC=a.gif>")
                                         << QByteArray("<br><IMG SRC=a.gif>") << qint64(19);
    QTest::newRow("close: old void element")
        << With::CloseTags << QByteArray("<BASEFONT SIZE=3><isindex>")
        << QByteArray("<BASEFONT SIZE=3><isindex>") << qint64(26);
    QTest::newRow("close: in a comment")
        << With::CloseTags << QByteArray("<!-- <b>") << QByteArray("<!-- <b>") << qint64(8);
    QTest::newRow("close: after a comment") << With::CloseTags << QByteArray("<!-- x --><b>")
                                            << QByteArray("<!-- x --><b></b>") << qint64(13);
    QTest::newRow("close: in a value") << With::CloseTags << QByteArray("<a title=\"x>")
                                       << QByteArray("<a title=\"x>") << qint64(12);
    QTest::newRow("close: after a value with a <")
        << With::CloseTags << QByteArray("<a title=\"x<y\">") << QByteArray("<a title=\"x<y\"></a>")
        << qint64(15);
    QTest::newRow("close: an end tag")
        << With::CloseTags << QByteArray("</b>") << QByteArray("</b>") << qint64(4);
    QTest::newRow("close: self-closed")
        << With::CloseTags << QByteArray("<x/>") << QByteArray("<x/>") << qint64(4);
    QTest::newRow("close: a declaration") << With::CloseTags << QByteArray("<!DOCTYPE html>")
                                          << QByteArray("<!DOCTYPE html>") << qint64(15);
    QTest::newRow("close: a comparison in a script")
        << With::CloseTags << QByteArray("if (a<b && c>d)") << QByteArray("if (a<b && c>d)")
        << qint64(15);
    QTest::newRow("close: a second > in text")
        << With::CloseTags << QByteArray("<b>>") << QByteArray("<b>></b>") << qint64(4);

    // Complete Tags: typing on leaves the typed bytes; Enter chooses, in the typed case.
    QTest::newRow("complete: typed on") << With::CompleteTags << QByteArray("<div class=x>")
                                        << QByteArray("<div class=x>") << qint64(13);
    QTest::newRow("complete: Escape")
        << With::CompleteTags << QByteArray("<di\x1b") << QByteArray("<di") << qint64(3);
    QTest::newRow("complete: Escape then Enter")
        << With::CompleteTags << QByteArray("<di\x1b\n") << QByteArray("<di\r\n") << qint64(5);
    QTest::newRow("complete: chosen lower")
        << With::CompleteTags << QByteArray("<blo\n") << QByteArray("<blockquote") << qint64(11);
    QTest::newRow("complete: chosen upper")
        << With::CompleteTags << QByteArray("<BLO\n") << QByteArray("<BLOCKQUOTE") << qint64(11);
    QTest::newRow("complete: first letter's case")
        << With::CompleteTags << QByteArray("<bLO\n") << QByteArray("<blockquote") << qint64(11);
    QTest::newRow("complete: Backspace in the list")
        << With::CompleteTags << QByteArray("<dix\b\bv") << QByteArray("<dv") << qint64(3);
    QTest::newRow("complete: undo of a choice")
        << With::CompleteTags << QByteArray("<blo\n\x1a") << QByteArray("<blo") << qint64(4);
    QTest::newRow("complete: an attribute")
        << With::CompleteTags << QByteArray("<img sr\n") << QByteArray("<img src") << qint64(8);
    QTest::newRow("complete: an attribute, upper")
        << With::CompleteTags << QByteArray("<IMG ALT=\"a\" BO\n")
        << QByteArray("<IMG ALT=\"a\" BORDER") << qint64(19);
    QTest::newRow("complete: no list in a comment")
        << With::CompleteTags << QByteArray("<!-- <blo\n") << QByteArray("<!-- <blo\r\n")
        << qint64(11);
    QTest::newRow("complete: no match hides the list")
        << With::CompleteTags << QByteArray("<zq\n") << QByteArray("<zq\r\n") << qint64(5);

    // The aids that only show change no typed byte.
    for (With with : {With::LineNumbers, With::WordWrap, With::Spelling}) {
        const QByteArray name = with == With::LineNumbers ? "line numbers"
                                : with == With::WordWrap  ? "word wrap"
                                                          : "spelling";
        QTest::addRow("%s: typed as it is", name.constData())
            << with << QByteArray("<b>Helo\nwrold\b\bld\x1b") << QByteArray("<b>Helo\r\nwrold")
            << qint64(14);
    }
    // Every aid at once: a chosen name, a closing tag, and the rest as typed.
    QTest::newRow("all") << With::All << QByteArray("<blo\n>Helo wrold\x1b.")
                         << QByteArray("<blockquote>Helo wrold.</blockquote>") << qint64(23);
    QTest::newRow("all: undo") << With::All << QByteArray("<blo\n>\x1a\x1a") << QByteArray("<blo")
                               << qint64(4);
}

void AidsTest::typingWithAnAidOnGivesTheseBytes()
{
    QFETCH(With, with);
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, caret);

    const Aid aids[] = {Aid::LineNumbers, Aid::WordWrap, Aid::CompleteTags, Aid::CloseTags,
                        Aid::Spelling};
    for (Aid aid : aids)
        if (with == With::All || int(with) == int(aid) + 1)
            turnOn(aid);
    text().setFocus(Qt::OtherFocusReason);
    typeScript(&text(), keys);
    QCOMPARE(text().wholeText(), bytes);
    QCOMPARE(text().selectionStart(), caret);
    QCOMPARE(text().selectionLength(), 0);
    // The spelling's marks are not edits.
    m_editor->window.aids()->checkShownSpelling();
    QCOMPARE(text().wholeText(), bytes);
}

// Escape closes the list and leaves the window and the text as they were.
void AidsTest::escapeClosesTheListAndNothingElse()
{
    turnOn(Aid::CompleteTags);
    text().setFocus(Qt::OtherFocusReason);
    typeScript(&text(), "<t");
    QVERIFY(text().SendScintilla(Sci::SCI_AUTOCACTIVE));
    QTest::keyClick(&text(), Qt::Key_Escape);
    QVERIFY(!text().SendScintilla(Sci::SCI_AUTOCACTIVE));
    QVERIFY(m_editor->window.isVisible());
    QCOMPARE(QApplication::focusWidget(), &text());
    QCOMPARE(text().wholeText(), QByteArray("<t"));
    // The list offers names in the case typed.
    typeScript(&text(), "\b\bx <T");
    QVERIFY(text().SendScintilla(Sci::SCI_AUTOCACTIVE));
    QCOMPARE(text().SendScintilla(Sci::SCI_AUTOCPOSSTART), 4L);
}

void AidsTest::lineNumbersFitTheLastLineAndFollowThePalette()
{
    // Nine lines, ended by CR LF, LF and a lone CR alike, as Go to Line counts them.
    QVERIFY(fixtures::setBytes(text(), "1\r\n2\n3\r4\r\n5\n6\r7\r\n8\n9"));
    QCOMPARE(text().marginWidth(0), 0);
    turnOn(Aid::LineNumbers);
    QCOMPARE(text().SendScintilla(Sci::SCI_GETLINECOUNT), 9L);
    QCOMPARE(text().SendScintilla(Sci::SCI_GETMARGINTYPEN, 0UL), long(Sci::SC_MARGIN_NUMBER));
    auto widthFor = [this](const char *widest) {
        return int(text().SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_LINENUMBER, widest)) + 8;
    };
    QTRY_COMPARE(text().marginWidth(0), widthFor("9"));
    // The tenth line takes a second digit.
    text().setSelectionStart(text().length());
    QTest::keyClick(&text(), Qt::Key_Return);
    QTRY_COMPARE(text().marginWidth(0), widthFor("99"));
    // The text box's face and size; larger with Enlarge Font.
    QCOMPARE(text().SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER),
             text().SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_DEFAULT));
    const int before = text().marginWidth(0);
    m_editor->run(QStringLiteral("EFont"));
    QTRY_VERIFY(text().marginWidth(0) > before);

    // The window colours of the text box's palette, and a new palette's.
    auto colour = [this](int message) {
        const long c = text().SendScintilla(message, Sci::STYLE_LINENUMBER);
        return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
    };
    QCOMPARE(colour(Sci::SCI_STYLEGETBACK), text().palette().color(QPalette::Window));
    QCOMPARE(colour(Sci::SCI_STYLEGETFORE), text().palette().color(QPalette::WindowText));
    QPalette dark = text().palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 40));
    dark.setColor(QPalette::WindowText, QColor(220, 220, 200));
    text().setPalette(dark);
    QCOMPARE(colour(Sci::SCI_STYLEGETBACK), QColor(30, 30, 40));
    QCOMPARE(colour(Sci::SCI_STYLEGETFORE), QColor(220, 220, 200));

    entry(Aid::LineNumbers)->trigger();
    QCOMPARE(text().marginWidth(0), 0);
}

void AidsTest::clickingALineNumberSelectsTheLine()
{
    QVERIFY(fixtures::setBytes(text(), "first\r\nsecond\nthird"));
    turnOn(Aid::LineNumbers);
    QTRY_VERIFY(text().marginWidth(0) > 0);
    const int lineHeight = int(text().SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL));
    QTest::mouseClick(text().viewport(), Qt::LeftButton, {},
                      QPoint(2, lineHeight + lineHeight / 2));
    QCOMPARE(text().selectedBytes(), QByteArray("second\n"));
    // Without the margin the same place is in the text.
    entry(Aid::LineNumbers)->trigger();
    QTest::mouseClick(text().viewport(), Qt::LeftButton, {},
                      QPoint(2, lineHeight + lineHeight / 2));
    QCOMPARE(text().selectedBytes(), QByteArray());
}

void AidsTest::wordWrapFoldsAtTheEdgeAndMovesByTheShownLine()
{
    QByteArray line;
    for (int i = 0; i < 60; ++i)
        line += "word" + QByteArray::number(i) + ' ';
    const QByteArray page = "<P>" + line + "\r\n<P>end";
    QVERIFY(fixtures::setBytes(text(), page));
    QCOMPARE(text().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    turnOn(Aid::WordWrap);
    QCOMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));
    QCOMPARE(text().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QTRY_VERIFY(text().SendScintilla(Sci::SCI_WRAPCOUNT, 0UL) > 1);
    QCOMPARE(text().wholeText(), page);

    // End goes to the end of the first shown line, not of the line; Down to the next shown
    // line of the same line; Home back to its start.
    text().setSelectionStart(0);
    QTest::keyClick(&text(), Qt::Key_End);
    const qint64 end = text().selectionStart();
    QVERIFY2(end > 0 && end < line.size(), qPrintable(QString::number(end)));
    QTest::keyClick(&text(), Qt::Key_Down);
    QCOMPARE(text().SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                  static_cast<unsigned long>(text().selectionStart())),
             0L);
    QTest::keyClick(&text(), Qt::Key_Home);
    const qint64 home = text().selectionStart();
    QVERIFY(home > 0 && home <= end + 1);

    // Off again: the line's own ends, and the scroll bar is back.
    entry(Aid::WordWrap)->trigger();
    QCOMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QCOMPARE(text().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    text().setSelectionStart(0);
    QTest::keyClick(&text(), Qt::Key_End);
    QCOMPARE(text().selectionStart(), qint64(3 + line.size()));
}

// A document with a line of 64 KiB or more, or over 4 MiB, stays unwrapped, and the menu
// says why; a document without one is wrapped again.
void AidsTest::wordWrapStaysOffForADocumentWithAHugeLine()
{
    turnOn(Aid::WordWrap);
    QByteArray huge(EditorAids::longestWrappedLine() + 1, 'x');
    QVERIFY(fixtures::setBytes(text(), huge));
    QTRY_COMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QAction *a = entry(Aid::WordWrap);
    QVERIFY(a->isChecked());
    const QString note = QStringLiteral("This document is not wrapped: wrapping is for documents "
                                        "up to 4 MiB without a line of 64 KiB or more, which "
                                        "would take too long to wrap.");
    QCOMPARE(a->toolTip(), note);
    QCOMPARE(text().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    QVERIFY(fixtures::setBytes(text(), "<P>short"));
    QTRY_COMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));
    // Nor a document over 4 MiB, even of short lines.
    QByteArray large;
    while (large.size() <= EditorAids::largestWrappedDocument())
        large += "<P>a short line of text\r\n";
    QVERIFY(fixtures::setBytes(text(), large));
    QTRY_COMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_NONE));
    QCOMPARE(entry(Aid::WordWrap)->toolTip(), note);
    QVERIFY(fixtures::setBytes(text(), "<P>short"));
    QTRY_COMPARE(text().SendScintilla(Sci::SCI_GETWRAPMODE), long(Sci::SC_WRAP_WORD));
    QVERIFY(!entry(Aid::WordWrap)->toolTip().contains(QLatin1String("not wrapped")));
}

void AidsTest::spellingWordsAreThePagesText_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArrayList>("words");

    QTest::newRow("text between tags")
        << QByteArray("<P CLASS=\"intro note\">One two</P>") << QByteArrayList{"One", "two"};
    QTest::newRow("entities") << QByteArray("caf&eacute; &amp; &#246;x")
                              << QByteArrayList{"caf", "x"};
    QTest::newRow("comments") << QByteArray("a<!-- hidden words -->b") << QByteArrayList{"a", "b"};
    QTest::newRow("script and style")
        << QByteArray("<SCRIPT>var foo = 'x';</SCRIPT>seen<style>p { colr: red }</STYLE>too")
        << QByteArrayList{"seen", "too"};
    QTest::newRow("quoted > in a tag")
        << QByteArray("<A TITLE=\"a > b\">link</A>") << QByteArrayList{"link"};
    QTest::newRow("digits and apostrophes")
        << QByteArray("H1 isn't 'quoted' x_y") << QByteArrayList{"isn't", "quoted"};
    QTest::newRow("UTF-8 letters") << QByteArray("na\xc3\xafve r\xc3\xa9sum\xc3\xa9")
                                   << QByteArrayList{"na\xc3\xafve", "r\xc3\xa9sum\xc3\xa9"};
    QTest::newRow("a lone <") << QByteArray("a < b") << QByteArrayList{"a", "b"};
}

void AidsTest::spellingWordsAreThePagesText()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArrayList, words);
    QByteArrayList found;
    for (const spelling::Word &w : spelling::textWords(page))
        found << page.mid(w.start, w.length);
    QCOMPARE(found, words);
}

void AidsTest::spellingLanguageComesFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("lcAll");
    QTest::addColumn<QByteArray>("lcMessages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("language");
    QTest::newRow("LANG") << QByteArray() << QByteArray() << QByteArray("de_DE.UTF-8") << "de_DE";
    QTest::newRow("LC_MESSAGES first")
        << QByteArray() << QByteArray("fr_FR@euro") << QByteArray("de_DE") << "fr_FR";
    QTest::newRow("LC_ALL first") << QByteArray("en_GB.UTF-8") << QByteArray("fr_FR")
                                  << QByteArray("de_DE") << "en_GB";
    QTest::newRow("C locale") << QByteArray("C.UTF-8") << QByteArray() << QByteArray() << "en_US";
    QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << "en_US";
}

void AidsTest::spellingLanguageComesFromTheEnvironment()
{
    QFETCH(QByteArray, lcAll);
    QFETCH(QByteArray, lcMessages);
    QFETCH(QByteArray, lang);
    QFETCH(QString, language);
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    qputenv("LC_ALL", lcAll);
    qputenv("LC_MESSAGES", lcMessages);
    qputenv("LANG", lang);
    const QString found = spelling::languageFromEnvironment();
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
    QCOMPARE(found, language);
}

// With the en_US dictionary that the test set-up installs.
void AidsTest::spellingMarksUnknownWordsAndOffersSuggestions()
{
    if (!spelling::Dictionary(QStringLiteral("en_US")).isAvailable())
        QSKIP("no en_US dictionary (Debian: hunspell-en-us)");
    qputenv("LC_ALL", "en_US.UTF-8");
    restart();
    const QByteArray page = "<P TITLE=\"wrod\">We recieve a tst &amp;c <B>xyzzqv</B>.\r\n"
                            "<!-- qqqq --><SCRIPT>zzxq = 1;</SCRIPT>good";
    QVERIFY(fixtures::setBytes(text(), page));
    turnOn(Aid::Spelling);
    m_editor->window.aids()->checkShownSpelling();
    const qint64 word = page.indexOf("recieve"), tst = page.indexOf("tst"),
                 xyz = page.indexOf("xyzzqv");
    QCOMPARE(spellingMarks(), (QList<QPair<qint64, qint64>>{{word, 7}, {tst, 3}, {xyz, 6}}));
    // No byte and no undo step.
    QCOMPARE(text().wholeText(), page);
    QVERIFY(!text().isUndoAvailable());

    // The menu on a marked word begins with the suggestions and Add to Dictionary.
    QMenu *m = menu(word + 1);
    const QList<QAction *> actions = m->actions();
    QVERIFY(actions.size() > 2);
    QCOMPARE(actions[0]->objectName(), QStringLiteral("Text1Suggestion0"));
    QStringList suggestions;
    for (QAction *a : actions)
        if (a->objectName().startsWith(QLatin1String("Text1Suggestion")))
            suggestions << a->text();
    QVERIFY2(suggestions.contains(QStringLiteral("receive")), qPrintable(suggestions.join(',')));
    QVERIFY(m->findChild<QAction *>(QStringLiteral("Text1AddToDictionary")));
    // Off a marked word, none.
    QVERIFY(!menu(page.indexOf("good"))->findChild<QAction *>(QStringLiteral("Text1Suggestion0")));

    // Choosing one replaces the word as one undo step.
    QMenu *again = menu(word);
    for (QAction *a : again->actions())
        if (a->text() == QLatin1String("receive")) {
            a->trigger();
            break;
        }
    QByteArray fixed = page;
    fixed.replace("recieve", "receive");
    QCOMPARE(text().wholeText(), fixed);
    text().undo();
    QCOMPARE(text().wholeText(), page);
    QVERIFY(!text().isUndoAvailable());

    // Added to the dictionary, the word is marked no more, in this run and the next.
    menu(xyz)->findChild<QAction *>(QStringLiteral("Text1AddToDictionary"))->trigger();
    QCOMPARE(spellingMarks(), (QList<QPair<qint64, qint64>>{{word, 7}, {tst, 3}}));
    QCOMPARE(text().wholeText(), page);
    restart();
    QVERIFY(fixtures::setBytes(text(), page));
    m_editor->window.aids()->checkShownSpelling();
    QCOMPARE(spellingMarks(), (QList<QPair<qint64, qint64>>{{word, 7}, {tst, 3}}));

    // Turned off, the marks go.
    entry(Aid::Spelling)->trigger();
    QCOMPARE(spellingMarks(), (QList<QPair<qint64, qint64>>{}));
    qunsetenv("LC_ALL");
}

void AidsTest::spellingWithoutADictionaryIsDisabledWithItsReason()
{
    qputenv("LC_ALL", "zz_ZZ.UTF-8");
    restart();
    QAction *a = entry(Aid::Spelling);
    QVERIFY(!a->isEnabled());
    QVERIFY(!a->isChecked());
    QCOMPARE(a->toolTip(), QStringLiteral("No dictionary for zz_ZZ is installed (Debian: the "
                                          "hunspell package of the language, such as "
                                          "hunspell-en-us)."));
    // Its shortcut does nothing, and nothing is kept.
    QTest::keyClick(&text(), Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(!m_editor->window.aids()->isOn(Aid::Spelling));
    qunsetenv("LC_ALL");
}

QTEST_MAIN(AidsTest)
#include "tst_aids.moc"
