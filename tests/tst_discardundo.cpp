// SPDX-License-Identifier: GPL-3.0-or-later
// Undo right after New, Open, a dropped file or Close answered No: the replaced text and its
// caption come back exactly, Redo goes forward again, one level, and nothing is asked.
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "fixtures.h"
#include "main/textmenu.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The size is passed because the text may hold a zero byte, and the QByteArray constructor given
// just a pointer stops at the first one. "<p>\0one\r\xff\r\n" would shrink from 11 bytes to 3.
QByteArray raw(const char *data, qsizetype size)
{
    return QByteArray(data, size);
}

QString caption(const QString &name)
{
    return DocumentFiles::captionPrefix() + name;
}

// Delivers a drop in two steps. QApplication hands a drop event to the widget that accepted the
// drag enter before it, so without the first event the drop would reach no widget. Both sends are
// synchronous, so the mime data on the stack outlives them.
void dropFile(QWidget *on, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
}

// Runs the text box's context menu item of that name; false when it is disabled.
bool contextItem(fixtures::Editor &editor, FakePlatform &platform, const char *name)
{
    // Created for this one call, so the enabled state tested below is that of the present moment.
    // The pointer deletes the menu on return, after the item has been triggered.
    std::unique_ptr<QMenu> menu(textmenu::create(&editor.window, editor.text(), platform));
    QAction *item = menu->findChild<QAction *>(QLatin1String(name));
    // A name that is not in the menu gives false too, just like a disabled item.
    if (!item || !item->isEnabled())
        return false;
    item->trigger();
    return true;
}

} // namespace

// Each test builds its own scripted editor, replaces its text and then compares text and caption
// while Undo and Redo arrive by key, context menu or direct call. The first test walks through the
// ways a document can be replaced. The others probe the limits of the single step kept: an edit in
// the new document, a second replacement, and the history the old document had already.
class DiscardUndoTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the table by its _data suffix and runs the function of the same name once per
    // row, so the two names must change together.
    void undoBringsBackWhatWasReplaced_data();
    void undoBringsBackWhatWasReplaced();
    void anEditAfterTheReplacementForgetsTheOldDocument();
    void onlyTheLastReplacementIsKept();
    void theOldDocumentKeepsItsOwnUndo();
};

void DiscardUndoTest::undoBringsBackWhatWasReplaced_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("New") << "New";
    QTest::newRow("Open") << "Open";
    QTest::newRow("dropped file") << "drop";
    QTest::newRow("Close answered No") << "Close";
}

void DiscardUndoTest::undoBringsBackWhatWasReplaced()
{
    QFETCH(QString, how);
    // Declared before the editor and so destroyed after it: the files exist as long as the editor
    // does.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.htm"));
    const QString second = dir.filePath(QStringLiteral("second.htm"));
    // A zero byte, a lone CR and 0xff, which cannot occur in UTF-8, sit among the 11 bytes, so a
    // conversion or line end repair on the way out or back would show up as a difference.
    const QByteArray firstBytes = raw("<p>\0one\r\xff\r\n", 11);
    const QByteArray secondBytes("<p>second</p>");
    QVERIFY(fixtures::writeFile(first, firstBytes));
    QVERIFY(fixtures::writeFile(second, secondBytes));

    fixtures::ScriptedEditor editor;
    QVERIFY(editor.showActive());
    editor.open(first);
    QCOMPARE(editor.caption(), caption(first));
    // Changed and never saved, with a selection.
    editor.edit("!");
    const QByteArray edited = firstBytes + "!";
    editor.text().selectRange(3, 4);

    // Stays null for New and Close; a null QByteArray compares equal to an empty one.
    QByteArray replacedBy;
    QString replacedName;
    if (how == QLatin1String("New")) {
        editor.run(QStringLiteral("New"));
        replacedName = DocumentFiles::untitled();
    } else if (how == QLatin1String("Open")) {
        editor.open(second);
        replacedBy = secondBytes;
        replacedName = second;
    } else if (how == QLatin1String("drop")) {
        dropFile(editor.text().viewport(), second);
        // Polled rather than compared once, so the file may also be loaded after the drop event
        // has returned.
        QTRY_COMPARE(editor.caption(), caption(second));
        replacedBy = secondBytes;
        replacedName = second;
    } else {
        // Queued before the command runs, because the question is put while run() is still busy.
        editor.platform.answers.enqueue(MessageAnswer::No);
        editor.run(QStringLiteral("MnuFileClose"));
        replacedName = DocumentFiles::untitled();
    }
    QCOMPARE(editor.text().wholeText(), replacedBy);
    QCOMPARE(editor.caption(), caption(replacedName));
    // Counted after the replacement, since Close has had its own question by now. The comparison
    // at the end then covers just the Undo and Redo steps.
    const qsizetype asked = editor.platform.messages.size();

    // Ctrl+Z: the text, its selection and its caption, exactly.
    editor.text().setFocus();
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.text().wholeText(), edited);
    QCOMPARE(editor.caption(), caption(first));
    QCOMPARE(editor.text().selectionStart(), 3);
    QCOMPARE(editor.text().selectionLength(), 4);
    QVERIFY(!editor.text().isUtf8());

    // Redo (Ctrl+Y) goes forward again; the context menu's Undo goes back once more.
    QTest::keyClick(&editor.text(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(editor.text().wholeText(), replacedBy);
    QCOMPARE(editor.caption(), caption(replacedName));
    QVERIFY(contextItem(editor, editor.platform, "Text1Undo"));
    QCOMPARE(editor.text().wholeText(), edited);
    QCOMPARE(editor.caption(), caption(first));
    QVERIFY(contextItem(editor, editor.platform, "Text1Redo"));
    QCOMPARE(editor.caption(), caption(replacedName));
    // The Redo before this one already went fully forward, so these keys must change nothing.
    // After the next Ctrl+Z the same keys have a step to take and bring the new document back.
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.caption(), caption(replacedName));
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.caption(), caption(first));
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(editor.text().wholeText(), replacedBy);

    // Nothing was asked on the way, and nothing was written.
    QCOMPARE(editor.platform.messages.size(), asked);
    // The file still holds its 11 bytes without the "!", which lives in the buffer alone.
    QCOMPARE(fixtures::readFile(first), firstBytes);
}

void DiscardUndoTest::anEditAfterTheReplacementForgetsTheOldDocument()
{
    fixtures::ScriptedEditor editor;
    QVERIFY(editor.showActive());
    editor.load("old text");
    editor.run(QStringLiteral("New"));
    editor.text().setFocus();
    QTest::keyClicks(&editor.text(), QStringLiteral("a"));
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier);
    // The first Ctrl+Z takes back the typed "a" and stops at the empty new document, not at "old
    // text".
    QCOMPARE(editor.text().wholeText(), QByteArray());
    // The typing undone, the old document is gone: Undo has nothing more.
    QVERIFY(!editor.text().isUndoAvailable());
    QTest::keyClick(&editor.text(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.text().wholeText(), QByteArray());
    QCOMPARE(editor.caption(), caption(DocumentFiles::untitled()));
    QVERIFY(!contextItem(editor, editor.platform, "Text1Undo"));
}

void DiscardUndoTest::onlyTheLastReplacementIsKept()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.htm"));
    QVERIFY(fixtures::writeFile(file, "b"));
    fixtures::ScriptedEditor editor;
    QVERIFY(editor.showActive());
    editor.edit("typed");
    editor.run(QStringLiteral("New"));
    editor.open(file);
    // The texts were "typed", then empty after New, then "b". One step back from "b" is the empty
    // untitled document.
    editor.text().undo();
    QCOMPARE(editor.text().wholeText(), QByteArray());
    QCOMPARE(editor.caption(), caption(DocumentFiles::untitled()));
    // One level: the typed text before New is not reached.
    QVERIFY(!editor.text().isUndoAvailable());
    editor.text().undo();
    QCOMPARE(editor.text().wholeText(), QByteArray());
}

// Undo crosses from the new document to the old one and then continues in the old one's history:
// empty, "base+1", "base", and Redo to "base+1".
void DiscardUndoTest::theOldDocumentKeepsItsOwnUndo()
{
    fixtures::ScriptedEditor editor;
    QVERIFY(editor.showActive());
    editor.load("base");
    editor.edit("+1");
    editor.run(QStringLiteral("New"));
    editor.text().undo();
    QCOMPARE(editor.text().wholeText(), QByteArray("base+1"));
    // Its own history goes on from there; the new document is forgotten once it changes.
    editor.text().undo();
    QCOMPARE(editor.text().wholeText(), QByteArray("base"));
    editor.text().redo();
    QCOMPARE(editor.text().wholeText(), QByteArray("base+1"));
    // Redo ends at "base+1". Before the second Undo it could still have led to the empty document;
    // stepping within the old history gave that up.
    QVERIFY(!editor.text().isRedoAvailable());
    QCOMPARE(editor.caption(), caption(DocumentFiles::untitled()));
}

QTEST_MAIN(DiscardUndoTest)
#include "tst_discardundo.moc"
