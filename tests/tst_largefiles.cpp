// SPDX-License-Identifier: GPL-3.0-or-later
// Large documents: the loader that reads a file on a worker thread straight into a new
// document, the swap that shows it only when whole, and the save of what it holds.
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "buffer/documentloader.h"
#include "buffer/earlyload.h"
#include "buffer/htmlcolouring.h"
#include "buffer/linecolouring.h"
#include "document/documentfiles.h"
#include "fakeplatform.h"
#include "fileio/fileio.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "testutil.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString prefix = QStringLiteral("HTML Tapestrel 2.0 - ");

// About 12 MB of lines with every kind of line end, NUL bytes and bytes that are not
// UTF-8, so the load runs on the worker, keeps no style bytes, and shows single-byte text.
QByteArray awkwardDocument()
{
    QByteArray piece;
    for (int i = 0; i < 1000; ++i) {
        piece += "<P>line " + QByteArray::number(i) + " CR LF</P>\r\n";
        piece += "LF only\nCR only\r";
        static const char awkward[] = "NUL\0 and \xff\xfe\xe9 bytes\r\n";
        piece += QByteArray(awkward, sizeof awkward - 1);
    }
    QByteArray all;
    while (all.size() < 12 * 1000 * 1000)
        all += piece;
    return all;
}

// One piece of a page with every part the colours tell apart.
const QByteArray pagePiece =
    "<P ALIGN=CENTER>Some words, and more &amp; <A HREF=\"page.htm\" "
    "TITLE=\"the title of this link\" TARGET='top'>a link</A> <!-- a note --> text.</P> ";

// A minified page: the piece repeated as one line of about 200 kB, no line end.
QByteArray longLinePage()
{
    QByteArray page;
    while (page.size() < 3 * linecolouring::longLineFrom)
        page += pagePiece;
    return page;
}

int styleAt(DocumentBuffer &text, qint64 at)
{
    return int(
        text.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
}

long foregroundAt(DocumentBuffer &text, qint64 at)
{
    return text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                              static_cast<unsigned long>(styleAt(text, at)));
}

QByteArray fontOf(DocumentBuffer &text, int style)
{
    char name[256] = {};
    text.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style),
                       name);
    return QByteArray(name) + ' ' +
           QByteArray::number(text.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL,
                                                 static_cast<unsigned long>(style))) +
           ' ' +
           QByteArray::number(text.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD,
                                                 static_cast<unsigned long>(style)));
}

// Every style byte of the document after a paint, which colours what is shown: all of a
// single line.
QByteArray allStyles(DocumentBuffer &text)
{
    text.viewport()->repaint();
    QByteArray styles(text.length(), Qt::Uninitialized);
    for (qint64 i = 0; i < text.length(); ++i)
        styles[i] = char(styleAt(text, i));
    return styles;
}

// The style bytes from..to, as the text box holds them after a paint.
QByteArray stylesOf(DocumentBuffer &text, qint64 from, qint64 to)
{
    text.viewport()->repaint();
    QByteArray styles(to - from, Qt::Uninitialized);
    for (qint64 i = from; i < to; ++i)
        styles[i - from] = char(styleAt(text, i));
    return styles;
}

// Types each character of keys as a key of its own, characters beyond ASCII too.
void typeKeys(QWidget *widget, const QString &keys)
{
    for (QChar c : keys)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Undoes until nothing is left to undo; the number of steps it took.
int undoAll(DocumentBuffer &text)
{
    int steps = 0;
    while (text.isUndoAvailable() && steps < 100) {
        text.undo();
        ++steps;
    }
    return steps;
}

using fixtures::readFile;
using fixtures::writeFile;

} // namespace

class LargeFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bytes = awkwardDocument();
        QVERIFY(m_bytes.size() > DocumentLoader::threadedFrom);
        QVERIFY(!HtmlColouring::suits(m_bytes.size()));
        m_path = m_dir.filePath(QStringLiteral("large.htm"));
        QVERIFY(writeFile(m_path, m_bytes));
    }

    void init()
    {
        m_editor = std::make_unique<fixtures::ScriptedEditor>();
        m_platform = &m_editor->platform;
        m_window = &m_editor->window;
        QVERIFY(m_editor->showExposed());
    }

    void cleanup()
    {
        m_window = nullptr;
        m_platform = nullptr;
        m_editor.reset();
    }

    void openAndSaveKeepEveryByte()
    {
        m_platform->fileChoices.enqueue(m_path);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        QCOMPARE(text->length(), qint64(m_bytes.size()));
        QVERIFY(text->wholeText() == m_bytes);
        QCOMPARE(m_window->windowTitle(), prefix + m_path);
        QVERIFY(!text->isUtf8());
        QVERIFY(!text->isColoured());
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(QApplication::focusWidget(), text);

        const QString saved = m_dir.filePath(QStringLiteral("saved.htm"));
        m_platform->fileChoices.enqueue(saved);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D25"))->click();
        QVERIFY(m_platform->messages.isEmpty());
        QVERIFY(readFile(saved) == m_bytes + fileio::savedTail());
    }

    void commandsAreOneUndoStepAfterALoad()
    {
        m_platform->fileChoices.enqueue(m_path);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        const qint64 middle = text->length() / 2;

        // Nothing to undo right after the load: the file is not one edit.
        text->SendScintilla(QsciScintillaBase::SCI_UNDO);
        QVERIFY(text->wholeText() == m_bytes);

        text->selectRange(middle, 4);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D9"))->click();
        QVERIFY(text->wholeText() != m_bytes);
        QCOMPARE(text->length(), qint64(m_bytes.size()) + 7);
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text->wholeText() == m_bytes);

        text->setSelectionStart(middle);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(text->wholeText().mid(middle, 2), QByteArray("\r\n"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text->wholeText() == m_bytes);
    }

    // The limit holds by the size the file reports and by what it turns out to hold. A
    // refused load, even one that fails after the worker has put megabytes into the new
    // document, leaves the document on show, its selection, its lines on the screen and the
    // caption as they were.
    void loadKeepsToTheLimit_data()
    {
        QTest::addColumn<qint64>("limitOver");
        QTest::addColumn<qint64>("growth");
        QTest::addColumn<int>("status");
        const int loaded = int(LoadStatus::Loaded);
        const int tooLarge = int(LoadStatus::TooLarge);
        QTest::newRow("exactly at the limit") << qint64(0) << qint64(0) << loaded;
        QTest::newRow("one byte over by its size") << qint64(-1) << qint64(0) << tooLarge;
        QTest::newRow("grows past the limit while read")
            << qint64(4 << 20) << qint64(10 << 20) << tooLarge;
        QTest::newRow("grows up to the limit while read")
            << qint64(4 << 20) << qint64(4 << 20) << loaded;
    }

    void loadKeepsToTheLimit()
    {
        QFETCH(qint64, limitOver);
        QFETCH(qint64, growth);
        QFETCH(int, status);
        DocumentBuffer *text = m_window->buffer();
        const QByteArray kept = "kept <B>text</B>\r\nand\r\nmore";
        QVERIFY(fixtures::setBytes(*text, kept));
        text->selectRange(5, 3);
        const QString caption = m_window->windowTitle();

        const QString name = m_dir.filePath(QStringLiteral("growing.htm"));
        QVERIFY(writeFile(name, m_bytes));
        fileio::ReadableFile file(name);
        QCOMPARE(file.size(), qint64(m_bytes.size()));
        // More arrives after the file was opened, as in a log being written.
        const QByteArray more = m_bytes.left(growth);
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::Append) && f.write(more) == more.size());
        }
        const LoadStatus result = text->loadKeepingPrevious(
            file, m_window->files()->currentFileName(), name, m_bytes.size() + limitOver);
        QCOMPARE(int(result), status);
        if (result == LoadStatus::Loaded) {
            QVERIFY(text->wholeText() == m_bytes + more);
            QCOMPARE(text->selectionStart(), qint64(0));
            QCOMPARE(text->selectionLength(), qint64(0));
        } else {
            QCOMPARE(text->wholeText(), kept);
            QCOMPARE(text->selectionStart(), qint64(5));
            QCOMPARE(text->selectionLength(), qint64(3));
            for (unsigned long line = 0; line < 3; ++line)
                QCOMPARE(text->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line),
                         long(line));
            // Its undo history too: the text set above was no edit.
            text->SendScintilla(QsciScintillaBase::SCI_UNDO);
            QCOMPARE(text->wholeText(), kept);
        }
        QCOMPARE(m_window->windowTitle(), caption);
    }

    // A file of nothing but line ends costs the text box about eight bytes a line: such a
    // document is held to twice the limit with them counted. 2000 of them weigh 18000.
    void emptyLinesAreWeighedAgainstTheLimit_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        // 40,003 line ends weigh 9 bytes each: more than 255 steps of sixteen, and a tail.
        QTest::newRow("within twice the limit") << qint64(180014) << int(LoadStatus::Loaded);
        QTest::newRow("a byte past it") << qint64(180013) << int(LoadStatus::TooLarge);
    }

    void emptyLinesAreWeighedAgainstTheLimit()
    {
        QFETCH(qint64, limit);
        QFETCH(int, status);
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, "kept"));
        const QByteArray lines =
            QByteArray(20000, '\n') + QByteArray("\r\n").repeated(10001) + QByteArray("\r");
        const QString name = m_dir.filePath(QStringLiteral("empty-lines.htm"));
        QVERIFY(writeFile(name, lines));
        fileio::ReadableFile file(name);
        QCOMPARE(int(text->loadKeepingPrevious(file, QString(), name, limit)), status);
        QVERIFY(text->wholeText() == (status == int(LoadStatus::Loaded) ? lines : "kept"));
    }

    // The file named on the command line is read from the program's first moment; the open
    // that follows shows that document, exactly as if it had read the file itself.
    void earlyLoadIsWhatTheOpenShows_data()
    {
        QTest::addColumn<bool>("readOverFirst");
        QTest::newRow("open waits for the read") << false;
        QTest::newRow("read over before the open") << true;
    }

    void earlyLoadIsWhatTheOpenShows()
    {
        if (!DocumentLoader::canReadWithoutView())
            QSKIP("This build's text component makes documents only through a text box, so "
                  "nothing is read before the window.");
        QFETCH(bool, readOverFirst);
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, "kept"));
        std::unique_ptr<EarlyLoad> early =
            EarlyLoad::start(m_path, DocumentBuffer::maximumLength());
        QVERIFY(early);
        const void *made = nullptr;
        if (readOverFirst) {
            QTRY_VERIFY_WITH_TIMEOUT(made = early->madeDocument(), 20000);
        }
        m_window->files()->setEarlyLoad(std::move(early));
        m_window->files()->openPath(m_path);

        QVERIFY(text->wholeText() == m_bytes);
        QCOMPARE(m_window->windowTitle(), prefix + m_path);
        QVERIFY(!text->isUtf8());
        QVERIFY(!text->isColoured());
        QVERIFY(!text->isModified());
        QCOMPARE(text->selectionStart(), qint64(0));
        QCOMPARE(text->selectionLength(), qint64(0));
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(QApplication::focusWidget(), text);
        if (made) {
            QCOMPARE(reinterpret_cast<const void *>(
                         text->SendScintilla(QsciScintillaBase::SCI_GETDOCPOINTER)),
                     made);
        }
        // Undo brings back the document it replaced, as after any open.
        text->undo();
        QCOMPARE(text->wholeText(), QByteArray("kept"));
        QCOMPARE(m_window->windowTitle(), prefix + QStringLiteral("Untitled"));
    }

    // What was read early is shown only for the open of that same, unchanged file; in
    // every other case the open does what it always does.
    void earlyLoadIsLetGo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file written again since") << QStringLiteral("rewrite");
        QTest::newRow("file replaced by another") << QStringLiteral("replace");
        QTest::newRow("another file opened") << QStringLiteral("other");
        QTest::newRow("recovered text shown instead") << QStringLiteral("recover");
        QTest::newRow("lines too long to show") << QStringLiteral("long");
    }

    void earlyLoadIsLetGo()
    {
        if (!DocumentLoader::canReadWithoutView())
            QSKIP("This build's text component makes documents only through a text box, so "
                  "nothing is read before the window.");
        QFETCH(QString, change);
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, "kept"));
        const QString path = m_dir.filePath(QStringLiteral("early.htm"));
        QByteArray first = m_bytes.left(2 << 20);
        if (change == QLatin1String("long"))
            first = QByteArray(int(linecolouring::longLinesUpTo) + 1, 'w');
        QVERIFY(writeFile(path, first));
        std::unique_ptr<EarlyLoad> early = EarlyLoad::start(path, DocumentBuffer::maximumLength());
        QVERIFY(early);
        if (change != QLatin1String("long")) {
            QTRY_VERIFY_WITH_TIMEOUT(early->madeDocument(), 20000);
        }
        // The same size, so that only the times tell the file has changed; and late enough
        // for a file system whose clock ticks coarsely to give another time.
        QTest::qSleep(50);
        const QByteArray second = QByteArray(first.size(), 'x');
        QString opened = path;
        QByteArray expected = second;
        if (change == QLatin1String("rewrite")) {
            QVERIFY(writeFile(path, second));
        } else if (change == QLatin1String("replace")) {
            const QString other = m_dir.filePath(QStringLiteral("replacing.htm"));
            QVERIFY(writeFile(other, second));
            QVERIFY(::rename(QFile::encodeName(other).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else if (change == QLatin1String("other")) {
            opened = m_dir.filePath(QStringLiteral("other-early.htm"));
            QVERIFY(writeFile(opened, second));
        } else if (change == QLatin1String("recover")) {
            m_window->files()->setBeforeRead(
                [text](const QString &) { return fixtures::setBytes(*text, "recovered"); });
            expected = "recovered";
        } else {
            expected = "kept";
        }
        m_window->files()->setEarlyLoad(std::move(early));
        m_window->files()->openPath(opened);

        QVERIFY(text->wholeText() == expected);
        if (change == QLatin1String("long")) {
            QCOMPARE(m_platform->messages.size(), 1);
            QCOMPARE(m_platform->messages[0].title, QStringLiteral("Open Error"));
            QCOMPARE(m_window->windowTitle(), prefix + QStringLiteral("Untitled"));
        } else {
            QVERIFY(m_platform->messages.isEmpty());
        }
        if (change != QLatin1String("recover") && change != QLatin1String("long"))
            QCOMPARE(m_window->windowTitle(), prefix + opened);
        // Nothing early is left for a later open of the first path: it is read afresh.
        if (change == QLatin1String("other")) {
            QVERIFY(writeFile(path, "<P>now</P>"));
            m_window->files()->openPath(path);
            QCOMPARE(text->wholeText(), QByteArray("<P>now</P>"));
        }
    }

    // Nothing is read early from a small file, a folder or a FIFO (whose opening would wait
    // for a writer), nor from a name that is not there; nor at all where the text component
    // makes documents only through a text box.
    void earlyLoadReadsOnlyLargeRegularFiles()
    {
        const QString small = m_dir.filePath(QStringLiteral("small-early.htm"));
        QVERIFY(writeFile(small, QByteArray(DocumentLoader::threadedFrom - 1, 'x')));
        const QString fifo = m_dir.filePath(QStringLiteral("early-fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &path :
             {small, fifo, m_dir.path(), m_dir.filePath("missing.htm"), QString()})
            QVERIFY2(!EarlyLoad::start(path, DocumentBuffer::maximumLength()), qPrintable(path));
        QCOMPARE(bool(EarlyLoad::start(m_path, DocumentBuffer::maximumLength())),
                 DocumentLoader::canReadWithoutView());
    }

    // Small documents are coloured; the lexer follows the document into the view.
    void smallDocumentAfterALargeOneIsColouredAgain()
    {
        m_platform->fileChoices.enqueue(m_path);
        m_window->files()->open();
        QVERIFY(!m_window->buffer()->isColoured());
        const QString small = m_dir.filePath(QStringLiteral("small.htm"));
        QVERIFY(writeFile(small, "<B>small</B> &amp; <!-- note -->\r\n"));
        const QString other = m_dir.filePath(QStringLiteral("other.htm"));
        QVERIFY(writeFile(other, "<I>other</I>\r\n"));
        // From a large document to a small one, then from one small one to another.
        m_platform->fileChoices.enqueue(other);
        m_window->files()->open();
        QVERIFY(m_window->buffer()->isColoured());
        m_platform->fileChoices.enqueue(small);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(text->isColoured());
        text->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long tagStyle = text->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 1UL);
        const long textStyle = text->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 4UL);
        QVERIFY(tagStyle != textStyle);
        QCOMPARE(text->wholeText(), QByteArray("<B>small</B> &amp; <!-- note -->\r\n"));
    }

    // While a large file loads, the application goes on handling queued work, such as a
    // file dropped on the window. That open waits for the load and then wins: the file
    // asked for last is the one on show, and its name is in the caption.
    void fileOpenedDuringALoadIsShownAfterIt()
    {
        const QString dropped = m_dir.filePath(QStringLiteral("dropped.htm"));
        QVERIFY(writeFile(dropped, "<I>dropped</I>\r\n"));
        DocumentFiles *files = m_window->files();
        QMetaObject::invokeMethod(
            files, [files, dropped] { files->openPath(dropped); }, Qt::QueuedConnection);
        files->openPath(m_path);
        QCoreApplication::processEvents();

        QCOMPARE(m_window->windowTitle(), prefix + dropped);
        QCOMPARE(m_window->buffer()->wholeText(), QByteArray("<I>dropped</I>\r\n"));
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(QApplication::focusWidget(), m_window->buffer());
    }

    // Where the system allows no further thread (the user's process limit reached), a
    // large file is read on the window's own thread instead of waiting for ever.
    void opensWhereNoThreadCanStart()
    {
        SKIP_UNDER_LEAK_CHECKER();
        RUN_AS_NOBODY_WHEN_ROOT();

        const struct rlimit none = {0, 0};
        QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
        m_window->files()->openPath(m_path);
        QCOMPARE(m_window->windowTitle(), prefix + m_path);
        QVERIFY(m_window->buffer()->wholeText() == m_bytes);
        QVERIFY(m_platform->messages.isEmpty());
    }

    // A page of one long line keeps every byte through open and save, is coloured, and
    // each part of the markup shows in the colour it has in an ordinary page, in the one
    // font of the text box.
    void longLineKeepsEveryByteAndTheColours()
    {
        const QByteArray page = longLinePage();
        QVERIFY(linecolouring::hasLongLine(page));
        const QString path = m_dir.filePath(QStringLiteral("line.htm"));
        QVERIFY(writeFile(path, page));
        DocumentBuffer *text = m_window->buffer();

        // The colours of an ordinary page with the same piece, coloured by the lexer.
        QVERIFY(fixtures::setBytes(*text, pagePiece + "\r\n"));
        text->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const char *const parts[] = {"Some", "words",  ", ",     "ALIGN",     "CENTER", "&amp;",
                                     "<A",   "HREF",   "\"page", "'top'",     "a link", "</A>",
                                     "<!--", "a note", " -->",   "text.</P>", ">Some",  " <A"};
        QList<long> expected;
        for (const char *part : parts)
            expected << foregroundAt(*text, pagePiece.indexOf(part));

        m_platform->fileChoices.enqueue(path);
        m_window->files()->open();
        QVERIFY(text->wholeText() == page);
        QVERIFY(text->isColoured());
        QVERIFY(m_platform->messages.isEmpty());
        const QByteArray styles = allStyles(*text);
        // In the last whole piece, far along the line.
        const qint64 last = page.lastIndexOf(pagePiece);
        for (int i = 0; i < int(std::size(parts)); ++i)
            QVERIFY2(foregroundAt(*text, last + pagePiece.indexOf(parts[i])) == expected[i],
                     parts[i]);
        const std::set<char> used(styles.cbegin(), styles.cend());
        QVERIFY(used.size() > 5);
        for (char style : used)
            QCOMPARE(fontOf(*text, style), fontOf(*text, QsciScintillaBase::STYLE_DEFAULT));

        const QString saved = m_dir.filePath(QStringLiteral("line-saved.htm"));
        m_platform->fileChoices.enqueue(saved);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D25"))->click();
        QVERIFY(m_platform->messages.isEmpty());
        QVERIFY(readFile(saved) == page + fileio::savedTail());
    }

    // After an edit the colours are recomputed from a little before it: they must be what
    // colouring the edited text from its start gives, wherever the edit opens or closes a
    // construct.
    void editedLongLineIsColouredAsAFreshOne_data()
    {
        QTest::addColumn<bool>("words");
        QTest::addColumn<QByteArray>("near");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QByteArray>("typed");
        QTest::newRow("a word in running text")
            << false << QByteArray("words,") << 0 << QByteArray("xyz");
        QTest::newRow("opens a tag") << false << QByteArray("words,") << 0 << QByteArray("<B");
        QTest::newRow("breaks an entity")
            << false << QByteArray("more &") << 0 << QByteArray("lt ");
        QTest::newRow("inside a long tag")
            << false << QByteArray("TARGET='t") << 0 << QByteArray("o");
        QTest::newRow("opens a comment") << false << QByteArray("more") << 0 << QByteArray("<!-- ");
        QTest::newRow("opens a quoted value")
            << false << QByteArray("HREF=") << 0 << QByteArray("\"");
        QTest::newRow("inside a comment")
            << false << QByteArray("a note") << 0 << QByteArray("-->x");
        QTest::newRow("words, a selection wrapped in a tag")
            << true << QByteArray("Some ") << 5 << QByteArray("<B>words</B>");
        QTest::newRow("words, a gap over a word")
            << true << QByteArray("Some ") << 5 << QByteArray(", ");
        QTest::newRow("words, a line end typed in")
            << true << QByteArray("Some ") << 0 << QByteArray("a\r\nb ");
    }

    void editedLongLineIsColouredAsAFreshOne()
    {
        QFETCH(bool, words);
        QFETCH(QByteArray, near);
        QFETCH(int, selected);
        QFETCH(QByteArray, typed);
        QByteArray page = longLinePage();
        while (words && page.size() <= HtmlColouring::sizeLimit + 100)
            page += pagePiece;
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, page));
        QCOMPARE(text->isColoured(), !words);
        stylesOf(*text, 0, 1);
        // Near the middle of the line, so that the colours before the edit stay.
        const qint64 at = page.indexOf(near, page.size() / 2) + near.size();
        text->selectRange(at, selected);
        text->replaceSelectionBytes(typed);
        const QByteArray edited = text->wholeText();
        QVERIFY(edited == page.left(at) + typed + page.mid(at + selected));

        QByteArray fresh(edited.size(), Qt::Uninitialized);
        if (words)
            linecolouring::splitWords(edited, fresh.data());
        else
            linecolouring::colour(edited, fresh.data());
        const QByteArray styles = allStyles(*text);
        QCOMPARE(styles.size(), fresh.size());
        // Line ends are no part of the words, whatever style they have.
        auto same = [&](qsizetype i) {
            return styles[i] == fresh[i] || (words && (edited[i] == '\r' || edited[i] == '\n'));
        };
        qsizetype first = 0;
        while (first < fresh.size() && same(first))
            ++first;
        QVERIFY2(first == fresh.size(),
                 qPrintable(QStringLiteral("styles differ from byte %1").arg(first)));
    }

    // The threshold: a line of that many bytes, between shorter ones, is a long line.
    void longLineFromItsThreshold_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("expected");
        const QByteArray line(linecolouring::longLineFrom, 'x');
        QTest::newRow("one byte short") << line.left(line.size() - 1) << false;
        QTest::newRow("exactly") << line << true;
        QTest::newRow("short, CR LF, one byte short, CR LF")
            << "ab\r\n" + line.left(line.size() - 1) + "\r\nc" << false;
        QTest::newRow("short lines then a long one") << "ab\r\ncd\r" + line << true;
        QTest::newRow("long one split by a LF") << line.left(100) + '\n' + line.mid(100) << false;
    }

    void longLineFromItsThreshold()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, expected);
        QCOMPARE(linecolouring::hasLongLine(text), expected);
    }

    // In a long line, as anywhere, a command and a typed key are one undo step each, and
    // the load itself is none.
    void commandsAreOneUndoStepInALongLine()
    {
        const QByteArray page = longLinePage();
        const QString path = m_dir.filePath(QStringLiteral("line.htm"));
        QVERIFY(writeFile(path, page));
        m_platform->fileChoices.enqueue(path);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        text->SendScintilla(QsciScintillaBase::SCI_UNDO);
        QVERIFY(text->wholeText() == page);

        const qint64 middle = page.indexOf("words", page.size() / 2);
        text->selectRange(middle, 5);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D9"))->click();
        QCOMPARE(text->wholeText().mid(middle, 12), QByteArray("<B>words</B>"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text->wholeText() == page);

        text->setSelectionStart(middle);
        QTest::keyClick(text, Qt::Key_Q);
        QCOMPARE(text->wholeText().mid(middle, 6), QByteArray("qwords"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text->wholeText() == page);
    }

    // Keys typed into a long line, coloured or in words, at its start, in a word, at its
    // end: the bytes, the caret after them, the styles a fresh colouring gives, and undo
    // taking them back in the steps it takes on an ordinary line.
    void keysTypedIntoALongLine_data()
    {
        QTest::addColumn<bool>("words");
        QTest::addColumn<double>("where");
        QTest::addColumn<QString>("keys");
        QTest::newRow("coloured, a letter in a word") << false << 0.5 << QStringLiteral("q");
        QTest::newRow("coloured, words and gaps at the start")
            << false << 0.0 << QStringLiteral("a b, ");
        QTest::newRow("coloured, a tag opened at the end") << false << 1.0 << QStringLiteral("<B");
        QTest::newRow("words, a letter in a word") << true << 0.5 << QStringLiteral("q");
        QTest::newRow("words, a gap at the start") << true << 0.0 << QStringLiteral(" ");
        QTest::newRow("words, words and gaps at the end")
            << true << 1.0 << QStringLiteral("x, y.z");
        QTest::newRow("words, a character of two bytes")
            << true << 0.5 << QStringLiteral("\u00e9a");
    }

    void keysTypedIntoALongLine()
    {
        QFETCH(bool, words);
        QFETCH(double, where);
        QFETCH(QString, keys);
        QByteArray line = longLinePage();
        while (words && line.size() <= HtmlColouring::sizeLimit + 100)
            line += pagePiece;
        const QByteArray tail = "\r\nlast line";
        const QByteArray page = line + tail;
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, page));
        QCOMPARE(text->isColoured(), !words);
        text->setFocus();
        stylesOf(*text, 0, 1);
        // In the middle of a word ("words" two bytes in), or at either end of the line.
        const qint64 at = where == 0.0   ? 0
                          : where == 1.0 ? line.size()
                                         : page.indexOf("words", qint64(line.size() * where)) + 2;
        text->setSelectionStart(at);
        typeKeys(text, keys);
        const QByteArray typed = text->encode(keys);
        const QByteArray editedLine = line.left(at) + typed + line.mid(at);
        QVERIFY(text->wholeText() == editedLine + tail);
        QCOMPARE(text->selectionStart(), at + typed.size());
        QCOMPARE(text->selectionLength(), qint64(0));

        QByteArray fresh(editedLine.size(), Qt::Uninitialized);
        if (words)
            linecolouring::splitWords(editedLine, fresh.data());
        else
            linecolouring::colour(editedLine, fresh.data());
        const QByteArray styles = stylesOf(*text, 0, editedLine.size());
        qsizetype first = 0;
        while (first < fresh.size() && styles[first] == fresh[first])
            ++first;
        QVERIFY2(first == fresh.size(),
                 qPrintable(QStringLiteral("styles differ from byte %1").arg(first)));

        const int steps = undoAll(*text);
        QVERIFY(text->wholeText() == page);
        // The same keys on an ordinary line take as many steps to undo.
        QVERIFY(fixtures::setBytes(*text, pagePiece));
        text->setSelectionStart(10);
        typeKeys(text, keys);
        QCOMPARE(undoAll(*text), steps);
        QVERIFY(text->wholeText() == pagePiece);
    }

    // The caret's place is still reported to whoever asks for it, in a long line too.
    void caretPlaceIsReportedToAListener()
    {
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, "ab\r\n" + longLinePage()));
        QSignalSpy moved(text, &QsciScintilla::cursorPositionChanged);
        text->setSelectionStart(4 + 1000);
        text->viewport()->repaint();
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().at(0).toInt(), 1);
        QCOMPARE(moved.last().at(1).toInt(), 1000);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_X);
        text->viewport()->repaint();
        QCOMPARE(moved.last().at(0).toInt(), 1);
        QCOMPARE(moved.last().at(1).toInt(), 1001);
    }

    // Laying out a line of several megabytes takes most of a second: after a new document
    // and after a typed key the pointer is busy until the text box has painted, and only
    // where the caret's line is that long.
    void busyPointerWhileALongLineIsLaidOut_data()
    {
        QTest::addColumn<qint64>("lineLength");
        QTest::addColumn<bool>("busy");
        QTest::newRow("long line") << qint64(linecolouring::slowLayoutFrom) << true;
        QTest::newRow("one byte shorter") << qint64(linecolouring::slowLayoutFrom - 1) << false;
    }

    void busyPointerWhileALongLineIsLaidOut()
    {
        QFETCH(qint64, lineLength);
        QFETCH(bool, busy);
        QByteArray page;
        page.reserve(lineLength + 8);
        while (page.size() < lineLength)
            page += pagePiece;
        page.truncate(lineLength);
        page += "\r\nend";
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, page));
        auto busyShown = [] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            return cursor && cursor->shape() == Qt::BusyCursor;
        };
        QCOMPARE(busyShown(), busy);
        text->viewport()->repaint();
        QVERIFY(!QGuiApplication::overrideCursor());

        text->setFocus();
        QTest::keyClick(text, Qt::Key_X);
        QCOMPARE(busyShown(), busy);
        text->viewport()->repaint();
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(text->wholeText(), "x" + page);

        // On the short line after it, nothing waits.
        text->setSelectionStart(text->length());
        QTest::keyClick(text, Qt::Key_X);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A long line in a document too large to colour: read into a document with style
    // bytes for the words, shown in the one text colour, and saved and undone byte for
    // byte.
    void longLineTooLargeToColourKeepsEveryByte()
    {
        QByteArray page;
        while (page.size() <= HtmlColouring::sizeLimit + 100)
            page += pagePiece;
        page += "\xff\xfe\r\nlast line";
        const QString path = m_dir.filePath(QStringLiteral("wide.htm"));
        QVERIFY(writeFile(path, page));
        m_platform->fileChoices.enqueue(path);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(text->wholeText() == page);
        QVERIFY(!text->isColoured());
        QVERIFY(!text->isUtf8());
        QVERIFY(m_platform->messages.isEmpty());

        const QByteArray styles = allStyles(*text);
        const std::set<char> used(styles.cbegin(), styles.cend());
        QCOMPARE(used.size(), size_t(2));
        const long plain =
            text->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                                static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT));
        for (char style : used) {
            QCOMPARE(text->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE,
                                         static_cast<unsigned long>(style)),
                     plain);
            QCOMPARE(fontOf(*text, style), fontOf(*text, QsciScintillaBase::STYLE_DEFAULT));
        }

        const qint64 middle = page.indexOf("words", page.size() / 2);
        text->selectRange(middle, 5);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D9"))->click();
        QCOMPARE(text->wholeText().mid(middle, 12), QByteArray("<B>words</B>"));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text->wholeText() == page);

        const QString saved = m_dir.filePath(QStringLiteral("wide-saved.htm"));
        m_platform->fileChoices.enqueue(saved);
        m_window->findChild<QPushButton *>(QStringLiteral("Command3D25"))->click();
        QVERIFY(m_platform->messages.isEmpty());
        QVERIFY(readFile(saved) == page + fileio::savedTail());
    }

    // The bytes in long lines, counted as the loader counts them piece by piece, and as
    // the colouring finds the lines in the whole text.
    void longLineBytesInPieces_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("longBytes");
        // Each byte beyond ASCII in a word of slowWordFrom bytes or more in a long line
        // weighs nonAsciiWeight bytes.
        QTest::addColumn<qint64>("beyondAscii");
        const qint64 from = linecolouring::longLineFrom;
        const QByteArray line(from, 'x');
        QTest::newRow("no long line")
            << "ab\r\n" + line.left(from - 1) + "\rcd" << qint64(0) << qint64(0);
        QTest::newRow("one exactly long") << "ab\r\n" + line + "\r\ncd" << from << qint64(0);
        QTest::newRow("two, ended by CR and by LF")
            << line + 'y' + '\r' + line + "zz\n" + line.left(10) << 2 * from + 3 << qint64(0);
        QTest::newRow("running to the end") << "a\n" + line + line << 2 * from << qint64(0);
        QTest::newRow("CR LF between long lines") << line + "\r\n" + line << 2 * from << qint64(0);
        // Bytes beyond ASCII at the start of a long line, across pieces, after the point
        // where it became long, and in the short lines around it (not counted).
        QByteArray mixed = line;
        mixed.replace(0, 6, "\xd0\x96\xd0\xb8\xd0\xb7");
        mixed.replace(4095, 2, "\xc3\xa9");
        QTest::newRow("beyond ASCII in a long line")
            << "\xc3\xa9\r\n" + mixed + "\xe6\xbc\xa2\xff\nshort \xc3\xa9\n"
            << from + 4 << qint64(12);
        // Words one byte short of slowWordFrom, and just that long, all beyond ASCII.
        const QByteArray shortWord = QByteArray("\xd0\x96").repeated(15) + "x";
        const QByteArray longWord = QByteArray("\xd0\x96").repeated(16);
        static_assert(linecolouring::slowWordFrom == 32);
        const QByteArray shortWords = (shortWord + ' ').repeated(2048);
        const QByteArray longWords = (longWord + ". ").repeated(2048);
        QTest::newRow("beyond ASCII in short words of a long line")
            << shortWords + "\n"
            << qint64(shortWords.size()) << qint64(0);
        QTest::newRow("beyond ASCII in long words of a long line")
            << longWords + "\n"
            << qint64(longWords.size()) << qint64(32 * 2048);
        QTest::newRow("beyond ASCII only in short lines")
            << QByteArray("\xc3\xa9 caf\xc3\xa9\r\n").repeated(20000) << qint64(0) << qint64(0);
    }

    void longLineBytesInPieces()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, longBytes);
        QFETCH(qint64, beyondAscii);
        for (qsizetype piece : {qsizetype(1000), qsizetype(4096), text.size()}) {
            linecolouring::LineShape shape;
            for (qsizetype at = 0; at < text.size(); at += piece)
                shape.feed(QByteArrayView(text).sliced(at, qMin(piece, text.size() - at)));
            QCOMPARE(shape.longBytes(), longBytes);
            QCOMPARE(shape.longWeight(),
                     longBytes + (linecolouring::nonAsciiWeight - 1) * beyondAscii);
        }
        qint64 found = 0;
        linecolouring::forEachLongLine(text, [&](qsizetype begin, qsizetype end) {
            QVERIFY(begin == 0 || text[begin - 1] == '\r' || text[begin - 1] == '\n');
            QVERIFY(end == text.size() || text[end] == '\r' || text[end] == '\n');
            found += end - begin;
        });
        QCOMPARE(found, longBytes);
    }

    // A document with more bytes in long lines than the text box can lay out while the
    // window waits gets the open error as it is read, before anything is shown, and the
    // document on show stays as it was. Up to the limit it opens, byte for byte.
    void longLinesOverTheLimitAreRefused_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("opens");
        QTest::newRow("one line, one byte over") << int(OneLine) << false;
        QTest::newRow("one line beyond ASCII, one character over its weight")
            << int(OneLineBeyondAscii) << false;
        QTest::newRow("many long lines, exactly at the limit") << int(ManyLines) << true;
        QTest::newRow("many long lines, one byte over") << int(ManyLinesOver) << false;
        QTest::newRow("long lines at the start and the end, one byte over")
            << int(SmallThenOver) << false;
    }

    void longLinesOverTheLimitAreRefused()
    {
        QFETCH(int, shape);
        QFETCH(bool, opens);
        const qint64 limit = linecolouring::longLinesUpTo;
        QByteArray page;
        page.reserve(limit + (1 << 20));
        const QByteArray line(linecolouring::longLineFrom, 'w');
        if (shape == OneLine) {
            page = "<P>short</P>\r\n" + QByteArray(limit + 1, 'w');
        } else if (shape == OneLineBeyondAscii) {
            // Cyrillic of two bytes a letter with no space, each byte weighing
            // nonAsciiWeight, a letter more than the limit takes.
            const qint64 letters = limit / (2 * linecolouring::nonAsciiWeight) + 1;
            page = "<P>short</P>\r\n" + QByteArray("\xd0\x96").repeated(letters);
        } else {
            // Long lines of words and tags between short ones, in CR LF.
            QByteArray long1;
            while (long1.size() < linecolouring::longLineFrom)
                long1 += pagePiece;
            long1.truncate(linecolouring::longLineFrom);
            if (shape == SmallThenOver) {
                // Long lines in the first bytes, then one too many at the end of a file
                // far larger than the colours take.
                page = long1 + "\r\n";
                while (page.size() < HtmlColouring::sizeLimit * 2)
                    page += "<P>a short line of text</P>\r\n";
                for (qint64 n = long1.size(); n < limit; n += long1.size())
                    page += long1 + "\r\n";
                // The last long line one byte longer.
                page.insert(page.size() - 2, 'w');
            } else {
                for (qint64 n = 0; n < limit; n += long1.size())
                    page += "<P>short</P>\r\n" + long1 + "\r\n";
                if (shape == ManyLinesOver)
                    page += long1 + "w";
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("long-lines.htm"));
        QVERIFY(writeFile(path, page));
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(fixtures::setBytes(*text, "kept <B>text</B>"));
        text->selectRange(5, 3);
        const QString caption = m_window->windowTitle();

        m_platform->fileChoices.enqueue(path);
        m_window->files()->open();
        if (opens) {
            QVERIFY(text->wholeText() == page);
            QCOMPARE(m_window->windowTitle(), prefix + path);
            QVERIFY(m_platform->messages.isEmpty());
            return;
        }
        QCOMPARE(m_platform->messages.size(), 1);
        QCOMPARE(m_platform->messages[0].title, QStringLiteral("Open Error"));
        QCOMPARE(m_platform->messages[0].text,
                 QStringLiteral("Error encountered while trying to open file.  File could be "
                                "too large or not a text file."));
        QCOMPARE(text->wholeText(), QByteArray("kept <B>text</B>"));
        QCOMPARE(text->selectionStart(), qint64(5));
        QCOMPARE(text->selectionLength(), qint64(3));
        QCOMPARE(m_window->windowTitle(), caption);
        QCOMPARE(QApplication::focusWidget(), text);
        // Bytes from elsewhere than a file are held to the same limit.
        QCOMPARE(int(text->setWholeTextKeepingPrevious(page, m_window->files()->currentFileName(),
                                                       path)),
                 int(LoadStatus::LinesTooLong));
        QCOMPARE(text->wholeText(), QByteArray("kept <B>text</B>"));
    }

    // A long line far into a document too large to colour, larger than any that was given
    // style bytes before: read again into a document with them, so that the line is laid
    // out in words, wherever it stands. Its bytes are shown exactly, and it is styled once
    // shown at the end of the document, without a style for the short lines before it.
    void longLineAtTheEndOfAVeryLargeDocumentIsInWords()
    {
        QByteArray page;
        page.reserve(66 << 20);
        const QByteArray ordinary = "<P>Paragraph of <B>ordinary</B> lines &amp; text.</P>\r\n";
        while (page.size() < (65 << 20))
            page += ordinary;
        const qint64 lineStart = page.size();
        while (page.size() < lineStart + 2 * linecolouring::longLineFrom)
            page += pagePiece;
        page += "\xe9";
        const QString path = m_dir.filePath(QStringLiteral("very-large.htm"));
        QVERIFY(writeFile(path, page));
        m_platform->fileChoices.enqueue(path);
        m_window->files()->open();
        DocumentBuffer *text = m_window->buffer();
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(text->length(), qint64(page.size()));
        QVERIFY(text->wholeText() == page);
        QVERIFY(!text->isColoured());
        QVERIFY(!text->isUtf8());

        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        text->viewport()->repaint();
        std::set<int> inLine;
        for (qint64 at = lineStart; at < page.size(); at += 7)
            inLine.insert(styleAt(*text, at));
        QCOMPARE(inLine.size(), size_t(2));
        QCOMPARE(styleAt(*text, lineStart - 3), 0);
        QCOMPARE(styleAt(*text, lineStart - 4), 0);
    }

private:
    enum Shape { OneLine, OneLineBeyondAscii, ManyLines, ManyLinesOver, SmallThenOver };
    QTemporaryDir m_dir;
    QByteArray m_bytes;
    QString m_path;
    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
    FakePlatform *m_platform = nullptr;
    MainWindow *m_window = nullptr;
};

TAPESTREL_TEST_MAIN(LargeFilesTest)
#include "tst_largefiles.moc"
