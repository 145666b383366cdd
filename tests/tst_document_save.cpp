// SPDX-License-Identifier: GPL-3.0-or-later
// Save As: the exact bytes written with the notice, how the menu's and the button's
// variants differ, and every failed write keeping the old file and the document, through
// real files and real failures (a missing folder, a size limit, a full disk, no permission).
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

namespace {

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

class DocumentSaveTest : public QObject, private Folder {
    Q_OBJECT
private slots:
    void init() { makeFolder(); }
    void cleanup();

    void savedFileHoldsExactBytes_data();
    void savedFileHoldsExactBytes();
    void saveVariantsDiffer_data();
    void saveVariantsDiffer();
    void failedWritesKeepOldFileAndDocument_data();
    void failedWritesKeepOldFileAndDocument();
    void failedWriteToReadOnlyFile_data();
    void failedWriteToReadOnlyFile();

private:
    QString m_mounted;
};

void DocumentSaveTest::cleanup()
{
    if (!m_mounted.isEmpty())
        ::umount(QFile::encodeName(m_mounted).constData());
    m_mounted.clear();
    removeFolder();
}

void DocumentSaveTest::savedFileHoldsExactBytes_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("command");
    QTest::newRow("empty document, toolbar") << QByteArray() << "Command3D25";
    QTest::newRow("empty document, menu") << QByteArray() << "SaveAs";
    QTest::newRow("every kind of byte, menu") << everyKindOfByte << "SaveAs";
    QTest::newRow("every kind of byte, close") << everyKindOfByte << "MnuFileClose";
}

void DocumentSaveTest::savedFileHoldsExactBytes()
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

void DocumentSaveTest::saveVariantsDiffer_data()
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

void DocumentSaveTest::saveVariantsDiffer()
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

void DocumentSaveTest::failedWritesKeepOldFileAndDocument_data()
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

void DocumentSaveTest::failedWritesKeepOldFileAndDocument()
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

void DocumentSaveTest::failedWriteToReadOnlyFile_data()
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
void DocumentSaveTest::failedWriteToReadOnlyFile()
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

TAPESTREL_TEST_MAIN(DocumentSaveTest)
#include "tst_document_save.moc"
