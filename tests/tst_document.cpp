// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands of the main window: the caption and the current file name, the file
// dialog settings, New, Open, both Save As variants, Close, Exit, closing by the frame and
// printing, through the scripted platform, real files and real failures; printing also
// for real through Qt's print support.
#include "accessibilityon.h"
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/filedialogsettings.h"
#include "fakeplatform.h"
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

namespace {

// What a row of the state table expects of the buffer and of the caption afterwards: as
// before, emptied (the caption Untitled), the file chosen in the dialog (its bytes, its
// path), or the window closed.
enum class After { Same, Emptied, ChosenFile, Ended };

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

// The file a save is pointed at, or what stops it from being asked for.
enum class SaveTarget {
    Cancelled,     // the file dialog is cancelled
    NewFile,       // a name not yet taken
    Existing,      // a file already there, replaced when asked
    ExistingNo,    // a file already there, "Overwrite existing file?" answered No
    OwnPath,       // the open file's own path
    MissingFolder, // a folder that is not there, so the write fails
    NotSaved,      // "Save file before closing?" answered No: no dialog at all
};

// The target file after a save: written with the document, as it was, or never created.
enum class TargetFile { Written, Unchanged, Absent };

// Where the focus is after a save: in the text box, or where it was (for a toolbar click,
// the clicked button).
enum class FocusAfter { Text, Kept };

// Why a save cannot be written.
enum class WriteFailure { MissingFolder, SizeLimit, SizeLimitInsideNotice, FullDisk };

// What the document holds when it is printed.
enum class Printed { Empty, ShortLine, LongLine, Lines };

const QString prefix = QStringLiteral("HTML Tapestrel 2.0 - ");
const QString untitledCaption = QStringLiteral("HTML Tapestrel 2.0 - Untitled");
const QString openError = QStringLiteral(
    "Error encountered while trying to open file.  File could be too large or not a text file.");
const QString writeWarning = QStringLiteral("Error occurred trying to close file, please retry.");
const QString typeList =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm");

const char everyKind[] = "<H1>CR LF</H1>\r\nLF\nCR\rNUL\0 \xff\xfe\xc3\x28 no line end";
const QByteArray everyKindOfByte(everyKind, sizeof everyKind - 1);
const QByteArray tail = "\r\n\r\n" + fileio::generatorNotice() + "\r\n";

// The queue scripts/printer.sh sets up as the default printer, and where its PDFs go.
const QString pdfQueue = QStringLiteral("Tapestrel_PDF");
const QString pdfFolder = QStringLiteral("/var/spool/cups-pdf/tapestrel");

using fixtures::readFile;
using fixtures::writeFile;

QString describe(const QList<MessageRequest> &messages)
{
    QStringList out;
    for (const MessageRequest &m : messages)
        out << QStringLiteral("[%1|%2|%3|%4]")
                   .arg(m.text, m.title)
                   .arg(m.buttons == MessageButtons::YesNo ? "YesNo" : "Ok")
                   .arg(m.icon == MessageIcon::Exclamation ? "!" : "-");
    return out.join(QLatin1Char(' '));
}

QString question(const QString &text)
{
    return QStringLiteral("[%1|Tapestrel|YesNo|-]").arg(text);
}
QString warning(const QString &text, const QString &title = QStringLiteral("Tapestrel"))
{
    return QStringLiteral("[%1|%2|Ok|!]").arg(text, title);
}

// The main window on the scripted platform, shown and active so the focus can be seen.
struct Editor : fixtures::ScriptedEditor {
    Editor() { QVERIFY(showActive()); }
    // Puts the focus on a widget that no file command gives it to.
    QWidget *focusElsewhere()
    {
        return focusOn(QStringLiteral("Command3D9"), Qt::OtherFocusReason);
    }
};

// A platform that prints on the real default printer and scripts the rest.
class RealPrinterPlatform : public FakePlatform {
public:
    bool printText(const QString &text) override { return real.printText(text); }
    QtPlatform real;
};

int pdfPages(const QString &pdf)
{
    const QString info = fixtures::runProgram(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// How the default font falls on the given printer's page: lines per page, and characters
// of 'x' per line.
struct PageMetrics {
    int linesPerPage = 0;
    int charsPerLine = 0;
};
PageMetrics metricsOf(QPrinter &printer)
{
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QFontMetricsF fm(QFont(), &printer);
    PageMetrics m;
    m.linesPerPage = int(page.height() / fm.height());
    m.charsPerLine = int(page.width() / fm.horizontalAdvance(QLatin1Char('x')));
    return m;
}

QByteArray numberedLines(int count)
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += "line " + QByteArray::number(i) + "\r\n";
    return out;
}

// RLIMIT_FSIZE for as long as it lives, with SIGXFSZ ignored so a write past the limit
// fails instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class DocumentsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stateTable_data();
    void stateTable();
    void fileDialogIsSetAgainAndOffersTheLastPath();
    void realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data();
    void realFileDialogShowsTheTypesAndAllFilesMatchesEveryName();
    void realFileDialogListsWithoutReadingAnyFile();
    void realFileDialogShowsWholeNamesSizesAndTypes_data();
    void realFileDialogShowsWholeNamesSizesAndTypes();
    void realFileDialogIsToldOnceItIsActive();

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
    void inputDuringALoadNeverReachesTheNewDocument();

    void savedFileHoldsExactBytes_data();
    void savedFileHoldsExactBytes();
    void saveVariantsDiffer_data();
    void saveVariantsDiffer();
    void failedWritesKeepOldFileAndDocument_data();
    void failedWritesKeepOldFileAndDocument();
    void failedWriteToReadOnlyFile_data();
    void failedWriteToReadOnlyFile();

    void exitAsksOnce_data();
    void exitAsksOnce();
    void realQuestionIsAnsweredOnlyByYesOrNo_data();
    void realQuestionIsAnsweredOnlyByYesOrNo();
    void frameCloseAsksTheExitQuestion_data();
    void frameCloseAsksTheExitQuestion();

    void printHandsOverTheWholeDecodedText_data();
    void printHandsOverTheWholeDecodedText();
    void printFailureWarns();
    void printLayoutWrapsAndBreaksWithoutCutting();
    void printsOnRealPrinter_data();
    void printsOnRealPrinter();
    void printRefusedByRealQueueWarns();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // An editor that has opened a.htm and then changed its text.
    std::unique_ptr<Editor> editedDocument();
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mounted;
};

void DocumentsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void DocumentsTest::cleanup()
{
    if (!m_mounted.isEmpty())
        ::umount(QFile::encodeName(m_mounted).constData());
    m_mounted.clear();
    m_dir.reset();
}

std::unique_ptr<Editor> DocumentsTest::editedDocument()
{
    auto editor = std::make_unique<Editor>();
    if (!writeFile(path(QStringLiteral("a.htm")), "file A\r\n"))
        return nullptr;
    editor->open(path(QStringLiteral("a.htm")));
    editor->edit("unsaved");
    editor->platform.messages.clear();
    editor->platform.fileDialogs.clear();
    return editor;
}

void DocumentsTest::stateTable_data()
{
    // Every row starts from a.htm opened and changed. Choices: a file name in the
    // temporary folder, "" to cancel the dialog.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<After>("buffer");
    QTest::addColumn<After>("caption");

    const QStringList none;
    const QStringList cancel{QString()};
    QTest::newRow("New, toolbar") << "Command3D22" << none << none << After::Emptied
                                  << After::Emptied;
    QTest::newRow("New, menu") << "New" << none << none << After::Emptied << After::Emptied;
    for (const char *open : {"Command3D23", "Open"}) {
        const QString c = QString::fromLatin1(open);
        QTest::addRow("Open %s, file read", open)
            << c << none << QStringList{"b.htm"} << After::ChosenFile << After::ChosenFile;
        QTest::addRow("Open %s, the name shown", open)
            << c << none << QStringList{"a.htm"} << After::Same << After::Same;
        QTest::addRow("Open %s, cancelled", open)
            << c << none << cancel << After::Same << After::Same;
        QTest::addRow("Open %s, failed", open)
            << c << none << QStringList{"fifo"} << After::Same << After::Same;
    }
    for (const char *save : {"Command3D25", "SaveAs"}) {
        const QString c = QString::fromLatin1(save);
        QTest::addRow("Save As %s, written", save)
            << c << none << QStringList{"new.htm"} << After::Same << After::Same;
        // Only the menu variant asks "Overwrite existing file?".
        QTest::addRow("Save As %s, over b.htm", save)
            << c << (c == QLatin1String("SaveAs") ? QStringList{"Yes"} : none)
            << QStringList{"b.htm"} << After::Same << After::Same;
        QTest::addRow("Save As %s, cancelled", save)
            << c << none << cancel << After::Same << After::Same;
        QTest::addRow("Save As %s, write failed", save)
            << c << none << QStringList{"no/such/folder.htm"} << After::Same << After::Same;
    }
    QTest::newRow("Close, No") << "MnuFileClose" << QStringList{"No"} << none << After::Emptied
                               << After::Emptied;
    QTest::newRow("Close, Yes, written")
        << "MnuFileClose" << QStringList{"Yes"} << QStringList{"new.htm"} << After::Emptied
        << After::Emptied;
    QTest::newRow("Close, Yes, cancelled")
        << "MnuFileClose" << QStringList{"Yes"} << cancel << After::Same << After::Same;
    QTest::newRow("Close, Yes, write failed")
        << "MnuFileClose" << QStringList{"Yes"} << QStringList{"no/such/folder.htm"} << After::Same
        << After::Same;
    QTest::newRow("Exit, No") << "Exit" << QStringList{"No"} << none << After::Same << After::Same;
    QTest::newRow("Exit, Yes") << "Exit" << QStringList{"Yes"} << none << After::Ended
                               << After::Ended;
    QTest::newRow("window loads") << QString() << none << none << After::Emptied << After::Emptied;
}

void DocumentsTest::stateTable()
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
    for (const QString &a : answers)
        e->platform.answers.enqueue(a == QLatin1String("No") ? MessageAnswer::No
                                                             : MessageAnswer::Yes);
    for (const QString &c : choices)
        e->platform.fileChoices.enqueue(c.isEmpty() ? std::optional<QString>()
                                                    : std::optional<QString>(path(c)));
    if (!command.isEmpty())
        e->run(command);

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
    QVERIFY(e->platform.answers.isEmpty());
    QVERIFY(e->platform.fileChoices.isEmpty());
}

void DocumentsTest::fileDialogIsSetAgainAndOffersTheLastPath()
{
    Editor e;
    const QString a = path(QStringLiteral("a.htm"));
    const QString b = path(QStringLiteral("b.htm"));
    QVERIFY(writeFile(a, "A"));
    auto &choices = e.platform.fileChoices;
    choices << a << std::nullopt << b << std::nullopt << std::nullopt << std::nullopt;
    e.platform.answers << MessageAnswer::Yes;
    for (const char *command :
         {"Command3D23", "Open", "Command3D25", "SaveAs", "Command3D25", "MnuFileClose"})
        e.run(QString::fromLatin1(command));

    const QList<FileDialogRequest> &shown = e.platform.fileDialogs;
    QCOMPARE(shown.size(), 6);
    // Cancelling keeps the name from before; confirming a name replaces it.
    const QStringList offered{QString(), a, a, b, b, b};
    const QList<FileDialogKind> kinds{FileDialogKind::Open,   FileDialogKind::Open,
                                      FileDialogKind::SaveAs, FileDialogKind::SaveAs,
                                      FileDialogKind::SaveAs, FileDialogKind::SaveAs};
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].filter, typeList);
        QCOMPARE(shown[i].initialType, 2);
        QCOMPARE(shown[i].kind, kinds[i]);
        QCOMPARE(shown[i].fileName, offered[i]);
    }
    QCOMPARE(
        e.window.findChild<FileDialogSettings *>(QStringLiteral("fileDialogSettings"))->fileName(),
        b);
}

void DocumentsTest::realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data()
{
    QTest::addColumn<FileDialogKind>("kind");
    QTest::newRow("Open") << FileDialogKind::Open;
    QTest::newRow("Save As") << FileDialogKind::SaveAs;
}

void DocumentsTest::realFileDialogShowsTheTypesAndAllFilesMatchesEveryName()
{
    QFETCH(FileDialogKind, kind);
    for (const char *name : {"a.txt", "b.htm", "README"})
        QVERIFY(writeFile(path(QString::fromLatin1(name)), "x"));
    QtPlatform platform;
    FileDialogRequest request;
    request.kind = kind;
    request.filter = typeList;
    request.initialType = 2;
    request.fileName = path(QStringLiteral("a.txt"));

    auto listed = [](QFileDialog *dialog) {
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QStringList names;
        for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    };
    std::optional<QString> chosen;
    QStringList types, txtOnly, all;
    QString offered, current;
    bool saving = false;
    const bool shown = testutil::withModal(
        [&] { chosen = platform.fileDialog(nullptr, request); },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("CMDialog1"));
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(combo);
            for (int i = 0; i < combo->count(); ++i)
                types << combo->itemText(i);
            current = combo->currentText();
            offered = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            QTRY_VERIFY((txtOnly = listed(dialog)).contains(QStringLiteral("a.txt")));
            emit combo->activated(0);
            QTRY_COMPARE((all = listed(dialog)).size(), 3);
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("README"));
            static_cast<QDialog *>(dialog)->accept();
        });
    QVERIFY(shown);
    QCOMPARE(saving, request.kind == FileDialogKind::SaveAs);
    // Each type as the list describes it; "All Files" also lists names without a dot.
    QCOMPARE(types,
             (QStringList{QStringLiteral("All Files (*.*)"), QStringLiteral("Text Files (*.txt)"),
                          QStringLiteral("HTML Files (*.htm)")}));
    QCOMPARE(current, QStringLiteral("Text Files (*.txt)"));
    QCOMPARE(offered, QStringLiteral("a.txt"));
    QCOMPARE(txtOnly, QStringList{QStringLiteral("a.txt")});
    QCOMPARE(all, (QStringList{QStringLiteral("README"), QStringLiteral("a.txt"),
                               QStringLiteral("b.htm")}));
    QCOMPARE(chosen, std::optional<QString>(path(QStringLiteral("README"))));
}

void DocumentsTest::realFileDialogShowsWholeNamesSizesAndTypes_data()
{
    realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data();
}

// At the dialog's first size the detail list shows each name, size and type whole: every
// column is as wide as its widest entry, and the columns fit the list.
void DocumentsTest::realFileDialogShowsWholeNamesSizesAndTypes()
{
    QFETCH(FileDialogKind, kind);
    const QString longName =
        QStringLiteral("a rather long name for the page about the garden in June.html");
    for (const QString &name : {longName, QStringLiteral("notes about the roses.txt")})
        QVERIFY(writeFile(path(name), QByteArray(3000, 'x')));
    QtPlatform platform;
    FileDialogRequest request;
    request.kind = kind;
    request.filter = typeList;
    request.fileName = path(longName);

    // The width a column's entries ask for, as the view measures them.
    struct Measure : QTreeView {
        using QTreeView::sizeHintForColumn;
    };
    QList<int> widths, wanted;
    int room = 0;
    const bool shown = testutil::withModal(
        [&] { platform.fileDialog(nullptr, request); },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            if (dialog->viewMode() != QFileDialog::Detail)
                QSKIP("the desktop's saved file dialog settings show a plain list");
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(list);
            auto *model = qobject_cast<QFileSystemModel *>(list->model());
            QTRY_VERIFY(model->index(path(longName)).isValid());
            // Sizes and types come in after the names.
            auto measure = [&] {
                widths.clear();
                wanted.clear();
                for (int column = 0; column < 3; ++column) {
                    widths << list->header()->sectionSize(column);
                    wanted << (list->*&Measure::sizeHintForColumn)(column);
                }
                room = list->viewport()->width();
                return widths[0] >= wanted[0] && widths[1] >= wanted[1] && widths[2] >= wanted[2] &&
                       widths[0] + widths[1] + widths[2] <= room &&
                       !model->type(model->index(path(longName))).isEmpty();
            };
            QTRY_VERIFY_WITH_TIMEOUT(measure(), 5000);
            static_cast<QDialog *>(dialog)->reject();
        });
    QVERIFY(shown);
    for (int column = 0; column < 3; ++column)
        QVERIFY2(widths[column] >= wanted[column], qPrintable(QStringLiteral("column %1: %2 of %3")
                                                                  .arg(column)
                                                                  .arg(widths[column])
                                                                  .arg(wanted[column])));
    QVERIFY2(widths[0] + widths[1] + widths[2] <= room, qPrintable(QString::number(room)));
}

// The dialog must never read a file to show it: a file whose reading blocks would freeze
// the window for good, with the unsaved text. Icons and types come from names alone.
// Reading /proc/kmsg waits for the next kernel message, and only root may open it.
void DocumentsTest::realFileDialogListsWithoutReadingAnyFile()
{
    const QString folder = QStringLiteral("/proc");
    const QString shown = QStringLiteral("kmsg");
    if (::geteuid() != 0 || !QFileInfo::exists(folder + QLatin1Char('/') + shown))
        QSKIP("only root can open /proc/kmsg");

    // A hang check, not a measurement: a dialog that blocks never comes back at all.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fprintf(stderr, "the file dialog in %s did not answer\n", qPrintable(folder));
            std::_Exit(EXIT_FAILURE);
        }
    });

    QtPlatform platform;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = typeList;
    request.initialType = 2;
    request.fileName = folder + QStringLiteral("/version");
    QString type;
    std::optional<QString> chosen;
    const bool modalSeen = testutil::withModal(
        [&] { chosen = platform.fileDialog(nullptr, request); },
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(combo);
            emit combo->activated(0);
            auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
            QVERIFY(view);
            auto *model = qobject_cast<QFileSystemModel *>(view->model());
            QVERIFY(model);
            const QString listed = folder + QLatin1Char('/') + shown;
            QModelIndex index;
            QTRY_VERIFY((index = model->index(listed)).isValid());
            // The type column is filled in once the file has been looked at.
            QTRY_VERIFY(!(type = model->type(index)).isEmpty());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    QVERIFY(modalSeen);
    QCOMPARE(chosen, std::optional<QString>());
    // Known by its name alone: a file without an extension.
    QCOMPARE(type, QStringLiteral("File"));
}

void DocumentsTest::newEmptiesAndShowsUntitled_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("toolbar") << "Command3D22";
    QTest::newRow("menu") << "New";
}

void DocumentsTest::newEmptiesAndShowsUntitled()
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

void DocumentsTest::openTakesEveryByteUnchanged_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("toolbar, every kind of byte") << "Command3D23" << everyKindOfByte;
    QTest::newRow("menu, every kind of byte") << "Open" << everyKindOfByte;
    QTest::newRow("menu, empty file") << "Open" << QByteArray();
    QTest::newRow("menu, a saved file keeps its notice") << "Open"
                                                         << "<P>" + tail;
}

void DocumentsTest::openTakesEveryByteUnchanged()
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

void DocumentsTest::captionShowsThePathExactly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("[*] inside") << "page[*].htm";
    QTest::newRow("[*] twice running") << "[*][*].htm";
    QTest::newRow("[*] three times running") << "a[*][*][*]";
    QTest::newRow("brackets and a star apart") << "[x]*.htm";
}

// What the window manager is given as the title is the prefix and the path as opened; the
// toolkit's "[*]" mark for a modified window takes nothing out of it.
void DocumentsTest::captionShowsThePathExactly()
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

void DocumentsTest::openOfTheNamedFileDoesNothing()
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

void DocumentsTest::nameThatIsNoUtf8OpensAndSavesByItsBytes_data()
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
void DocumentsTest::nameThatIsNoUtf8OpensAndSavesByItsBytes()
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
void DocumentsTest::realFileDialogSavesUnderTheOfferedNameThatIsNoUtf8()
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

void DocumentsTest::openFailures_data()
{
    QTest::addColumn<OpenFailure>("failure");
    QTest::addColumn<bool>("warns");
    QTest::newRow("dialog cancelled") << OpenFailure::Cancelled << false;
    QTest::newRow("missing file") << OpenFailure::Missing << false;
    QTest::newRow("directory") << OpenFailure::Directory << false;
    QTest::newRow("FIFO, returns at once") << OpenFailure::Fifo << true;
    QTest::newRow("endless device") << OpenFailure::EndlessDevice << true;
    QTest::newRow("read that fails") << OpenFailure::FailingRead << true;
    QTest::newRow("larger than the text box takes") << OpenFailure::TooLarge << true;
}

void DocumentsTest::openFailures()
{
    QFETCH(OpenFailure, failure);
    QFETCH(bool, warns);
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
    e->run(QStringLiteral("Open"));

    QCOMPARE(describe(e->platform.messages), warns ? warning(openError, "Open Error") : QString());
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

void DocumentsTest::openOfUnreadableFileChangesNothing()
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

// Keys typed and text dropped while a large file loads were meant for the document on show;
// they must not land in the one replacing it. The system holds such keys back until the
// load ends, as an X server's events are held, and offers the drop at once.
void DocumentsTest::inputDuringALoadNeverReachesTheNewDocument()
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

void DocumentsTest::openWhenMemoryRunsOutWarns()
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

void DocumentsTest::savedFileHoldsExactBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("command");
    QTest::newRow("empty document, toolbar") << QByteArray() << "Command3D25";
    QTest::newRow("empty document, menu") << QByteArray() << "SaveAs";
    QTest::newRow("every kind of byte, menu") << everyKindOfByte << "SaveAs";
    QTest::newRow("every kind of byte, close") << everyKindOfByte << "MnuFileClose";
}

void DocumentsTest::savedFileHoldsExactBytes()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, command);
    Editor e;
    QVERIFY(fixtures::setBytes(e.text(), text));
    // No extension is added to the name chosen.
    const QString file = path(QStringLiteral("page"));
    e.platform.fileChoices.enqueue(file);
    e.run(command);
    QCOMPARE(readFile(file), text + "\r\n\r\n" + fileio::generatorNotice() + "\r\n");
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page")});

    // Read back and saved again: the old notice stays, then two empty lines, a new one.
    e.open(file);
    const QString again = path(QStringLiteral("again.htm"));
    e.platform.fileChoices.enqueue(again);
    e.run(QStringLiteral("Command3D25"));
    const QByteArray notice = fileio::generatorNotice();
    QCOMPARE(readFile(again), text + "\r\n\r\n" + notice + "\r\n\r\n\r\n" + notice + "\r\n");
}

void DocumentsTest::saveVariantsDiffer_data()
{
    // Every row starts from a.htm opened and changed, with the focus on a picture button
    // the commands never focus (a toolbar click puts it on its own button).
    QTest::addColumn<QString>("command");
    QTest::addColumn<SaveTarget>("target");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<TargetFile>("file");
    QTest::addColumn<FocusAfter>("focus");
    QTest::addColumn<bool>("closed");

    const QString overwrite = question(QStringLiteral("Overwrite existing file?"));
    const QString save = question(QStringLiteral("Save file before closing?"));
    // The write goes to a folder that is not there, and the warning says so.
    const QString failed = warning(writeWarning + QStringLiteral("\n\nThe folder does not exist."));
    const QStringList none;

    QTest::newRow("toolbar, cancelled") << "Command3D25" << SaveTarget::Cancelled << none
                                        << TargetFile::Unchanged << FocusAfter::Text << false;
    QTest::newRow("toolbar, new file") << "Command3D25" << SaveTarget::NewFile << none
                                       << TargetFile::Written << FocusAfter::Text << false;
    QTest::newRow("toolbar, existing file replaced unasked")
        << "Command3D25" << SaveTarget::Existing << none << TargetFile::Written << FocusAfter::Text
        << false;
    QTest::newRow("toolbar, write fails, warned")
        << "Command3D25" << SaveTarget::MissingFolder << QStringList{failed} << TargetFile::Absent
        << FocusAfter::Text << false;

    QTest::newRow("menu, cancelled") << "SaveAs" << SaveTarget::Cancelled << none
                                     << TargetFile::Unchanged << FocusAfter::Text << false;
    QTest::newRow("menu, new file") << "SaveAs" << SaveTarget::NewFile << none
                                    << TargetFile::Written << FocusAfter::Kept << false;
    QTest::newRow("menu, existing file, Yes")
        << "SaveAs" << SaveTarget::Existing << QStringList{overwrite} << TargetFile::Written
        << FocusAfter::Kept << false;
    QTest::newRow("menu, existing file, No")
        << "SaveAs" << SaveTarget::ExistingNo << QStringList{overwrite} << TargetFile::Unchanged
        << FocusAfter::Kept << false;
    QTest::newRow("menu, the open file's own path asks")
        << "SaveAs" << SaveTarget::OwnPath << QStringList{overwrite} << TargetFile::Written
        << FocusAfter::Kept << false;
    QTest::newRow("menu, write fails")
        << "SaveAs" << SaveTarget::MissingFolder << QStringList{failed} << TargetFile::Absent
        << FocusAfter::Kept << false;

    QTest::newRow("close, No") << "MnuFileClose" << SaveTarget::NotSaved << QStringList{save}
                               << TargetFile::Unchanged << FocusAfter::Text << true;
    QTest::newRow("close, Yes, cancelled")
        << "MnuFileClose" << SaveTarget::Cancelled << QStringList{save} << TargetFile::Unchanged
        << FocusAfter::Text << false;
    QTest::newRow("close, Yes, new file")
        << "MnuFileClose" << SaveTarget::NewFile << QStringList{save} << TargetFile::Written
        << FocusAfter::Text << true;
    QTest::newRow("close, Yes, existing file replaced unasked")
        << "MnuFileClose" << SaveTarget::Existing << QStringList{save} << TargetFile::Written
        << FocusAfter::Text << true;
    QTest::newRow("close, Yes, write fails")
        << "MnuFileClose" << SaveTarget::MissingFolder << QStringList{save, failed}
        << TargetFile::Absent << FocusAfter::Kept << false;
}

void DocumentsTest::saveVariantsDiffer()
{
    QFETCH(QString, command);
    QFETCH(SaveTarget, target);
    QFETCH(QStringList, messages);
    QFETCH(TargetFile, file);
    QFETCH(FocusAfter, focus);
    QFETCH(bool, closed);

    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();

    QString chosen = path(QStringLiteral("b.htm"));
    switch (target) {
    case SaveTarget::Existing:
    case SaveTarget::ExistingNo:
        QVERIFY(writeFile(chosen, "old B"));
        break;
    case SaveTarget::OwnPath:
        chosen = path(QStringLiteral("a.htm"));
        break;
    case SaveTarget::MissingFolder:
        chosen = path(QStringLiteral("missing/b.htm"));
        break;
    case SaveTarget::Cancelled:
    case SaveTarget::NewFile:
    case SaveTarget::NotSaved:
        break;
    }
    const QByteArray old = readFile(chosen);

    if (command == QLatin1String("MnuFileClose"))
        e->platform.answers.enqueue(target == SaveTarget::NotSaved ? MessageAnswer::No
                                                                   : MessageAnswer::Yes);
    if (target == SaveTarget::ExistingNo)
        e->platform.answers.enqueue(MessageAnswer::No);
    if (target != SaveTarget::NotSaved)
        e->platform.fileChoices.enqueue(target == SaveTarget::Cancelled
                                            ? std::optional<QString>()
                                            : std::optional<QString>(chosen));
    QWidget *elsewhere = e->focusElsewhere();
    e->run(command);

    // After the Open of a.htm the dialog offers that path.
    if (!e->platform.fileDialogs.isEmpty())
        QCOMPARE(e->platform.fileDialogs.last().fileName, path(QStringLiteral("a.htm")));
    QStringList shown;
    for (const MessageRequest &m : e->platform.messages)
        shown << describe({m});
    QCOMPARE(shown, messages);
    switch (file) {
    case TargetFile::Written:
        QCOMPARE(readFile(chosen), before + tail);
        break;
    case TargetFile::Unchanged:
        QCOMPARE(readFile(chosen), old);
        break;
    case TargetFile::Absent:
        QCOMPARE(readFile(chosen), old);
        QVERIFY(!QFileInfo::exists(chosen));
        break;
    }

    QWidget *expectedFocus = &e->text();
    if (focus == FocusAfter::Kept)
        expectedFocus =
            command.startsWith(QLatin1String("Command3D")) ? e->button("Command3D25") : elsewhere;
    QCOMPARE(e->focus(), expectedFocus);
    QCOMPARE(e->text().wholeText(), closed ? QByteArray() : before);
    QCOMPARE(e->caption(), closed ? untitledCaption : captionBefore);
}

void DocumentsTest::failedWritesKeepOldFileAndDocument_data()
{
    QTest::addColumn<WriteFailure>("failure");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    // The limit inside the notice makes the last write the short one, which nothing
    // after it would report.
    const struct {
        const char *name;
        WriteFailure failure;
        const char *reason;
    } failures[] = {
        {"missing folder", WriteFailure::MissingFolder, "The folder does not exist."},
        {"file-size limit", WriteFailure::SizeLimit,
         "The file would be larger than the system allows."},
        {"file-size limit inside the notice", WriteFailure::SizeLimitInsideNotice,
         "The file would be larger than the system allows."},
        {"full disk", WriteFailure::FullDisk, "There is not enough free space on the disk."},
    };
    for (const auto &[name, failure, reason] : failures)
        for (const char *command : {"Command3D25", "SaveAs", "MnuFileClose"})
            QTest::addRow("%s, %s", name, command)
                << failure << QString::fromLatin1(command) << QString::fromLatin1(reason);
}

void DocumentsTest::failedWritesKeepOldFileAndDocument()
{
    QFETCH(WriteFailure, failure);
    QFETCH(QString, command);
    QFETCH(QString, reason);

    QString folder = m_dir->path();
    if (failure == WriteFailure::MissingFolder) {
        folder += QStringLiteral("/missing");
    } else if (failure == WriteFailure::FullDisk) {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system for the full disk needs root");
        folder = path(QStringLiteral("small"));
        QVERIFY(QDir().mkpath(folder));
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("this machine does not let a small tmpfs be mounted for the full disk");
        m_mounted = folder;
    }
    const QString target = folder + QStringLiteral("/page.htm");
    const QByteArray old = "the old file, which must survive\r\n";
    if (failure != WriteFailure::MissingFolder)
        QVERIFY(writeFile(target, old));

    Editor e;
    // Larger than the limit and than the small file system.
    const QByteArray text = QByteArray(1 << 20, 'x');
    QVERIFY(fixtures::setBytes(e.text(), text));
    const QString captionBefore = e.caption();
    if (command == QLatin1String("MnuFileClose"))
        e.platform.answers.enqueue(MessageAnswer::Yes);
    e.platform.answers.enqueue(MessageAnswer::Yes); // "Overwrite existing file?"
    e.platform.fileChoices.enqueue(target);
    QWidget *elsewhere = e.focusElsewhere();
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (failure == WriteFailure::SizeLimit)
            limit = std::make_unique<FileSizeLimit>(64 * 1024);
        else if (failure == WriteFailure::SizeLimitInsideNotice)
            limit = std::make_unique<FileSizeLimit>(rlim_t(text.size()) + 3);
        e.run(command);
    }

    QVERIFY(!e.platform.messages.isEmpty());
    QCOMPARE(describe({e.platform.messages.last()}),
             warning(writeWarning + QStringLiteral("\n\n") + reason));
    if (failure == WriteFailure::MissingFolder)
        QVERIFY(!QFileInfo::exists(folder));
    else
        QCOMPARE(readFile(target), old);
    // Nothing is left behind beside the file.
    if (QFileInfo::exists(folder))
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("page.htm")});
    QCOMPARE(e.text().wholeText(), text);
    QCOMPARE(e.caption(), captionBefore);
    QCOMPARE(e.focus(), command == QLatin1String("Command3D25") ? &e.text() : elsewhere);
}

void DocumentsTest::failedWriteToReadOnlyFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QStringList>("questions");
    const QString overwrite = question(QStringLiteral("Overwrite existing file?"));
    const QString save = question(QStringLiteral("Save file before closing?"));
    const struct {
        const char *name;
        const char *command;
        QStringList questions;
    } commands[] = {
        {"toolbar", "Command3D25", {}},
        {"menu, overwrite answered Yes", "SaveAs", {overwrite}},
        {"close", "MnuFileClose", {save}},
    };
    for (const bool writable : {false, true})
        for (const auto &[name, command, questions] : commands)
            QTest::addRow("%s folder, %s", writable ? "writable" : "read-only", name)
                << QString::fromLatin1(command) << writable << questions;
}

// A file of mode 0444 is not written over, whether or not its folder would take a new file
// in its place; in a read-only folder no new file appears either.
void DocumentsTest::failedWriteToReadOnlyFile()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QFETCH(QString, command);
    QFETCH(bool, folderWritable);
    QFETCH(QStringList, questions);
    const QString folder = path(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString existing = folder + QStringLiteral("/page.htm");
    const QString fresh = folder + QStringLiteral("/new.htm");
    QVERIFY(writeFile(existing, "old"));
    QCOMPARE(::chmod(QFile::encodeName(existing).constData(), 0444), 0);
    if (!folderWritable)
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });
    const QString refused =
        warning(writeWarning + QStringLiteral("\n\nYou are not permitted to write this file."));

    QStringList targets{existing};
    if (!folderWritable)
        targets << fresh;
    for (const QString &target : targets) {
        Editor e;
        e.edit("text");
        QWidget *elsewhere = e.focusElsewhere();
        e.platform.answers << MessageAnswer::Yes << MessageAnswer::Yes;
        e.platform.fileChoices.enqueue(target);
        e.run(command);
        QStringList shown;
        for (const MessageRequest &m : e.platform.messages)
            shown << describe({m});
        // A new file is not asked about.
        QCOMPARE(shown, (target == fresh && command == QLatin1String("SaveAs")
                             ? QStringList{refused}
                             : questions + QStringList{refused}));
        QCOMPARE(e.text().wholeText(), QByteArray("text"));
        QCOMPARE(e.caption(), untitledCaption);
        QCOMPARE(e.focus(), command == QLatin1String("Command3D25") ? &e.text() : elsewhere);
    }
    QCOMPARE(readFile(existing), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(fresh));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("page.htm")});
}

void DocumentsTest::exitAsksOnce_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes ends without asking about saving") << true;
    QTest::newRow("No goes on unchanged") << false;
}

void DocumentsTest::exitAsksOnce()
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

void DocumentsTest::realQuestionIsAnsweredOnlyByYesOrNo_data()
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
void DocumentsTest::realQuestionIsAnsweredOnlyByYesOrNo()
{
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(bool, escape);
    QFETCH(QString, answer);
    QFETCH(bool, emptied);
    QFETCH(bool, running);

    QtPlatform real;
    fixtures::Editor e(real);
    QVERIFY(e.showActive());
    e.load("<P>unsaved work\r\n");
    e.edit("more");
    const QByteArray before = e.text().wholeText();

    bool stayedOpen = false;
    QByteArray whileOpen;
    QString text;
    const bool shown = testutil::withModal([&] { e.run(command); },
                                           [&](QWidget *modal) {
                                               auto *box = qobject_cast<QMessageBox *>(modal);
                                               QVERIFY(box);
                                               text = box->text();
                                               if (escape)
                                                   QTest::keyClick(box, Qt::Key_Escape);
                                               else
                                                   box->close();
                                               QTest::qWait(50);
                                               stayedOpen = box->isVisible();
                                               whileOpen = e.text().wholeText();
                                               QAbstractButton *pressed = nullptr;
                                               for (QAbstractButton *b : box->buttons())
                                                   if (b->text().remove(QLatin1Char('&')) == answer)
                                                       pressed = b;
                                               QVERIFY(pressed);
                                               pressed->click();
                                           });
    QVERIFY(shown);
    QCOMPARE(text, question);
    QVERIFY(stayedOpen);
    QCOMPARE(whileOpen, before);
    QCOMPARE(e.text().wholeText(), emptied ? QByteArray() : before);
    QCOMPARE(e.window.isVisible(), running);
}

void DocumentsTest::frameCloseAsksTheExitQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes closes") << true;
    QTest::newRow("No keeps the window and the text") << false;
}

void DocumentsTest::frameCloseAsksTheExitQuestion()
{
    QFETCH(bool, yes);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    e->platform.answers.enqueue(yes ? MessageAnswer::Yes : MessageAnswer::No);
    // What the frame's close button sends.
    QCOMPARE(e->window.close(), yes);
    QCOMPARE(describe(e->platform.messages), question("Are you sure you want to exit?"));
    QCOMPARE(e->window.isVisible(), !yes);
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), prefix + path(QStringLiteral("a.htm")));
}

void DocumentsTest::printHandsOverTheWholeDecodedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("printed");
    QTest::newRow("empty document still prints") << QByteArray() << QString();
    QTest::newRow("UTF-8 with every line end") << QByteArray("<H1>K\xc3\xb6ln</H1>\r\nLF\nCR\r")
                                               << QStringLiteral("<H1>Köln</H1>\r\nLF\nCR\r");
    QTest::newRow("single-byte document")
        << QByteArray("caf\xe9\r\n") << QStringLiteral("café\r\n");
}

void DocumentsTest::printHandsOverTheWholeDecodedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, printed);
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    QVERIFY(fixtures::setBytes(e->text(), bytes));
    const QString captionBefore = e->caption();
    e->run(QStringLiteral("Command3D24"));
    QCOMPARE(e->platform.printed, QStringList{printed});
    QVERIFY(e->platform.messages.isEmpty());
    QCOMPARE(e->text().wholeText(), bytes);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

void DocumentsTest::printFailureWarns()
{
    std::unique_ptr<Editor> e = editedDocument();
    QVERIFY(e);
    const QByteArray before = e->text().wholeText();
    const QString captionBefore = e->caption();
    e->platform.printerAvailable = false;
    e->run(QStringLiteral("Command3D24"));
    QCOMPARE(describe(e->platform.messages),
             warning(QStringLiteral("The document could not be printed.")));
    QCOMPARE(e->text().wholeText(), before);
    QCOMPARE(e->caption(), captionBefore);
    QCOMPARE(e->focus(), &e->text());
}

void DocumentsTest::printLayoutWrapsAndBreaksWithoutCutting()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = path(QStringLiteral("out.pdf"));
    printer.setOutputFileName(pdf);
    const PageMetrics metrics = metricsOf(printer);
    QVERIFY(metrics.linesPerPage > 10 && metrics.charsPerLine > 10);

    // A line of words several lines wide, then enough short lines for a third page
    // (each page's share set in the middle of a page, away from rounding at its end).
    QStringList words;
    for (int i = 1; i <= 300; ++i)
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString longLine = words.join(QLatin1Char(' '));
    QStringList lines;
    const int shortLines = metrics.linesPerPage * 2;
    for (int i = 1; i <= shortLines; ++i)
        lines << QStringLiteral("line%1").arg(i);
    QVERIFY(QtPlatform::printOn(printer, QStringLiteral("begin\r\n") + longLine +
                                             QStringLiteral("\r\n") + lines.join("\r\n") +
                                             QStringLiteral("\r\n")));

    int code = -1;
    const QString boxes = fixtures::runProgram(QStringLiteral("pdftotext"),
                                               {QStringLiteral("-bbox"), pdf, "-"}, &code);
    QCOMPARE(code, 0);
    const QRegularExpression pageRe(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression wordRe(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QStringList found;
    QSet<QString> longLineRows;
    int pages = 0;
    for (const QString &chunk : boxes.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch page = pageRe.match(chunk);
        if (!page.hasMatch())
            continue;
        ++pages;
        const double width = page.captured(1).toDouble();
        const double height = page.captured(2).toDouble();
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            // Inside the page: nothing is cut off at the right or the bottom.
            QVERIFY2(w.captured(3).toDouble() <= width && w.captured(4).toDouble() <= height,
                     qPrintable(w.captured(5)));
            found << w.captured(5);
            if (w.captured(5).startsWith(QLatin1Char('w')))
                longLineRows.insert(QString::number(pages) + w.captured(2));
        }
    }
    QCOMPARE(found, QStringList{QStringLiteral("begin")} + words + lines);
    // The long line is wrapped over several printed lines.
    const int wrapped = int(longLineRows.size());
    QVERIFY2(wrapped >= 3, qPrintable(QString::number(wrapped)));
    QCOMPARE(pages, 3);
    QCOMPARE(pdfPages(pdf), 3);
}

void DocumentsTest::printsOnRealPrinter_data()
{
    QTest::addColumn<Printed>("content");
    QTest::addColumn<double>("pagesWorth"); // of lines; 0 for one short line
    QTest::addColumn<int>("pages");
    QTest::newRow("empty document") << Printed::Empty << 0.0 << 1;
    QTest::newRow("one line") << Printed::ShortLine << 0.0 << 1;
    QTest::newRow("a line one and a half pages long") << Printed::LongLine << 1.5 << 2;
    QTest::newRow("two and a half pages of lines") << Printed::Lines << 2.5 << 3;
}

void DocumentsTest::printsOnRealPrinter()
{
    QFETCH(Printed, content);
    QFETCH(double, pagesWorth);
    QFETCH(int, pages);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.printerName() != pdfQueue)
        QSKIP("the default printer is not the PDF printer of scripts/printer.sh (as root, "
              "scripts/test.sh starts it); nothing is sent to a real printer");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("lpstat")).isEmpty())
        QSKIP("pdfinfo or lpstat is not installed");

    QPrinter printer(info, QPrinter::HighResolution);
    const PageMetrics metrics = metricsOf(printer);
    QByteArray bytes;
    switch (content) {
    case Printed::Empty:
        break;
    case Printed::ShortLine:
        bytes = "<H1>Printed</H1>\r\n";
        break;
    case Printed::LongLine:
        bytes = QByteArray(int(metrics.charsPerLine * metrics.linesPerPage * pagesWorth), 'x');
        break;
    case Printed::Lines:
        bytes = numberedLines(int(metrics.linesPerPage * pagesWorth));
        break;
    }

    auto completedJobs = [] {
        const QString out =
            fixtures::runProgram(QStringLiteral("lpstat"), {"-W", "completed", "-o", pdfQueue});
        QSet<QString> ids;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            ids.insert(line.section(QLatin1Char(' '), 0, 0));
        return ids;
    };
    const QSet<QString> before = completedJobs();

    RealPrinterPlatform platform;
    MainWindow window(platform);
    window.show();
    QVERIFY(fixtures::setBytes(*window.text1(), bytes));
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("Command3D24")),
                      Qt::LeftButton);
    QCOMPARE(describe(platform.messages), QString());

    // The job must complete; the time limit is only there so a lost job fails the test.
    QSet<QString> added;
    QTRY_VERIFY_WITH_TIMEOUT((added = completedJobs() - before).size() == 1, 120000);
    const QString id = added.values().first().section(QLatin1Char('-'), -1);
    QString pdf;
    QTRY_VERIFY_WITH_TIMEOUT(!(pdf =
                                   [&] {
                                       const QStringList files = QDir(pdfFolder).entryList(
                                           {QStringLiteral("*job_%1.pdf").arg(id)}, QDir::Files);
                                       return files.isEmpty()
                                                  ? QString()
                                                  : QDir(pdfFolder).filePath(files.first());
                                   }())
                                  .isEmpty(),
                             30000);
    QCOMPARE(pdfPages(pdf), pages);
    QFile::remove(pdf);
}

void DocumentsTest::printRefusedByRealQueueWarns()
{
    if (QPrinterInfo::defaultPrinter().printerName() != pdfQueue)
        QSKIP("the default printer is not the PDF printer of scripts/printer.sh (as root, "
              "scripts/test.sh starts it)");
    int code = -1;
    fixtures::runProgram(QStringLiteral("cupsreject"), {pdfQueue}, &code);
    if (code != 0)
        QSKIP("this user may not make the PDF printer refuse jobs");
    RealPrinterPlatform platform;
    MainWindow window(platform);
    window.show();
    QVERIFY(fixtures::setBytes(*window.text1(), "refused"));
    QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("Command3D24")),
                      Qt::LeftButton);
    fixtures::runProgram(QStringLiteral("cupsaccept"), {pdfQueue});
    QCOMPARE(describe(platform.messages),
             warning(QStringLiteral("The document could not be printed.")));
    QCOMPARE(window.text1()->wholeText(), QByteArray("refused"));
}

namespace {

// What a reader was told of the controls of the program's file dialog (CMDialog1): each
// change and focus, and whether the dialog was the active window then.
struct Told {
    QAccessible::Event type;
    QString control;
    bool dialogActive;
};
QList<Told> toldOfDialog;

void recordDialogEvents(QAccessibleEvent *event)
{
    const auto *control = qobject_cast<QWidget *>(event->object());
    if (control && qobject_cast<QFileDialog *>(control->window()) &&
        control->window()->objectName() == u"CMDialog1")
        toldOfDialog.append({event->type(), control->objectName(),
                             QApplication::activeWindow() == control->window()});
}

} // namespace

// While the dialog sets itself up its controls change names, values and states dozens of
// times, and a reader works through each before it says the dialog has opened. None of it
// is told before the dialog is active; its focus is, and so are changes once it is active.
void DocumentsTest::realFileDialogIsToldOnceItIsActive()
{
    QVERIFY(testutil::setAccessibilityActive(true));
    const auto inactive = qScopeGuard([] {
        QAccessible::installUpdateHandler(nullptr);
        testutil::setAccessibilityActive(false);
    });
    QAccessible::installUpdateHandler(recordDialogEvents);
    toldOfDialog.clear();
    QtPlatform platform;
    FileDialogRequest request;
    request.kind = FileDialogKind::SaveAs;
    request.filter = typeList;
    request.initialType = 2;
    request.fileName = path(QStringLiteral("a.txt"));
    const bool shown =
        testutil::withModal([&] { platform.fileDialog(nullptr, request); },
                            [&](QWidget *modal) {
                                modal->activateWindow();
                                QTRY_COMPARE(QApplication::activeWindow(), modal);
                                QTest::qWait(200);
                                modal->findChild<QWidget *>(QStringLiteral("backButton"))
                                    ->setAccessibleName(QStringLiteral("Back again"));
                            });
    QVERIFY(shown);
    // The handler the dialog found is the one left behind.
    QVERIFY(QAccessible::installUpdateHandler(nullptr) == &recordDialogEvents);

    QStringList early;
    bool focusTold = false, changeTold = false;
    for (const Told &told : std::as_const(toldOfDialog)) {
        const bool change =
            told.type == QAccessible::NameChanged || told.type == QAccessible::ValueChanged ||
            told.type == QAccessible::DescriptionChanged || told.type == QAccessible::StateChanged;
        if (change && !told.dialogActive)
            early << QStringLiteral("%1 of %2").arg(int(told.type)).arg(told.control);
        focusTold |= told.type == QAccessible::Focus;
        changeTold |= told.type == QAccessible::NameChanged && told.control == u"backButton" &&
                      told.dialogActive;
    }
    QVERIFY2(early.isEmpty(), qPrintable(early.join(QLatin1Char('\n'))));
    QVERIFY(focusTold);
    QVERIFY(changeTold);
}

QTEST_MAIN(DocumentsTest)
#include "tst_document.moc"
