// SPDX-License-Identifier: GPL-3.0-or-later
// New and Open: the document emptied or read byte for byte, the caption and the current
// file name (names that are no UTF-8 included), opening the named file again, and every
// failed open leaving the document as it was with the open error.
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
#include <QLoggingCategory>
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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

// Every allocation of the program goes through these, so a test can make the large ones fail
// as a machine out of memory would. The sanitizers bring allocators of their own.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TAPESTREL_FAILING_ALLOCATIONS 1
namespace {
// Allocations of this many bytes or more fail while it is not 0.
std::atomic<std::size_t> failingFrom{0};
} // namespace

void *operator new(std::size_t size)
{
    const std::size_t from = failingFrom.load(std::memory_order_relaxed);
    if (from != 0 && size >= from)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#endif

using namespace filecommands;

namespace {

// What the Open dialog is answered with when the open must fail.
enum class OpenFailure {
    Cancelled,
    Missing,
    Directory,
    Fifo,
    EndlessDevice,
    FailingRead,
    TooLarge
};

// The messages of one logging category, its info messages on, while work runs.
QStringList logOf(const char *category, const std::function<void()> &work)
{
    static QStringList *caught = nullptr;
    static const char *wanted = nullptr;
    QStringList lines;
    caught = &lines;
    wanted = category;
    QLoggingCategory::setFilterRules(QStringLiteral("%1.info=true").arg(QLatin1String(category)));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &m) {
            if (context.category && qstrcmp(context.category, wanted) == 0)
                caught->append(m);
        });
    work();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    caught = nullptr;
    return lines;
}

} // namespace

class DocumentOpenTest : public QObject, private Folder {
    Q_OBJECT
private slots:
    void init() { makeFolder(); }
    void cleanup() { removeFolder(); }

    void newEmptiesAndShowsUntitled_data();
    void newEmptiesAndShowsUntitled();
    void openTakesEveryByteUnchanged_data();
    void openTakesEveryByteUnchanged();
    void openOfTheNamedFileDoesNothing();
    void captionShowsThePathExactly_data();
    void captionShowsThePathExactly();
    void nameThatIsNoUtf8OpensAndSavesByItsBytes_data();
    void nameThatIsNoUtf8OpensAndSavesByItsBytes();
    void realFileDialogSavesUnderTheOfferedNameThatIsNoUtf8();
    void openFailures_data();
    void openFailures();
    void openOfUnreadableFileChangesNothing();
    void openWhenMemoryRunsOutWarns();
    void newWithoutMemoryKeepsTheDocumentAndItsCaption();
    void inputDuringALoadNeverReachesTheNewDocument();
};

void DocumentOpenTest::newEmptiesAndShowsUntitled_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("toolbar") << "Command3D22";
    QTest::newRow("menu") << "New";
}

void DocumentOpenTest::newEmptiesAndShowsUntitled()
{
    QFETCH(QString, command);
    Editor e;
    // Already empty and untitled: still set again, and the focus goes to the text.
    e.focusElsewhere();
    e.run(command);
    QCOMPARE(e.caption(), untitledCaption);
    QCOMPARE(e.focus(), &e.text());

    e.edit("never saved");
    e.focusElsewhere();
    e.run(command);
    QCOMPARE(e.text().wholeText(), QByteArray());
    QCOMPARE(e.caption(), untitledCaption);
    QCOMPARE(e.focus(), &e.text());
    QVERIFY(e.platform.messages.isEmpty());
}

void DocumentOpenTest::openTakesEveryByteUnchanged_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("toolbar, every kind of byte") << "Command3D23" << everyKindOfByte;
    QTest::newRow("menu, every kind of byte") << "Open" << everyKindOfByte;
    QTest::newRow("menu, empty file") << "Open" << QByteArray();
    QTest::newRow("menu, a saved file keeps its notice") << "Open"
                                                         << "<P>" + tail;
}

void DocumentOpenTest::openTakesEveryByteUnchanged()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    const QString file = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(file, content));
    Editor e;
    e.edit("old text");
    e.focusElsewhere();
    e.platform.fileChoices.enqueue(file);
    e.run(command);
    QCOMPARE(e.text().wholeText(), content);
    QCOMPARE(e.caption(), prefix + file);
    QCOMPARE(e.focus(), &e.text());
    QVERIFY(e.platform.messages.isEmpty());
}

void DocumentOpenTest::openOfTheNamedFileDoesNothing()
{
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QString a = path(QStringLiteral("a.htm"));
    const QByteArray edited = e->text().wholeText();
    QCOMPARE(edited, QByteArray("file A\r\nunsaved"));

    // The name the caption shows: nothing is read, nothing said, the focus stays.
    QWidget *elsewhere = e->focusElsewhere();
    e->open(a);
    QCOMPARE(e->text().wholeText(), edited);
    QCOMPARE(e->caption(), prefix + a);
    QCOMPARE(e->focus(), elsewhere);

    // Another spelling of the same file is another name, and is read.
    const QString other = m_dir->path() + QStringLiteral("/./a.htm");
    e->open(other);
    QCOMPARE(e->text().wholeText(), QByteArray("file A\r\n"));
    QCOMPARE(e->caption(), prefix + other);
    QCOMPARE(e->focus(), &e->text());

    // After New the caption names no file, so the same path reads it again.
    e->open(a);
    e->edit("changed again");
    e->run(QStringLiteral("New"));
    e->open(a);
    QCOMPARE(e->text().wholeText(), QByteArray("file A\r\n"));
    QCOMPARE(e->caption(), prefix + a);

    // A file saved under a new name leaves the caption alone; that name is then read.
    const QString saved = path(QStringLiteral("saved.htm"));
    e->platform.fileChoices.enqueue(saved);
    e->run(QStringLiteral("Command3D25"));
    QCOMPARE(e->caption(), prefix + a);
    e->open(saved);
    QCOMPARE(e->text().wholeText(), "file A\r\n" + tail);
    QCOMPARE(e->caption(), prefix + saved);
    QVERIFY(e->platform.messages.isEmpty());
}

void DocumentOpenTest::captionShowsThePathExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("[*] inside") << "page[*].htm";
    QTest::newRow("[*] twice running") << "[*][*].htm";
    QTest::newRow("[*] three times running") << "a[*][*][*]";
    QTest::newRow("brackets and a star apart") << "[x]*.htm";
}

// What the window manager is given as the title is the prefix and the path as opened; the
// toolkit's "[*]" mark for a modified window takes nothing out of it.
void DocumentOpenTest::captionShowsThePathExactly()
{
    QFETCH(QString, name);
    const QString file = path(name);
    QVERIFY(writeFile(file, "<P>x"));
    Editor e;
    e.open(file);
    QCOMPARE(e.text().wholeText(), QByteArray("<P>x"));
    QVERIFY(e.window.windowHandle());
    QCOMPARE(e.window.windowHandle()->title(), prefix + file);
    // And it is still the same file: opening it again reads nothing over the edits.
    e.edit("edited");
    e.open(file);
    QCOMPARE(e.text().wholeText(), QByteArray("<P>xedited"));
    QCOMPARE(e.window.windowHandle()->title(), prefix + file);
}

void DocumentOpenTest::nameThatIsNoUtf8OpensAndSavesByItsBytes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("toolbar") << "Command3D25" << QStringList();
    QTest::newRow("menu") << "SaveAs"
                          << QStringList{question(QStringLiteral("Overwrite existing file?"))};
    QTest::newRow("close") << "MnuFileClose"
                           << QStringList{question(QStringLiteral("Save file before closing?"))};
}

// A name written under a Latin-1 locale ("caf\xe9.htm"), opened as the command line and a
// drop open it: the file's bytes are read, the caption shows the byte as U+FFFD, and a save
// to the name the dialog offers writes that very file and no other.
void DocumentOpenTest::nameThatIsNoUtf8OpensAndSavesByItsBytes()
{
    QFETCH(QString, command);
    QFETCH(QStringList, questions);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QByteArray bytes = folder + "/caf\xe9.htm";
    const QByteArray content = "<P>caf\xe9\r\n";
    // Shown alike, and still another file.
    const QByteArray other = folder + "/caf\xe8.htm";
    // QTemporaryDir would leave them: Qt lists no name that is no UTF-8.
    const auto remove = qScopeGuard([&] {
        ::unlink(bytes.constData());
        ::unlink(other.constData());
    });
    QVERIFY(fixtures::writeFileNamed(bytes, content));
    QVERIFY(fixtures::writeFileNamed(other, "the other one"));
    const QString shown = m_dir->path() + QStringLiteral("/caf\uFFFD.htm");

    Editor e;
    e.window.files()->openPath(fileio::decodeName(bytes));
    QCOMPARE(e.text().wholeText(), content);
    QCOMPARE(e.caption(), prefix + shown);
    QVERIFY(e.window.windowHandle());
    QCOMPARE(e.window.windowHandle()->title(), prefix + shown);
    QCOMPARE(e.focus(), &e.text());

    e.edit("edited ");
    const QByteArray edited = e.text().wholeText();
    if (command == QLatin1String("MnuFileClose"))
        e.platform.answers.enqueue(MessageAnswer::Yes);
    e.platform.answers.enqueue(MessageAnswer::Yes);
    e.platform.fileChoices.enqueue(e.window.files()->fileDialog()->fileName());
    e.run(command);
    QStringList messages;
    for (const MessageRequest &m : e.platform.messages)
        messages << describe({m});
    QCOMPARE(messages, questions);
    QCOMPARE(fixtures::readFileNamed(bytes), edited + tail);
    QCOMPARE(fixtures::folderEntries(folder), (QList<QByteArray>{"caf\xe8.htm", "caf\xe9.htm"}));

    e.window.files()->openPath(fileio::decodeName(other));
    QCOMPARE(e.text().wholeText(), QByteArray("the other one"));
    QCOMPARE(e.caption(), prefix + shown);
}

// Through Qt's own file dialog: it is offered the opened name, and Save As writes to
// exactly that name once "Overwrite existing file?" is answered Yes in Qt's message box.
void DocumentOpenTest::realFileDialogSavesUnderTheOfferedNameThatIsNoUtf8()
{
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QByteArray bytes = folder + "/caf\xe9.htm";
    const auto remove = qScopeGuard([&] { ::unlink(bytes.constData()); });
    QVERIFY(fixtures::writeFileNamed(bytes, "old"));
    QtPlatform real;
    fixtures::Editor e(real);
    QVERIFY(e.showActive());
    e.window.files()->openPath(fileio::decodeName(bytes));
    QCOMPARE(e.text().wholeText(), QByteArray("old"));
    e.edit(" new");
    const QByteArray edited = e.text().wholeText();

    QString asked;
    QTimer answerYes;
    answerYes.setInterval(10);
    connect(&answerYes, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        answerYes.stop();
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    answerYes.start();
    QString offered;
    const bool shown = testutil::withModal(
        [&] { e.run(QStringLiteral("SaveAs")); },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            static_cast<QDialog *>(dialog)->accept();
        });
    QVERIFY(shown);
    QCOMPARE(fileio::encodeName(offered), QByteArray("caf\xe9.htm"));
    QCOMPARE(asked, QStringLiteral("Overwrite existing file?"));
    QCOMPARE(fixtures::readFileNamed(bytes), edited + tail);
    QCOMPARE(fixtures::folderEntries(folder), QList<QByteArray>{"caf\xe9.htm"});
}

void DocumentOpenTest::openFailures_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<bool>("warns");
    // Why, as the editor tells a developer who asks (the tapestrel.files category).
    QTest::addColumn<QString>("cause");
    QTest::newRow("dialog cancelled") << OpenFailure::Cancelled << false << QString();
    QTest::newRow("missing file") << OpenFailure::Missing << false
                                  << "cannot open: No such file or directory";
    QTest::newRow("directory") << OpenFailure::Directory << false << "cannot open: Is a directory";
    QTest::newRow("FIFO, returns at once") << OpenFailure::Fifo << true << "not a regular file";
    QTest::newRow("endless device") << OpenFailure::EndlessDevice << true << "not a regular file";
    QTest::newRow("read that fails")
        << OpenFailure::FailingRead << true << "read failed: Input/output error";
    QTest::newRow("larger than the text box takes") << OpenFailure::TooLarge << true << "too large";
}

void DocumentOpenTest::openFailures()
{
    QFETCH(OpenFailure, failure);
    QFETCH(bool, warns);
    QFETCH(QString, cause);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();

    std::optional<QString> choice;
    switch (failure) {
    case OpenFailure::Cancelled:
        break;
    case OpenFailure::Missing:
        choice = path(QStringLiteral("missing"));
        break;
    case OpenFailure::Directory:
        choice = m_dir->path();
        break;
    case OpenFailure::Fifo:
        choice = path(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(*choice).constData(), 0600), 0);
        break;
    case OpenFailure::EndlessDevice:
        choice = QStringLiteral("/dev/zero");
        break;
    case OpenFailure::FailingRead:
        choice = QStringLiteral("/proc/self/mem");
        break;
    case OpenFailure::TooLarge: {
        choice = path(QStringLiteral("large"));
        // Sparse: refused by its size before anything is read.
        QFile f(*choice);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(DocumentBuffer::maximumLength() + 1));
        break;
    }
    }
    e->focusElsewhere();
    e->platform.fileChoices.enqueue(choice);
    const QStringList logged = logOf("tapestrel.files", [&] { e->run(QStringLiteral("Open")); });

    QCOMPARE(describe(e->platform.messages), warns ? warning(openError, "Open Error") : QString());
    QCOMPARE(logged,
             cause.isNull()
                 ? QStringList()
                 : QStringList{QStringLiteral("open of %1 failed: %2").arg(*choice, cause)});
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

void DocumentOpenTest::openOfUnreadableFileChangesNothing()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QString locked = path(QStringLiteral("locked.htm"));
    QVERIFY(writeFile(locked, "secret"));
    QCOMPARE(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();

    e->focusElsewhere();
    e->open(locked);
    QVERIFY(e->platform.messages.isEmpty());
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

// A New for which no memory can be had (the text box's new document claims a few KiB at
// once) leaves the document on show, and its name in the caption, and says so.
void DocumentOpenTest::newWithoutMemoryKeepsTheDocumentAndItsCaption()
{
#ifndef TAPESTREL_FAILING_ALLOCATIONS
    QSKIP("a sanitizer's allocator takes the place of the one that fails here");
#else
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();
    QVERIFY(captionBefore != DocumentFiles::captionFor(DocumentFiles::untitled()));
    e->focusElsewhere();
    {
        failingFrom = 4096;
        auto restore = qScopeGuard([] { failingFrom = 0; });
        e->run(QStringLiteral("New"));
    }
    QCOMPARE(describe(e->platform.messages),
             warning(QStringLiteral("There is not enough memory for a new document. The document "
                                    "is unchanged.")));
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());

    // With memory again, New does what it always does.
    e->platform.messages.clear();
    e->run(QStringLiteral("New"));
    QCOMPARE(e->text().wholeText(), QByteArray());
    QCOMPARE(e->caption(), DocumentFiles::captionFor(DocumentFiles::untitled()));
    QVERIFY(e->platform.messages.isEmpty());
#endif
}

void DocumentOpenTest::openWhenMemoryRunsOutWarns()
{
    SKIP_UNDER_ADDRESS_SPACE_SANITIZER();
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();
    const qint64 size = qint64(128) << 20;
    const QString big = path(QStringLiteral("big.htm"));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (qint64 i = 0; i < size; i += block.size())
            QVERIFY(f.write(block) == block.size());
    }
    e->focusElsewhere();
    e->platform.fileChoices.enqueue(big);
    {
        // Less room left than the file needs: the read runs out of memory, cleanly.
        QFile statm(QStringLiteral("/proc/self/statm"));
        QVERIFY(statm.open(QIODevice::ReadOnly));
        const qint64 used = statm.readAll().split(' ').value(0).toLongLong() * ::getpagesize();
        rlimit old{};
        ::getrlimit(RLIMIT_AS, &old);
        rlimit limit = old;
        limit.rlim_cur = rlim_t(used + size / 2);
        QCOMPARE(::setrlimit(RLIMIT_AS, &limit), 0);
        e->run(QStringLiteral("Open"));
        ::setrlimit(RLIMIT_AS, &old);
    }
    QCOMPARE(describe(e->platform.messages), warning(openError, "Open Error"));
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

// Keys typed and text dropped while a large file loads were meant for the document on show;
// they must not land in the one replacing it. The system holds such keys back until the
// load ends, as an X server's events are held, and offers the drop at once.
void DocumentOpenTest::inputDuringALoadNeverReachesTheNewDocument()
{
    QByteArray large;
    while (large.size() < (64 << 20))
        large += everyKindOfByte;
    const QString file = path(QStringLiteral("large.htm"));
    QVERIFY(writeFile(file, large));

    Editor e;
    e.edit("old");
    QWindow *window = e.window.windowHandle();
    QVERIFY(window);
    bool during = false;
    bool busyCursor = false;
    bool dropTaken = true;
    QMimeData dragged;
    dragged.setText(QStringLiteral("dragged"));
    // Runs inside the load, once its wait has begun.
    QTimer::singleShot(0, &e.window, [&] {
        during = e.caption() == untitledCaption;
        busyCursor = QGuiApplication::overrideCursor() &&
                     QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(window, type, Qt::Key_Z, Qt::NoModifier,
                                                   QStringLiteral("z"));
        // Ctrl+N would start a new document.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(window, type, Qt::Key_N, Qt::ControlModifier);
        const QPoint at = e.text().mapTo(&e.window, QPoint(20, 20));
        QWindowSystemInterface::handleDrag(window, &dragged, at, Qt::CopyAction | Qt::MoveAction,
                                           Qt::LeftButton, Qt::NoModifier);
        dropTaken = QWindowSystemInterface::handleDrop(window, &dragged, at,
                                                       Qt::CopyAction | Qt::MoveAction,
                                                       Qt::LeftButton, Qt::NoModifier)
                        .isAccepted();
    });
    e.open(file);
    QVERIFY2(during, "the input came after the load");
    QVERIFY(busyCursor);
    QVERIFY(!dropTaken);
    QCoreApplication::processEvents();
    QCOMPARE(e.caption(), prefix + file);
    QVERIFY(e.text().length() == large.size());
    QVERIFY(e.text().textView() == large);
    QVERIFY(!QGuiApplication::overrideCursor());

    // After the load, typing goes in as ever.
    QTest::keyClick(&e.text(), Qt::Key_Y);
    QVERIFY(e.text().textView().first(2) == QByteArrayView("y<"));
}

TAPESTREL_TEST_MAIN(DocumentOpenTest)
#include "tst_document_open.moc"
