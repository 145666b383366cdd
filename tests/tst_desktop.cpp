// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at home on a desktop: HTML colouring in Text1 (no byte changed, one font,
// readable, off for large documents), the text box's context menu, and files opened from
// outside (dropped on the window, or named on the command line).
#include "buffer/documentbuffer.h"
#include "buffer/htmlcolouring.h"
#include "document/documentfiles.h"
#include "document/filedialogsettings.h"
#include "fakeplatform.h"
#include "fileio/filenames.h"
#include "fixtures.h"
#include "main/filedrop.h"
#include "main/mainwindow.h"
#include "main/textmenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

// What a path given to the window names: a file (or none, where no content is written),
// or a folder.
enum class PathKind { File, Folder };
// Where a file is dropped: on Text1 (its viewport takes the drop) or on the main window.
enum class DropTarget { Text, Window };

using Sci = QsciScintillaBase;

// A page with every construct the colouring knows, and with line ends of all three kinds.
QByteArray samplePage(bool utf8)
{
    QByteArray page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\r\n"
                      "<HTML><HEAD><TITLE>Caf\xc3\xa9 &amp; more</TITLE></HEAD>\r\n"
                      "<!-- a comment -->\n"
                      "<BODY BGCOLOR=\"#FFFFFF\" TEXT='black'>\r"
                      "<H1 ALIGN=CENTER>Heading</H1><H7>seven</H7>\r\n"
                      "<A HREF=\"http://example.com/\">link &lt;text&gt;</A> &#246;\r\n"
                      "<P>plain";
    page.append('\0');
    page.append("text\r\n");
    if (!utf8) {
        // Bytes that are no UTF-8: the document is shown one byte per character.
        page.replace("\xc3\xa9", "\xe9");
        page.append("\xff\xfe <B>bold</B>\r\n");
    }
    return page;
}

long styleValue(DocumentBuffer &text, int message, int style)
{
    return text.SendScintilla(message, static_cast<unsigned long>(style));
}

int styleAt(DocumentBuffer &text, qint64 position)
{
    return int(text.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

// The foreground colour the user sees at the first byte of what.
long colourOf(DocumentBuffer &text, const QByteArray &page, const QByteArray &what)
{
    const qint64 at = page.indexOf(what);
    if (at < 0)
        qFatal("%s is not in the page", what.constData());
    return styleValue(text, Sci::SCI_STYLEGETFORE, styleAt(text, at));
}

// WCAG contrast between two colours in the component's 0xBBGGRR form.
double contrast(long a, long b)
{
    auto luminance = [](long bgr) {
        auto channel = [](long v) {
            const double c = v / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(bgr & 0xff) + 0.7152 * channel((bgr >> 8) & 0xff) +
               0.0722 * channel((bgr >> 16) & 0xff);
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

std::set<int> stylesUsed(DocumentBuffer &text)
{
    std::set<int> used;
    for (qint64 i = 0; i < text.length(); ++i)
        used.insert(styleAt(text, i));
    return used;
}

// What the user sees of an open attempt: the caption, the text, the messages, the name the
// file dialog offers next, and whether Text1 has the focus.
struct Outcome {
    QString caption;
    QByteArray text;
    QStringList messages;
    QString dialogName;
    bool textFocused = false;
    bool operator==(const Outcome &) const = default;
};

char *toString(const Outcome &o)
{
    return qstrdup(QStringLiteral("caption %1, %2 bytes, messages [%3], dialog name %4, %5")
                       .arg(o.caption)
                       .arg(o.text.size())
                       .arg(o.messages.join(QLatin1String(" | ")), o.dialogName,
                            QLatin1String(o.textFocused ? "focus in Text1" : "focus elsewhere"))
                       .toLocal8Bit()
                       .constData());
}

Outcome outcomeOf(MainWindow &form, const FakePlatform &platform)
{
    Outcome o;
    o.caption = form.windowTitle();
    o.text = form.buffer()->wholeText();
    for (const MessageRequest &m : platform.messages)
        o.messages << QStringLiteral("%1 / %2 / %3").arg(m.title, m.text).arg(int(m.icon));
    o.dialogName = form.files()->fileDialog()->fileName();
    o.textFocused = form.focusWidget() == form.buffer();
    return o;
}

QMimeData *urls(const QList<QUrl> &list)
{
    auto *data = new QMimeData;
    data->setUrls(list);
    return data;
}

// Colours the whole document now, as scrolling through all of it would.
void colourAll(DocumentBuffer &text)
{
    text.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<MainWindow> m_form;

    DocumentBuffer &text() { return *m_form->buffer(); }
    QAction *action(const char *name) { return m_form->findChild<QAction *>(QLatin1String(name)); }

private slots:
    void init()
    {
        m_fake = std::make_unique<FakePlatform>();
        m_form = std::make_unique<MainWindow>(*m_fake);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup()
    {
        m_form.reset();
        m_fake.reset();
    }

    void colouringChangesNoByte_data();
    void colouringChangesNoByte();
    void colouringShowsEachConstruct();
    void everyStyleKeepsTheOneFontThroughFontSteps();
    void colouringIsOffAboveTheLimit();

    void openingAPathIsOpen_data();
    void openingAPathIsOpen();
    void droppedFileIsOpened_data();
    void droppedFileIsOpened();
    void otherDropsOpenNothing_data();
    void otherDropsOpenNothing();
    void droppedTextIsInserted_data();
    void droppedTextIsInserted();

    void textMenuOffersTheEditCommands_data();
    void textMenuOffersTheEditCommands();
    void textMenuRunsTheEditMenuCommands();
    void rightClickShowsTheTextMenu();
};

void DesktopTest::colouringChangesNoByte_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("UTF-8 page") << true;
    QTest::newRow("single-byte page") << false;
}

// Colouring the whole page, typing into it and saving it leave every byte as it was.
void DesktopTest::colouringChangesNoByte()
{
    QFETCH(bool, utf8);
    const QByteArray page = samplePage(utf8);
    QVERIFY(fixtures::setBytes(text(), page));
    QVERIFY(text().isColoured());
    QCOMPARE(text().isUtf8(), utf8);
    colourAll(text());
    QVERIFY(stylesUsed(text()).size() > 5);
    QCOMPARE(text().wholeText(), page);

    // Typing in the middle of a coloured tag puts in the typed bytes and nothing else.
    const qint64 at = page.indexOf("<H1") + 2;
    text().setSelectionStart(at);
    text().setFocus();
    QTest::keyClicks(&text(), QStringLiteral("x"));
    colourAll(text());
    QCOMPARE(text().wholeText(), page.left(at) + "x" + page.mid(at));
    text().SendScintilla(Sci::SCI_UNDO);
    QCOMPARE(text().wholeText(), page);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.htm"));
    m_fake->fileChoices.enqueue(path);
    action("SaveAs")->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.size() > page.size());
    QCOMPARE(bytes.left(page.size()), page);
}

// Each part of the markup has its own colour, the same wherever it stands, and every
// colour is readable on the one background of the text box.
void DesktopTest::colouringShowsEachConstruct()
{
    const QByteArray page = samplePage(true);
    QVERIFY(fixtures::setBytes(text(), page));
    colourAll(text());
    DocumentBuffer &t = text();

    const long plain = colourOf(t, page, "Heading");
    const long tag = colourOf(t, page, "HTML>");
    const long attribute = colourOf(t, page, "BGCOLOR");
    const long value = colourOf(t, page, "\"#FFFFFF\"");
    const long entity = colourOf(t, page, "&amp;");
    const long comment = colourOf(t, page, "<!--");
    QCOMPARE(plain, styleValue(t, Sci::SCI_STYLEGETFORE, Sci::STYLE_DEFAULT));
    QCOMPARE(colourOf(t, page, "plain"), plain);
    QCOMPARE(colourOf(t, page, "H7>"), tag); // a tag the lexer does not know looks the same
    QCOMPARE(colourOf(t, page, "/A>"), tag);
    QCOMPARE(colourOf(t, page, "HREF"), attribute);
    QCOMPARE(colourOf(t, page, "ALIGN"), attribute);
    QCOMPARE(colourOf(t, page, "'black'"), value);
    QCOMPARE(colourOf(t, page, "CENTER"), value);
    QCOMPARE(colourOf(t, page, "\"http://"), value);
    QCOMPARE(colourOf(t, page, "&lt;"), entity);
    QCOMPARE(colourOf(t, page, "&#246;"), entity);
    QCOMPARE(colourOf(t, page, " a comment"), comment);
    const std::set<long> distinct{plain, tag, attribute, value, entity, comment};
    QCOMPARE(distinct.size(), size_t(6));

    const long paper = styleValue(t, Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT);
    for (int style : stylesUsed(t)) {
        QCOMPARE(styleValue(t, Sci::SCI_STYLEGETBACK, style), paper);
        const double ratio = contrast(styleValue(t, Sci::SCI_STYLEGETFORE, style), paper);
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("style %1: contrast %2").arg(style).arg(ratio)));
    }
}

// Enlarge Font and Reduce Font change all of the text at once: every style keeps the one
// face, size and weight of the text box, with no italics or underlines of its own.
void DesktopTest::everyStyleKeepsTheOneFontThroughFontSteps()
{
    QVERIFY(fixtures::setBytes(text(), samplePage(true)));
    colourAll(text());
    const std::set<int> used = stylesUsed(text());
    QVERIFY(used.size() > 5);
    char face[256] = {};
    text().SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(Sci::STYLE_DEFAULT),
                         face);

    for (const auto &[step, hundredths] : {std::pair{"EFont", 1275L}, std::pair{"Rfont", 1175L}}) {
        action(step)->trigger();
        QCOMPARE(text().fontSize() * 100, double(hundredths));
        for (int style = 0; style <= Sci::STYLE_MAX; ++style) {
            const QByteArray at = step + QByteArray(" style ") + QByteArray::number(style) +
                                  (used.count(style) ? " (used)" : "");
            QVERIFY2(styleValue(text(), Sci::SCI_STYLEGETSIZEFRACTIONAL, style) == hundredths, at);
            QVERIFY2(styleValue(text(), Sci::SCI_STYLEGETBOLD, style) == 1, at);
            QVERIFY2(styleValue(text(), Sci::SCI_STYLEGETITALIC, style) == 0, at);
            QVERIFY2(styleValue(text(), Sci::SCI_STYLEGETUNDERLINE, style) == 0, at);
            char name[256] = {};
            text().SendScintilla(Sci::SCI_STYLEGETFONT, static_cast<unsigned long>(style), name);
            QVERIFY2(qstrcmp(name, face) == 0, at);
        }
    }
}

// Above the limit the document has no colouring at all, so opening, typing and jumping
// cost what they cost without it; the font stays as the font steps left it either way.
void DesktopTest::colouringIsOffAboveTheLimit()
{
    action("EFont")->trigger();
    const QByteArray tag = "<B>bold</B> ";
    for (const auto &[size, coloured] :
         {std::pair{qint64(0), true}, std::pair{HtmlColouring::sizeLimit, true},
          std::pair{HtmlColouring::sizeLimit + 1, false}, std::pair{qint64(100), true}}) {
        QByteArray bytes = tag.repeated(int(size / tag.size() + 1)).left(int(size));
        QVERIFY(fixtures::setBytes(text(), bytes));
        const QByteArray at = QByteArray::number(size) + " bytes";
        QVERIFY2(text().isColoured() == coloured, at);
        QVERIFY2(text().length() == size, at);
        if (size > 0) {
            // Colours only what the component is asked to; nothing without a lexer.
            colourAll(text());
            QVERIFY2((styleAt(text(), 1) != 0) == coloured, at);
        }
        for (int style : {0, int(Sci::STYLE_DEFAULT), int(QsciLexerHTML::Tag)})
            QVERIFY2(styleValue(text(), Sci::SCI_STYLEGETSIZEFRACTIONAL, style) == 1275, at);
    }
}

void DesktopTest::openingAPathIsOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<QByteArray>("content"); // written to the file when not empty
    QTest::addColumn<bool>("namedInCaption");
    QTest::addColumn<bool>("opens");

    QByteArray odd = samplePage(false);
    odd.append("\n\r last line without end");
    QTest::newRow("file with every kind of byte")
        << "page one.htm" << PathKind::File << odd << false << true;
    QTest::newRow("missing file") << "missing.htm" << PathKind::File << QByteArray() << false
                                  << false;
    QTest::newRow("the file the caption names")
        << "shown.htm" << PathKind::File << QByteArray("<P>changed on disk") << true << false;
    QTest::newRow("a folder") << "folder" << PathKind::Folder << QByteArray() << false << false;
}

// Opening a path from outside the file dialog (the command line, a drop) does what Open
// does when its dialog returns that path: a window opened each way ends up the same.
void DesktopTest::openingAPathIsOpen()
{
    QFETCH(QString, name);
    QFETCH(PathKind, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, namedInCaption);
    QFETCH(bool, opens);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    if (kind == PathKind::Folder)
        QVERIFY(QDir(dir.path()).mkdir(name));

    const QByteArray before = "<P>unsaved work";
    auto prepare = [&](MainWindow &form) {
        QVERIFY(fixtures::setBytes(*form.buffer(), before));
        form.files()->setCurrentFile(namedInCaption ? path : DocumentFiles::untitled());
        form.findChild<QWidget *>(QStringLiteral("Command3D22"))->setFocus();
    };

    FakePlatform viaDialogPlatform;
    MainWindow viaDialog(viaDialogPlatform);
    viaDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viaDialog));
    prepare(viaDialog);
    viaDialogPlatform.fileChoices.enqueue(path);
    viaDialog.findChild<QAction *>(QStringLiteral("Open"))->trigger();

    prepare(*m_form);
    m_form->files()->openPath(path);

    const Outcome outcome = outcomeOf(*m_form, *m_fake);
    QCOMPARE(outcome, outcomeOf(viaDialog, viaDialogPlatform));
    QCOMPARE(outcome.text, opens ? content : before);
    QCOMPARE(outcome.caption, DocumentFiles::captionPrefix() +
                                  (opens || namedInCaption ? path : DocumentFiles::untitled()));
    QCOMPARE(outcome.dialogName, path);
}

void DesktopTest::droppedFileIsOpened_data()
{
    QTest::addColumn<DropTarget>("target");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("on the text") << DropTarget::Text << QByteArray("dropped page.htm")
                                 << QStringLiteral("dropped page.htm");
    QTest::newRow("on a button") << DropTarget::Window << QByteArray("dropped page.htm")
                                 << QStringLiteral("dropped page.htm");
    // A file manager sends the byte percent-encoded: file:///.../caf%E9.htm
    QTest::newRow("name that is no UTF-8, on the text")
        << DropTarget::Text << QByteArray("caf\xe9.htm") << QStringLiteral("caf\uFFFD.htm");
}

// A file manager's drag of one file is taken on the text and on the rest of the window,
// and the drop opens the file as Open would.
void DesktopTest::droppedFileIsOpened()
{
    QFETCH(DropTarget, target);
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const QByteArray content = samplePage(false);
    // QTemporaryDir would leave a name that is no UTF-8: Qt lists none.
    const auto remove = qScopeGuard([&] { ::unlink(path.constData()); });
    QVERIFY(fixtures::writeFileNamed(path, content));
    QWidget *on =
        target == DropTarget::Text ? text().viewport() : static_cast<QWidget *>(m_form.get());
    // The drag finds its way to these widgets on a real desktop.
    QVERIFY(on->acceptDrops());

    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"),
                  "file://" + path.toPercentEncoding("/") + "\r\n");
    data->setText(fileio::displayName(fileio::decodeName(path))); // the path as text too
    const QPoint at(30, 30);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    QVERIFY(drop.isAccepted());

    QTRY_COMPARE(m_form->windowTitle(), DocumentFiles::captionPrefix() + dir.filePath(shown));
    QCOMPARE(text().wholeText(), content);
    QCOMPARE(m_fake->messages.size(), 0);
}

void DesktopTest::otherDropsOpenNothing_data()
{
    QTest::addColumn<QList<QUrl>>("list");
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.htm")),
                                              QUrl::fromLocalFile(QStringLiteral("/tmp/b.htm"))};
    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("http://example.com/"))};
}

// Only one local file is opened; the window refuses other lists of addresses.
void DesktopTest::otherDropsOpenNothing()
{
    QFETCH(QList<QUrl>, list);
    QVERIFY(fixtures::setBytes(text(), "<P>kept"));
    std::unique_ptr<QMimeData> data(urls(list));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->windowTitle(), DocumentFiles::captionPrefix() + DocumentFiles::untitled());
    QCOMPARE(text().wholeText(), QByteArray("<P>kept"));
}

void DesktopTest::droppedTextIsInserted_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QByteArray>("inserted");
    QTest::newRow("UTF-8 document") << QByteArray("<P>kept") << QString::fromUtf8("<B>\u03c0 x</B>")
                                    << QByteArray("<B>\xcf\x80 x</B>");
    // A character the single-byte mode cannot hold becomes a character reference.
    QTest::newRow("single-byte document")
        << QByteArray("<P>caf\xe9") << QString::fromUtf8("\u03c0 and \u00e9")
        << QByteArray("&#960; and \xe9");
    QTest::newRow("lines of text")
        << QByteArray("<P>kept") << QStringLiteral("one\ntwo") << QByteArray("one\r\ntwo");
}

// Text dragged from another program goes into the text where it is dropped, as in a text
// box; the window's file handling leaves it alone.
void DesktopTest::droppedTextIsInserted()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, dropped);
    QFETCH(QByteArray, inserted);
    QVERIFY(fixtures::setBytes(text(), document));
    QMimeData data;
    data.setText(dropped);
    const QPoint at(2, text().SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL) / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text().viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text().viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text().viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCoreApplication::processEvents();
    QCOMPARE(text().wholeText(), inserted + document);
    QCOMPARE(m_form->windowTitle(), DocumentFiles::captionPrefix() + DocumentFiles::untitled());
}

void DesktopTest::textMenuOffersTheEditCommands_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<qint64>("selected");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("edited");
    // Which of Undo, Redo, Cut, Copy, Paste, Delete, Select All can be chosen.
    QTest::addColumn<QList<bool>>("enabled");

    QTest::newRow("empty document, empty clipboard")
        << QByteArray() << qint64(0) << QString() << false
        << QList<bool>{false, false, false, false, false, false, false};
    QTest::newRow("text, nothing selected, clipboard text")
        << QByteArray("<P>text") << qint64(0) << QStringLiteral("clip") << false
        << QList<bool>{false, false, false, false, true, false, true};
    QTest::newRow("selection after an edit")
        << QByteArray("<P>text") << qint64(3) << QString() << true
        << QList<bool>{true, false, true, true, false, true, true};
}

void DesktopTest::textMenuOffersTheEditCommands()
{
    QFETCH(QByteArray, document);
    QFETCH(qint64, selected);
    QFETCH(QString, clipboard);
    QFETCH(bool, edited);
    QFETCH(QList<bool>, enabled);

    QVERIFY(fixtures::setBytes(text(), document));
    if (edited)
        text().replaceSelectionBytes("x");
    text().selectRange(0, selected);
    m_fake->clipboard = clipboard;

    std::unique_ptr<QMenu> menu(textmenu::create(m_form.get(), text(), *m_fake));
    QStringList captions;
    QList<bool> states;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        captions << a->text();
        states << a->isEnabled();
    }
    // The edit commands, then the tools, which can always be chosen.
    QCOMPARE(captions,
             (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                          "&Paste\tCtrl+V", "&Delete\tDel", "Select &All\tCtrl+A",
                          "&Find...\tCtrl+F", "Find &Next\tF3", "Find Pre&vious\tShift+F3",
                          "R&eplace...\tCtrl+H", "&Go to Line...\tCtrl+G", "Check &HTML\tF7",
                          "Previe&w in Browser\tF12", "&Line Numbers\tCtrl+Shift+L",
                          "W&ord Wrap\tCtrl+Shift+W", "Co&mplete Tags\tCtrl+Shift+M",
                          "Clo&se Tags\tCtrl+Shift+E", "Spell&ing\tShift+F7"}));
    // The aids are check items, all off until ticked.
    QCOMPARE(states.mid(0, enabled.size() + 7), enabled + QList<bool>(7, true));
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("Text1LineNumbers") ||
            a->objectName() == QLatin1String("Text1Spelling"))
            QVERIFY(a->isCheckable() && !a->isChecked());
}

// Cut, Copy and Paste of the menu are the Edit menu's items themselves: Paste brings CR LF
// line ends as Edit > Paste does, Cut empties the selection onto the clipboard.
void DesktopTest::textMenuRunsTheEditMenuCommands()
{
    auto choose = [this](const char *name) {
        std::unique_ptr<QMenu> menu(textmenu::create(m_form.get(), text(), *m_fake));
        QAction *a = menu->findChild<QAction *>(QLatin1String(name));
        QVERIFY2(a && a->isEnabled(), name);
        a->trigger();
    };

    QVERIFY(fixtures::setBytes(text(), "<P>one two"));
    m_fake->clipboard = QStringLiteral("first\nsecond\r\nthird");
    text().setSelectionStart(3);
    QSignalSpy pastes(action("Paste"), &QAction::triggered);
    choose("Text1Paste");
    QCOMPARE(pastes.count(), 1);
    QCOMPARE(text().wholeText(), QByteArray("<P>first\r\nsecond\r\nthirdone two"));

    QVERIFY(fixtures::setBytes(text(), "<P>one two"));
    text().selectRange(3, 3);
    QSignalSpy cuts(action("Cut"), &QAction::triggered);
    choose("Text1Cut");
    QCOMPARE(cuts.count(), 1);
    QCOMPARE(m_fake->clipboard, QStringLiteral("one"));
    QCOMPARE(text().wholeText(), QByteArray("<P> two"));

    text().selectRange(4, 3);
    QSignalSpy copies(action("Copy"), &QAction::triggered);
    choose("Text1Copy");
    QCOMPARE(copies.count(), 1);
    QCOMPARE(m_fake->clipboard, QStringLiteral("two"));

    choose("Text1Delete");
    QCOMPARE(text().wholeText(), QByteArray("<P> "));
    choose("Text1Undo");
    QCOMPARE(text().wholeText(), QByteArray("<P> two"));
    choose("Text1Redo");
    QCOMPARE(text().wholeText(), QByteArray("<P> "));
    choose("Text1SelectAll");
    QCOMPARE(text().selectedBytes(), QByteArray("<P> "));
}

void DesktopTest::rightClickShowsTheTextMenu()
{
    QVERIFY(fixtures::setBytes(text(), "<P>text"));
    const QPoint at(20, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, text().viewport()->mapToGlobal(at));
    QApplication::sendEvent(text().viewport(), &click);
    QMenu *menu = text().findChild<QMenu *>(QStringLiteral("Text1Menu"));
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(menu->findChild<QAction *>(QStringLiteral("Text1Paste")));
    menu->close();
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
