// SPDX-License-Identifier: GPL-3.0-or-later
// The file dialog of the file commands (CMDialog1): its settings set again for each
// command, the last path offered, and through Qt's real dialog the type list, whole names,
// sizes and types, no file read to list it, and what a reader is told while it opens.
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

class DocumentFileDialogTest : public QObject, private Folder {
    Q_OBJECT
private slots:
    void init() { makeFolder(); }
    void cleanup() { removeFolder(); }

    void fileDialogIsSetAgainAndOffersTheLastPath();
    void realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data();
    void realFileDialogShowsTheTypesAndAllFilesMatchesEveryName();
    void realFileDialogListsWithoutReadingAnyFile();
    void realFileDialogShowsWholeNamesSizesAndTypes_data();
    void realFileDialogShowsWholeNamesSizesAndTypes();
    void realFileDialogIsToldOnceItIsActive();
};

void DocumentFileDialogTest::fileDialogIsSetAgainAndOffersTheLastPath()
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

void DocumentFileDialogTest::realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data()
{
    QTest::addColumn<FileDialogKind>("kind");
    QTest::newRow("Open") << FileDialogKind::Open;
    QTest::newRow("Save As") << FileDialogKind::SaveAs;
}

void DocumentFileDialogTest::realFileDialogShowsTheTypesAndAllFilesMatchesEveryName()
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

// The dialog must never read a file to show it: a file whose reading blocks would freeze
// the window for good, with the unsaved text. Icons and types come from names alone.
// Reading /proc/kmsg waits for the next kernel message, and only root may open it.
void DocumentFileDialogTest::realFileDialogListsWithoutReadingAnyFile()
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

void DocumentFileDialogTest::realFileDialogShowsWholeNamesSizesAndTypes_data()
{
    realFileDialogShowsTheTypesAndAllFilesMatchesEveryName_data();
}

// At the dialog's first size the detail list shows each name, size and type whole: every
// column is as wide as its widest entry, and the columns fit the list.
void DocumentFileDialogTest::realFileDialogShowsWholeNamesSizesAndTypes()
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
void DocumentFileDialogTest::realFileDialogIsToldOnceItIsActive()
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

QTEST_MAIN(DocumentFileDialogTest)
#include "tst_document_filedialog.moc"
