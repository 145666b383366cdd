// SPDX-License-Identifier: GPL-3.0-or-later
// Large documents: the loader that reads a file on a worker thread straight into a new
// document, the swap that shows it only when whole, and the save of what it holds.
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "buffer/documentloader.h"
#include "document/documentfiles.h"
#include "fakeplatform.h"
#include "fileio/fileio.h"
#include "fixtures.h"
#include "main/mainwindow.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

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
        piece += QByteArray("NUL\0 and \xff\xfe\xe9 bytes\r\n", 22);
    }
    QByteArray all;
    while (all.size() < 12 * 1000 * 1000)
        all += piece;
    return all;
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
        QVERIFY(m_bytes.size() > DocumentLoader::stylesLimit);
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
        DocumentBuffer *text = m_window->text1();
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
        DocumentBuffer *text = m_window->text1();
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

    // A read that fails part-way, after the worker has put megabytes into the new
    // document, leaves the document on show and the caption exactly as they were.
    void failedLoadLeavesTheDocumentAsItWas()
    {
        DocumentBuffer *text = m_window->text1();
        QVERIFY(text->setWholeText("kept <B>text</B>"));
        text->selectRange(5, 3);
        const QString caption = m_window->windowTitle();

        DocumentLoader::Result result =
            DocumentLoader::load(*text, m_bytes.size(), [this](const DocumentLoader::Feed &feed) {
                return feed(m_bytes.constData(), 8 << 20) && false;
            });
        QCOMPARE(int(result.status), int(DocumentLoader::Status::ReadFailed));
        QVERIFY(!result.document);
        QCOMPARE(text->wholeText(), QByteArray("kept <B>text</B>"));
        QCOMPARE(text->selectionStart(), qint64(5));
        QCOMPARE(text->selectionLength(), qint64(3));
        QCOMPARE(m_window->windowTitle(), caption);
    }

    // Small documents are coloured; the lexer follows the document into the view.
    void smallDocumentAfterALargeOneIsColouredAgain()
    {
        m_platform->fileChoices.enqueue(m_path);
        m_window->files()->open();
        QVERIFY(!m_window->text1()->isColoured());
        const QString small = m_dir.filePath(QStringLiteral("small.htm"));
        QVERIFY(writeFile(small, "<B>small</B> &amp; <!-- note -->\r\n"));
        const QString other = m_dir.filePath(QStringLiteral("other.htm"));
        QVERIFY(writeFile(other, "<I>other</I>\r\n"));
        // From a large document to a small one, then from one small one to another.
        m_platform->fileChoices.enqueue(other);
        m_window->files()->open();
        QVERIFY(m_window->text1()->isColoured());
        m_platform->fileChoices.enqueue(small);
        m_window->files()->open();
        DocumentBuffer *text = m_window->text1();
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
        QCOMPARE(m_window->text1()->wholeText(), QByteArray("<I>dropped</I>\r\n"));
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(QApplication::focusWidget(), m_window->text1());
    }

    // Where the system allows no further thread (the user's process limit reached), a
    // large file is read on the window's own thread instead of waiting for ever.
    void opensWhereNoThreadCanStart()
    {
        RUN_AS_NOBODY_WHEN_ROOT();

        const struct rlimit none = {0, 0};
        QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
        m_window->files()->openPath(m_path);
        QCOMPARE(m_window->windowTitle(), prefix + m_path);
        QVERIFY(m_window->text1()->wholeText() == m_bytes);
        QVERIFY(m_platform->messages.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_bytes;
    QString m_path;
    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
    FakePlatform *m_platform = nullptr;
    MainWindow *m_window = nullptr;
};

QTEST_MAIN(LargeFilesTest)
#include "tst_largefiles.moc"
