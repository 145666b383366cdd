// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of the main window together: what each of New, Open, both Save As
// variants, Close and Exit leaves in the buffer and the caption from an edited document
// and asks on the way, and the exit question, asked by Exit and by the frame's close button,
// answered only by Yes or No in a real message box.
#include "accessibilityon.h"
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/filedialogsettings.h"
#include "fakeplatform.h"
#include "filecommands.h"
#include "fileio/fileio.h"
#include "fileio/filenames.h"
#include "fixtures.h"
#include "main/mainwindow.h"
#include "platform/qtplatform.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace filecommands;

// Runs file commands on an editor and compares what they leave behind. Three of the four tests use
// the fake platform, whose answers and file choices are queued before the command starts; the real
// message box test uses QtPlatform and presses the buttons itself. The functions ending in _data
// supply the rows. QObject has to stay the first base class, as moc requires.
class DocumentTest : public QObject, private Folder {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, so rows share no files. stateTable
    // relies on this: mkfifo fails when the name already exists.
    void init() { makeFolder(); }
    void cleanup() { removeFolder(); }

    void stateTable_data();
    void stateTable();
    void exitAsksOnce_data();
    void exitAsksOnce();
    void realQuestionIsAnsweredOnlyByYesOrNo_data();
    void realQuestionIsAnsweredOnlyByYesOrNo();
    void frameCloseAsksTheExitQuestion_data();
    void frameCloseAsksTheExitQuestion();
};

// Fills one row per command and outcome. Buffer and caption have separate columns because they are
// checked separately. Answers and choices must list exactly what the command uses up, since
// stateTable requires both queues to be empty afterwards.
void DocumentTest::stateTable_data()
{
    // Every row starts from a.htm opened and changed. Choices: a file name in the
    // temporary folder, "" to cancel the dialog.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<After>("buffer");
    QTest::addColumn<After>("caption");

    const QStringList none;
    // A list with one empty string, which is not the same as none: here a dialog is shown and
    // dismissed, while none means that no choice is prepared at all.
    const QStringList cancel{QString()};
    QTest::newRow("New, toolbar") << "Command3D22" << none << none << After::Emptied
                                  << After::Emptied;
    QTest::newRow("New, menu") << "New" << none << none << After::Emptied << After::Emptied;
    // Both action names get the same four rows, so the two ways to reach Open are held to the same
    // results. The name is put into the row title to keep the titles distinct.
    for (const char *open : {"Command3D23", "Open"}) {
        const QString c = QString::fromLatin1(open);
        QTest::addRow("Open %s, file read", open)
            << c << none << QStringList{"b.htm"} << After::ChosenFile << After::ChosenFile;
        // Choosing the file already shown does not read it again: the changed text must survive,
        // not the bytes on disk.
        QTest::addRow("Open %s, the name shown", open)
            << c << none << QStringList{"a.htm"} << After::Same << After::Same;
        QTest::addRow("Open %s, cancelled", open)
            << c << none << cancel << After::Same << After::Same;
        // The choice is the named pipe made in stateTable. It exists but is no regular file, and
        // an ordinary blocking open for reading would wait for a writer, so Open has to fail
        // without hanging and leave text and caption alone.
        QTest::addRow("Open %s, failed", open)
            << c << none << QStringList{"fifo"} << After::Same << After::Same;
    }
    for (const char *save : {"Command3D25", "SaveAs"}) {
        const QString c = QString::fromLatin1(save);
        // Same holds for the caption too: after writing new.htm it still names a.htm.
        QTest::addRow("Save As %s, written", save)
            << c << none << QStringList{"new.htm"} << After::Same << After::Same;
        // Only the menu variant asks "Overwrite existing file?".
        QTest::addRow("Save As %s, over b.htm", save)
            << c << (c == QLatin1String("SaveAs") ? QStringList{"Yes"} : none)
            << QStringList{"b.htm"} << After::Same << After::Same;
        QTest::addRow("Save As %s, cancelled", save)
            << c << none << cancel << After::Same << After::Same;
        // The folders "no/such" do not exist in the temporary folder, so the file cannot be
        // created there.
        QTest::addRow("Save As %s, write failed", save)
            << c << none << QStringList{"no/such/folder.htm"} << After::Same << After::Same;
    }
    QTest::newRow("Close, No") << "MnuFileClose" << QStringList{"No"} << none << After::Emptied
                               << After::Emptied;
    QTest::newRow("Close, Yes, written")
        << "MnuFileClose" << QStringList{"Yes"} << QStringList{"new.htm"} << After::Emptied
        << After::Emptied;
    // Yes alone does not empty the buffer. When the dialog is cancelled, or the write fails as in
    // the next row, closing stops and the changed text stays.
    QTest::newRow("Close, Yes, cancelled")
        << "MnuFileClose" << QStringList{"Yes"} << cancel << After::Same << After::Same;
    QTest::newRow("Close, Yes, write failed")
        << "MnuFileClose" << QStringList{"Yes"} << QStringList{"no/such/folder.htm"} << After::Same
        << After::Same;
    QTest::newRow("Exit, No") << "Exit" << QStringList{"No"} << none << After::Same << After::Same;
    // Both columns say Ended, but the buffer column decides: stateTable returns on it before it
    // looks at the caption.
    QTest::newRow("Exit, Yes") << "Exit" << QStringList{"Yes"} << none << After::Ended
                               << After::Ended;
    // An empty command runs nothing. The row checks a newly made editor, the one case that does
    // not start from the edited a.htm.
    QTest::newRow("window loads") << QString() << none << none << After::Emptied << After::Emptied;
}

// Prepares the files, queues the row's answers and choices, runs the command and then compares
// with the state noted beforehand. For "Open, file read" the text must equal the bytes of b.htm,
// "file B\r\n", and the caption must be the prefix followed by its full path.
void DocumentTest::stateTable()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, choices);
    QFETCH(After, buffer);
    QFETCH(After, caption);

    QVERIFY(writeFile(path(QStringLiteral("b.htm")), "file B\r\n"));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    std::unique_ptr<Editor> e = command.isEmpty() ? std::make_unique<Editor>() : editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();
    // Every word other than "No" is queued as Yes, so a misspelt answer in the table would act as
    // Yes.
    for (const QString &a : answers)
        e->platform.answers.enqueue(a == QLatin1String("No") ? MessageAnswer::No
                                                             : MessageAnswer::Yes);
    // An empty name becomes an empty optional, which stands for a cancelled dialog; other names
    // are placed in the temporary folder.
    for (const QString &c : choices)
        e->platform.fileChoices.enqueue(c.isEmpty() ? std::optional<QString>()
                                                    : std::optional<QString>(path(c)));
    if (!command.isEmpty())
        e->run(command);

    // An ended row is judged by the hidden window alone. What Exit asks, and that the text is left
    // as it was, is checked in exitAsksOnce.
    if (buffer == After::Ended) {
        QVERIFY(!e->window.isVisible());
        return;
    }
    QVERIFY(e->window.isVisible());
    switch (buffer) {
    case After::Same:
        QCOMPARE(e->text().wholeText(), before);
        break;
    case After::Emptied:
        QCOMPARE(e->text().wholeText(), QByteArray());
        break;
    case After::ChosenFile:
        QCOMPARE(e->text().wholeText(), readFile(path(choices.first())));
        break;
    // Not reached, as Ended has returned above; the case keeps the switch complete.
    case After::Ended:
        break;
    }
    switch (caption) {
    case After::Same:
        QCOMPARE(e->caption(), captionBefore);
        break;
    case After::Emptied:
        QCOMPARE(e->caption(), untitledCaption);
        break;
    case After::ChosenFile:
        QCOMPARE(e->caption(), prefix + path(choices.first()));
        break;
    case After::Ended:
        break;
    }
    // Anything left over means the command asked fewer questions or opened fewer dialogs than the
    // row lists.
    QVERIFY(e->platform.answers.isEmpty());
    QVERIFY(e->platform.fileChoices.isEmpty());
}

void DocumentTest::exitAsksOnce_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes ends without asking about saving") << true;
    QTest::newRow("No goes on unchanged") << false;
}

// The document has unsaved changes, yet the list of messages must hold the exit question and
// nothing about saving. The text is compared after Yes as well: the window is hidden then, but the
// editor object still exists.
void DocumentTest::exitAsksOnce()
{
    QFETCH(bool, yes);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    e->platform.answers.enqueue(yes ? MessageAnswer::Yes : MessageAnswer::No);
    e->run(QStringLiteral("Exit"));
    QCOMPARE(describe(e->platform.messages), question("Are you sure you want to exit?"));
    QCOMPARE(e->window.isVisible(), !yes);
    QCOMPARE(e->text().wholeText(), before);
}

// The rows cross both commands with both ways of dismissing the box. Emptied and running describe
// the end state: Close answered No empties the text and keeps the window, while Exit leaves the
// text alone and hides the window on Yes.
void DocumentTest::realQuestionIsAnsweredOnlyByYesOrNo_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("escape"); // Escape, or else the title bar's close button
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<bool>("running");

    const QString close = QStringLiteral("Save file before closing?");
    const QString exit = QStringLiteral("Are you sure you want to exit?");
    QTest::newRow("Close: Escape, then No")
        << "MnuFileClose" << close << true << "No" << true << true;
    QTest::newRow("Close: close button, then No")
        << "MnuFileClose" << close << false << "No" << true << true;
    QTest::newRow("Exit: Escape, then Yes") << "Exit" << exit << true << "Yes" << false << false;
    QTest::newRow("Exit: close button, then No")
        << "Exit" << exit << false << "No" << false << true;
}

// Through Qt's own message box: Escape and the close button leave the question open with
// the document untouched, and only the Yes or No pressed afterwards decides.
void DocumentTest::realQuestionIsAnsweredOnlyByYesOrNo()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(bool, escape);
    QFETCH(QString, answer);
    QFETCH(bool, emptied);
    QFETCH(bool, running);

    // Declared before the editor that is built on it, so it is destroyed after it.
    QtPlatform real;
    fixtures::Editor e(real);
    QVERIFY(e.showActive());
    e.load("<P>unsaved work\r\n");
    e.edit("more");
    const QByteArray before = e.text().wholeText();

    // Filled in by the callback and checked after withModal has returned, because a failing
    // QVERIFY inside a lambda leaves just the lambda. If the callback stops early, stayedOpen is
    // still false and the check below fails the test.
    bool stayedOpen = false;
    QByteArray whileOpen;
    QString text;
    // The first callback starts the command, which waits in the message box; the second receives
    // that box and works on it while the command is still waiting.
    const bool shown = testutil::withModal([&] { e.run(command); },
                                           [&](QWidget *modal) {
                                               auto *box = qobject_cast<QMessageBox *>(modal);
                                               QVERIFY(box);
                                               text = box->text();
                                               if (escape)
                                                   QTest::keyClick(box, Qt::Key_Escape);
                                               else
                                                   box->close();
                                               // Lets pending events run, so that a box about to
                                               // close would be hidden by the time its visibility
                                               // is read.
                                               QTest::qWait(50);
                                               stayedOpen = box->isVisible();
                                               whileOpen = e.text().wholeText();
                                               QAbstractButton *pressed = nullptr;
                                               // Labels may carry a mnemonic mark, so "&Yes" is
                                               // compared as "Yes". text() returns a copy, and
                                               // removing the mark does not alter the button.
                                               for (QAbstractButton *b : box->buttons())
                                                   if (b->text().remove(QLatin1Char('&')) == answer)
                                                       pressed = b;
                                               QVERIFY(pressed);
                                               // This ends the question. It has to come after the
                                               // state was recorded, since the command then goes on
                                               // and may empty the text.
                                               pressed->click();
                                           });
    QVERIFY(shown);
    QCOMPARE(text, question);
    QVERIFY(stayedOpen);
    QCOMPARE(whileOpen, before);
    // For "Close: Escape, then No" the text must now be empty; for both Exit rows it must equal
    // what it was before the command.
    QCOMPARE(e.text().wholeText(), emptied ? QByteArray() : before);
    QCOMPARE(e.window.isVisible(), running);
}

void DocumentTest::frameCloseAsksTheExitQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes closes") << true;
    QTest::newRow("No keeps the window and the text") << false;
}

// Closes the window itself instead of running the Exit command and expects the same single
// question, with text and caption unchanged for either answer.
void DocumentTest::frameCloseAsksTheExitQuestion()
{
    QFETCH(bool, yes);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    // The answer must be waiting before close() is called, because the question is asked while the
    // close event is being handled.
    e->platform.answers.enqueue(yes ? MessageAnswer::Yes : MessageAnswer::No);
    // What the frame's close button sends.
    QCOMPARE(e->window.close(), yes);
    QCOMPARE(describe(e->platform.messages), question("Are you sure you want to exit?"));
    QCOMPARE(e->window.isVisible(), !yes);
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), prefix + path(QStringLiteral("a.htm")));
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DocumentTest)
#include "tst_document.moc"
