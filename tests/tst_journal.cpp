// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of unsaved changes: every edit, undo and redo goes to a file in the recovery
// folder from which the text is rebuilt byte for byte; a record cut short or damaged ends
// the rebuild; a file changed since is never taken as the base; the journal goes when the
// text is back to its file, and stays with a replaced document while Undo can bring it back.
#include "asnobody.h"
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/documentjournal.h"
#include "document/recoveryoffer.h"
#include "fileio/fileio.h"
#include "fileio/journal.h"
#include "fileio/recoveryfolder.h"
#include "fixtures.h"
#include "testutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using fileio::journal::Outcome;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

const char mixed[] = "<P>CR LF\r\nLF\nlone CR\rNUL\0 \xff\xfe\xc3\x28 end";
const QByteArray mixedBytes(mixed, sizeof mixed - 1);
const char valid[] = "<P>CR LF\r\nLF\nlone CR\rNUL\0 caf\xc3\xa9 \xe2\x82\xac end";
const QByteArray validUtf8(valid, sizeof valid - 1);

// What the document starts as.
enum class Start { NewDocument, OpenedUtf8, OpenedSingleByte, UntitledWithText };

// What is done to a whole journal file before it is rebuilt.
enum class Harm { CutInLastRecord, CutAfterHeader, FlippedByteInEarlierRecord, FileChanged };

// Where Save As writes the text of an opened file.
enum class SavedTo { ItsOwnFile, AnotherFile };

// Why no recovery folder takes the journal.
enum class NoRoom { FullDisk, ReadOnlyHome };

// What an earlier run left in the state folder when the editor starts.
enum class Left {
    JournalOfFile,      // a whole journal of an opened file
    JournalOfNew,       // a journal of a new document, its last record cut short
    KeptText,           // a text kept on SIGTERM
    DamagedJournal,     // a record in the middle damaged
    JournalOfOldFile,   // the file changed on the disk since
    LiveEditorsJournal, // the journal of an editor that still runs
    SavedAtItsEnd,      // its editor ended after a save's rename, before taking it away
    SaveCutShort,       // its editor ended in a save, before the rename
};

// A process id that no process has: one that has ended.
qint64 endedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    p.waitForFinished();
    return p.processId();
}

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A journal in the state folder's recovery folder as a run of pid would have left it.
QString leaveJournal(const QString &file, const QByteArray &fileBytes, qint64 pid,
                     const QList<QByteArray> &records)
{
    fileio::journal::Header h;
    fileio::journal::setOwner(h);
    h.pid = pid;
    if (!file.isEmpty()) {
        h.path = QFile::encodeName(file);
        h.size = fileBytes.size();
        h.sha256 = digest(fileBytes);
        h.baseIsFile = true;
    }
    int fd = -1;
    const QString path = fileio::createRecoveryFile(file, QStringLiteral("journal"), fd);
    ::close(fd);
    QByteArray bytes = QByteArray(fileio::journal::magic) + fileio::journal::headerRecord(h);
    for (const QByteArray &r : records)
        bytes += r;
    fixtures::writeFile(path, bytes);
    return path;
}

QStringList journals()
{
    QStringList out;
    for (const fileio::RecoveryFile &f : fileio::recoveryFiles())
        if (f.path.contains(QLatin1String(".journal.")))
            out << f.path;
    return out;
}

} // namespace

class JournalTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rebuildsExactlyWhatWasEdited_data();
    void rebuildsExactlyWhatWasEdited();
    void harmedJournalIsNeverTakenWhole_data();
    void harmedJournalIsNeverTakenWhole();
    void growsNoLargerThanTheText();
    void goesWhenTheTextIsTheFileAgain();
    void saveOverItsFileBeginsTheJournalAfresh_data();
    void saveOverItsFileBeginsTheJournalAfresh();
    void replacedDocumentKeepsItsJournalWhileUndoCanReachIt();
    void secondEditorDoesNotTakeALiveJournal();
    void secondEditorOpeningTheFileLeavesTheFirstsJournal();
    void unusablePlacesAreSkipped_data();
    void unusablePlacesAreSkipped();
    void diskThatTakesNoJournalIsToldOnce_data();
    void diskThatTakesNoJournalIsToldOnce();
    void noThreadForTheJournalIsToldOnce();
    void startOffersWhatAnEarlierRunLeft_data();
    void startOffersWhatAnEarlierRunLeft();
    void openOffersTheNewerJournalOfTheFile_data();
    void openOffersTheNewerJournalOfTheFile();
    void pruningSparesLiveAndRecentFiles();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<fixtures::ScriptedEditor> m_editor;
    std::unique_ptr<DocumentJournal> m_journal;
    fixtures::ScriptedEditor &editor() { return *m_editor; }
};

void JournalTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral("state"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    m_editor = std::make_unique<fixtures::ScriptedEditor>();
    m_journal = std::make_unique<DocumentJournal>(&m_editor->text(), m_editor->window.files());
}

void JournalTest::cleanup()
{
    m_journal.reset();
    m_editor.reset();
}

void JournalTest::rebuildsExactlyWhatWasEdited_data()
{
    QTest::addColumn<Start>("start");
    QTest::newRow("new document") << Start::NewDocument;
    QTest::newRow("opened UTF-8 file with NUL and lone CR") << Start::OpenedUtf8;
    QTest::newRow("opened file in the single-byte mode") << Start::OpenedSingleByte;
    QTest::newRow("untitled text with invalid UTF-8 set whole") << Start::UntitledWithText;
}

void JournalTest::rebuildsExactlyWhatWasEdited()
{
    QFETCH(Start, start);
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    const QByteArray singleByte("caf\xe9 \xa0na\xefve\r\n", 14);
    QVERIFY(writeFile(page, start == Start::OpenedSingleByte ? singleByte : validUtf8));
    switch (start) {
    case Start::NewDocument:
        break;
    case Start::OpenedUtf8:
    case Start::OpenedSingleByte:
        e.open(page);
        QCOMPARE(e.caption(), DocumentFiles::captionFor(page));
        break;
    case Start::UntitledWithText:
        QVERIFY(fixtures::setBytes(e.text(), mixedBytes));
        break;
    }
    QCOMPARE(e.text().isUtf8(), start == Start::NewDocument || start == Start::OpenedUtf8);
    QCOMPARE(journals(), QStringList());

    e.edit(QByteArray("\0typed\r", 7));
    e.text().selectRange(2, 3);
    e.text().replaceSelectionBytes("\xc3");
    e.text().selectRange(0, 1);
    e.text().replaceSelectionBytes(QByteArray());
    e.text().replaceSelectionText(QStringLiteral("\u00e9\u20ac"));
    e.text().undo();
    e.text().undo();
    e.text().redo();
    m_journal->flush();

    const QStringList kept = journals();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first(), m_journal->shownJournal());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(kept.first()).absolutePath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    QCOMPARE(::stat(QFile::encodeName(kept.first()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));

    const fileio::journal::Rebuilt rebuilt = fileio::journal::rebuild(kept.first());
    QCOMPARE(rebuilt.outcome, Outcome::Whole);
    QVERIFY(rebuilt.text == e.text().wholeText());
    QCOMPARE(rebuilt.header.utf8, e.text().isUtf8());
    QCOMPARE(rebuilt.header.pid, qint64(::getpid()));
    const bool opened = start == Start::OpenedUtf8 || start == Start::OpenedSingleByte;
    QCOMPARE(rebuilt.header.baseIsFile, opened);
    QCOMPARE(rebuilt.header.path, opened ? QFile::encodeName(page) : QByteArray());
    if (opened) {
        QCOMPARE(rebuilt.header.size, QFileInfo(page).size());
        QCOMPARE(rebuilt.header.sha256,
                 QCryptographicHash::hash(readFile(page), QCryptographicHash::Sha256));
    }
}

void JournalTest::harmedJournalIsNeverTakenWhole_data()
{
    QTest::addColumn<Harm>("harm");
    QTest::newRow("cut in the middle of the last record") << Harm::CutInLastRecord;
    QTest::newRow("cut in the first edit") << Harm::CutAfterHeader;
    QTest::newRow("a byte of an earlier record changed") << Harm::FlippedByteInEarlierRecord;
    QTest::newRow("the file changed on the disk") << Harm::FileChanged;
}

void JournalTest::harmedJournalIsNeverTakenWhole()
{
    QFETCH(Harm, harm);
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, mixedBytes));
    e.open(page);
    e.edit("first");
    m_journal->flush();
    const QByteArray afterFirst = e.text().wholeText();
    const qint64 firstEnd = QFileInfo(m_journal->shownJournal()).size();
    e.edit("second edit");
    m_journal->flush();
    const QString file = m_journal->shownJournal();
    QByteArray bytes = readFile(file);

    QByteArray expected;
    Outcome outcome = Outcome::Damaged;
    switch (harm) {
    case Harm::CutInLastRecord:
        bytes.chop(6);
        expected = afterFirst;
        outcome = Outcome::CutShort;
        break;
    case Harm::CutAfterHeader:
        // The first edit record is 4 + 17 + 5 + 4 bytes; half of it is left.
        bytes.truncate(firstEnd - 15);
        expected = mixedBytes;
        outcome = Outcome::CutShort;
        break;
    case Harm::FlippedByteInEarlierRecord:
        bytes[firstEnd - 6] = char(bytes[firstEnd - 6] ^ 0x20);
        expected = mixedBytes;
        break;
    case Harm::FileChanged:
        QVERIFY(writeFile(page, mixedBytes + "changed elsewhere"));
        outcome = Outcome::NotItsFile;
        break;
    }
    QVERIFY(writeFile(file, bytes));
    const fileio::journal::Rebuilt rebuilt = fileio::journal::rebuild(file);
    QCOMPARE(rebuilt.outcome, outcome);
    QVERIFY(rebuilt.text == expected);
}

// Typing far more than the text holds (each key deleted again) keeps the journal within
// the text's size and a megabyte, and the rebuilt text is still exact.
void JournalTest::growsNoLargerThanTheText()
{
    fixtures::ScriptedEditor &e = editor();
    QVERIFY(fixtures::setBytes(e.text(), "<HTML>\r\n</HTML>\r\n"));
    const QByteArray word = QByteArray("abcdefghij").repeated(10);
    for (int i = 0; i < 30000; ++i) {
        e.text().setSelectionStart(8);
        e.text().replaceSelectionBytes(word);
        e.text().selectRange(8, word.size());
        e.text().replaceSelectionBytes(QByteArray());
    }
    e.edit("end");
    m_journal->flush();
    const QString file = m_journal->shownJournal();
    QVERIFY(QFileInfo(file).size() < e.text().length() + (qint64(1) << 20) + 4096);
    const fileio::journal::Rebuilt rebuilt = fileio::journal::rebuild(file);
    QCOMPARE(rebuilt.outcome, Outcome::Whole);
    QVERIFY(rebuilt.text == e.text().wholeText());
    QCOMPARE(journals(), QStringList{file});
}

void JournalTest::goesWhenTheTextIsTheFileAgain()
{
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, mixedBytes));
    e.open(page);
    e.edit("<P>");
    m_journal->flush();
    QCOMPARE(journals().size(), 1);
    e.text().undo();
    m_journal->flush();
    QCOMPARE(journals(), QStringList());
    // A change after that begins a new one.
    e.text().redo();
    m_journal->flush();
    QCOMPARE(journals().size(), 1);
    QVERIFY(fileio::journal::rebuild(journals().first()).text == mixedBytes + "<P>");
    // So does the end of the editor by Exit.
    m_journal.reset();
    QCOMPARE(journals(), QStringList());
}

void JournalTest::saveOverItsFileBeginsTheJournalAfresh_data()
{
    QTest::addColumn<SavedTo>("savedTo");
    QTest::newRow("saved over its own file") << SavedTo::ItsOwnFile;
    QTest::newRow("saved as another file") << SavedTo::AnotherFile;
}

// Save As over the document's own file changes the file the journal's edits apply to: the
// edits typed after the save must still rebuild the text, and those before it are in the
// file. Saved elsewhere, the journal goes on as it was.
void JournalTest::saveOverItsFileBeginsTheJournalAfresh()
{
    QFETCH(SavedTo, savedTo);
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    const QString other = path(QStringLiteral("other.htm"));
    QVERIFY(writeFile(page, mixedBytes));
    e.open(page);
    e.edit("<P>");
    m_journal->flush();
    const QString before = m_journal->shownJournal();
    QVERIFY(!before.isEmpty());
    const QString target = savedTo == SavedTo::ItsOwnFile ? page : other;
    e.platform.fileChoices.enqueue(target);
    e.run(QStringLiteral("SaveAsReplacing"));
    QCOMPARE(e.platform.messages.size(), 0);
    QVERIFY(readFile(target) == mixedBytes + "<P>" + fileio::savedTail());
    m_journal->flush();
    if (savedTo == SavedTo::ItsOwnFile) {
        // What the journal held is on the disk now.
        QCOMPARE(journals(), QStringList());
    } else {
        QCOMPARE(journals(), QStringList{before});
        // The save marked the journal with its new file before the rename: had the editor
        // ended right after, the next start would know the text was on the disk.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(other).constData(), &st), 0);
        const fileio::journal::SavedFile saved = fileio::journal::savedFile(st);
        // And before that, the temporary file it was about to write.
        const QByteArray journalBytes = readFile(before);
        QVERIFY(journalBytes.endsWith(fileio::journal::savedRecord(saved)));
        const QByteArray named = journalBytes.chopped(fileio::journal::savedRecord(saved).size());
        const QByteArray prefix = QFile::encodeName(path(QStringLiteral(".other.htm.")));
        QVERIFY2(named.contains("T" + prefix), named.right(80).constData());
        QVERIFY(!fileio::journal::savedAsItsFile(before, fileio::journal::rebuild(before).header));
    }

    e.edit("<B>");
    m_journal->flush();
    QCOMPARE(journals().size(), 1);
    const fileio::journal::Rebuilt rebuilt = fileio::journal::rebuild(journals().first());
    QCOMPARE(rebuilt.outcome, Outcome::Whole);
    QCOMPARE(rebuilt.header.path, QFile::encodeName(page));
    QVERIFY(rebuilt.text == mixedBytes + "<P><B>");
    QVERIFY(rebuilt.text == e.text().wholeText());
    // Small: edits on the saved file, not a copy of the text.
    QVERIFY2(QFileInfo(journals().first()).size() < 400,
             qPrintable(QString::number(QFileInfo(journals().first()).size())));
}

void JournalTest::replacedDocumentKeepsItsJournalWhileUndoCanReachIt()
{
    fixtures::ScriptedEditor &e = editor();
    e.edit("draft");
    m_journal->flush();
    const QString draft = m_journal->shownJournal();
    QVERIFY(!draft.isEmpty());
    e.run(QStringLiteral("New"));
    QCOMPARE(m_journal->keptJournal(), draft);
    QCOMPARE(journals(), QStringList{draft});
    // Undo brings it back, and its journal goes on from there.
    e.text().undo();
    QCOMPARE(e.text().wholeText(), QByteArray("draft"));
    e.edit(" more");
    m_journal->flush();
    QCOMPARE(m_journal->shownJournal(), draft);
    QVERIFY(fileio::journal::rebuild(draft).text == "draft more");
    // New again, then an edit in the new document: the draft is out of Undo's reach, and
    // its journal goes.
    e.run(QStringLiteral("New"));
    e.edit("x");
    m_journal->flush();
    QCOMPARE(m_journal->keptJournal(), QString());
    QCOMPARE(journals(), QStringList{m_journal->shownJournal()});
    QVERIFY(fileio::journal::rebuild(m_journal->shownJournal()).text == "x");
}

// The journal names the process writing it: while that one runs, nobody takes it.
void JournalTest::secondEditorDoesNotTakeALiveJournal()
{
    fixtures::ScriptedEditor &e = editor();
    e.edit("mine");
    m_journal->flush();
    fileio::journal::Header header;
    QVERIFY(fileio::journal::readHeader(m_journal->shownJournal(), header));
    QVERIFY(fileio::journal::ownerIsAlive(header));
    header.pid = 0x7ffffff0;
    QVERIFY(!fileio::journal::ownerIsAlive(header));
    header.pid = ::getpid();
    header.bootId = "another boot";
    QVERIFY(!fileio::journal::ownerIsAlive(header));
}

// Two editors on one file: the second one's Open asks nothing about the first one's
// journal while that editor runs and shows the file as it is on the disk; each journals its
// own edits in a file of its own, and the first one's journal stays exactly as that editor
// writes it.
void JournalTest::secondEditorOpeningTheFileLeavesTheFirstsJournal()
{
    const QString page = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, validUtf8));
    fixtures::ScriptedEditor first;
    DocumentJournal firstJournal(&first.text(), first.window.files());
    first.open(page);
    first.edit("<H1>");
    firstJournal.flush();
    const QString firstsFile = firstJournal.shownJournal();
    const QByteArray firstsBytes = readFile(firstsFile);
    QVERIFY(!firstsBytes.isEmpty());

    fixtures::ScriptedEditor &second = editor();
    RecoveryOffer offer(&second.window, &second.text(), second.window.files(), m_journal.get(),
                        second.platform);
    second.window.files()->setBeforeRead(
        [&offer](const QString &p) { return offer.offerBeforeOpening(p); });
    second.open(page);
    QCOMPARE(second.platform.messages.size(), 0);
    QCOMPARE(second.caption(), DocumentFiles::captionFor(page));
    QVERIFY(second.text().wholeText() == validUtf8);
    second.edit("<P>");
    m_journal->flush();
    QVERIFY(m_journal->shownJournal() != firstsFile);
    QVERIFY(readFile(firstsFile) == firstsBytes);
    QCOMPARE(fileio::journal::rebuild(m_journal->shownJournal()).text, second.text().wholeText());
    QCOMPARE(second.text().wholeText(), validUtf8 + "<P>");

    first.edit("more");
    firstJournal.flush();
    QCOMPARE(firstJournal.shownJournal(), firstsFile);
    QCOMPARE(fileio::journal::rebuild(firstsFile).text, first.text().wholeText());
    QCOMPARE(first.text().wholeText(), validUtf8 + "<H1>more");
}

void JournalTest::unusablePlacesAreSkipped_data()
{
    QTest::addColumn<bool>("cacheUsable");
    QTest::newRow("state folder unusable: the cache folder") << true;
    QTest::newRow("neither usable: no journal, the editing goes on") << false;
}

// A home where the folders cannot be made (here a file stands where each should be, as
// good as a read-only home for root, whom permission bits do not stop).
void JournalTest::unusablePlacesAreSkipped()
{
    QFETCH(bool, cacheUsable);
    QVERIFY(writeFile(path(QStringLiteral("state")), "not a folder"));
    if (!cacheUsable)
        QVERIFY(writeFile(path(QStringLiteral("cache")), "not a folder"));
    fixtures::ScriptedEditor &e = editor();
    e.edit("typed");
    e.edit(" on");
    m_journal->flush();
    QCOMPARE(e.text().wholeText(), QByteArray("typed on"));
    const QString journal = m_journal->shownJournal();
    if (!cacheUsable) {
        QCOMPARE(journal, QString());
        return;
    }
    QCOMPARE(QFileInfo(journal).absolutePath(), path(QStringLiteral("cache/tapestrel/recovery")));
    QVERIFY(fileio::journal::rebuild(journal).text == "typed on");
}

void JournalTest::diskThatTakesNoJournalIsToldOnce_data()
{
    QTest::addColumn<NoRoom>("noRoom");
    QTest::newRow("full disk") << NoRoom::FullDisk;
    QTest::newRow("read-only home") << NoRoom::ReadOnlyHome;
}

// The state and cache folders on a small file system of their own, filled or read-only:
// the editing goes on with every byte typed, the user is told once, and Save As still
// writes the document. The case runs again in a child with its own mount namespace.
void JournalTest::diskThatTakesNoJournalIsToldOnce()
{
    QFETCH(NoRoom, noRoom);
    const QString home = qEnvironmentVariable("TAPESTREL_TEST_HOME");
    if (!home.isEmpty()) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/state")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
        fixtures::ScriptedEditor &e = editor();
        RecoveryOffer offer(&e.window, &e.text(), e.window.files(), m_journal.get(), e.platform);
        // Far more than the disk holds, in edits large and small.
        QByteArray typed;
        for (int i = 0; i < 40; ++i) {
            const QByteArray piece = QByteArray(i % 2 ? 8192 : 3, char('a' + i % 26)) + "\r\n";
            e.edit(piece);
            typed += piece;
            m_journal->flush();
            QCoreApplication::processEvents();
        }
        QVERIFY(e.text().wholeText() == typed);
        QCOMPARE(e.platform.messages.size(), 1);
        QCOMPARE(e.platform.messages.first().icon, MessageIcon::Exclamation);
        QCOMPARE(e.platform.messages.first().text,
                 QStringLiteral("The recovery journal cannot be written in %1 (the disk may be "
                                "full or read-only). Editing goes on, but until the document is "
                                "saved a crash would lose the unsaved changes.")
                     .arg(home + QStringLiteral("/state/tapestrel/recovery")));
        // No journal is left that stops short of the text.
        for (const QString &j : journals())
            QVERIFY(fileio::journal::rebuild(j).text == typed);
        const QString saved = qEnvironmentVariable("TAPESTREL_TEST_SAVE");
        e.platform.fileChoices.enqueue(saved);
        e.run(QStringLiteral("SaveAsReplacing"));
        QCOMPARE(e.platform.messages.size(), 1);
        QVERIFY(readFile(saved) == typed + fileio::savedTail());
        return;
    }
    const QString mount = path(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(mount));
    int canMount = -1;
    fixtures::runProgram(QStringLiteral("unshare"),
                         {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\""), mount},
                         &canMount);
    if (canMount != 0)
        QSKIP("needs a mount namespace of its own (unshare -m, as root)");
    // Full: the folders are there and usable, only the disk has no room left. Read-only:
    // nothing can be made in the home at all.
    const QString prepare =
        noRoom == NoRoom::FullDisk
            ? QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" && mkdir -m 700 -p "
                             "\"$0/state/tapestrel/recovery\" \"$0/cache/tapestrel/recovery\" && "
                             "{ head -c 1048576 /dev/zero > \"$0/fill\"; exec \"$@\"; }")
            : QStringLiteral("mount -t tmpfs -o size=64k,ro tmpfs \"$0\" && exec \"$@\"");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAPESTREL_TEST_HOME"), mount);
    env.insert(QStringLiteral("TAPESTREL_TEST_SAVE"), path(QStringLiteral("saved.htm")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), prepare, mount,
                 QCoreApplication::applicationFilePath(),
                 QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(':') +
                     QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("Totals: 3 passed, 0 failed")), qPrintable(output));
}

// Where the system starts no further thread (the user's process limit reached), the journal
// has no writer: the editing goes on with every byte typed, and the user is told once.
void JournalTest::noThreadForTheJournalIsToldOnce()
{
    SKIP_UNDER_LEAK_CHECKER();
    RUN_AS_NOBODY_WHEN_ROOT();
    struct rlimit before {};
    QCOMPARE(::getrlimit(RLIMIT_NPROC, &before), 0);
    const struct rlimit none = {0, before.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &none), 0);
    // Made afresh under the limit, with the writer it makes ahead.
    m_journal = std::make_unique<DocumentJournal>(&m_editor->text(), m_editor->window.files());
    fixtures::ScriptedEditor &e = editor();
    RecoveryOffer offer(&e.window, &e.text(), e.window.files(), m_journal.get(), e.platform);
    for (const QByteArray &piece :
         {QByteArray("<P>one"), QByteArray(" two\r\n"), QByteArray("3")}) {
        e.edit(piece);
        m_journal->flush();
        QCoreApplication::processEvents();
    }
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &before), 0);
    QCOMPARE(e.text().wholeText(), QByteArray("<P>one two\r\n3"));
    QCOMPARE(m_journal->shownJournal(), QString());
    QCOMPARE(e.platform.messages.size(), 1);
    QCOMPARE(e.platform.messages.first().text,
             QStringLiteral("The recovery journal cannot be written in %1 (the disk may be "
                            "full or read-only). Editing goes on, but until the document is "
                            "saved a crash would lose the unsaved changes.")
                 .arg(path(QStringLiteral("state/tapestrel/recovery"))));
}

void JournalTest::startOffersWhatAnEarlierRunLeft_data()
{
    QTest::addColumn<Left>("left");
    QTest::addColumn<bool>("yes");
    QTest::newRow("journal of a file, Yes") << Left::JournalOfFile << true;
    QTest::newRow("journal of a file, No") << Left::JournalOfFile << false;
    QTest::newRow("journal of a new document cut short, Yes") << Left::JournalOfNew << true;
    QTest::newRow("kept text, Yes") << Left::KeptText << true;
    QTest::newRow("kept text, No") << Left::KeptText << false;
    QTest::newRow("damaged journal, Yes") << Left::DamagedJournal << true;
    QTest::newRow("journal of a file changed since, Yes") << Left::JournalOfOldFile << true;
    QTest::newRow("journal of an editor still running") << Left::LiveEditorsJournal << true;
    QTest::newRow("journal of a text its save put on the disk") << Left::SavedAtItsEnd << true;
    QTest::newRow("journal of a save that never renamed, Yes") << Left::SaveCutShort << true;
}

void JournalTest::startOffersWhatAnEarlierRunLeft()
{
    QFETCH(Left, left);
    QFETCH(bool, yes);
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, validUtf8));
    const QList<QByteArray> edits{
        fileio::journal::editRecord(0, 3, "<H1>"),
        fileio::journal::editRecord(validUtf8.size() + 1, 0, QByteArray("\0x\r", 3))};
    const QByteArray edited = "<H1>" + validUtf8.mid(3) + QByteArray("\0x\r", 3);
    QProcess running;
    QString leftPath;
    QString temporary;
    QString question;
    QByteArray shown;
    QString caption = DocumentFiles::untitled();
    QString report;
    switch (left) {
    case Left::JournalOfFile:
        leftPath = leaveJournal(page, validUtf8, endedProcess(), edits);
        question = QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                  "Open them?")
                       .arg(page);
        shown = edited;
        caption = page;
        break;
    case Left::JournalOfNew: {
        QByteArray cut = fileio::journal::editRecord(4, 0, "lost");
        cut.chop(3);
        leftPath = leaveJournal(QString(), QByteArray(), endedProcess(),
                                {fileio::journal::editRecord(0, 0, mixedBytes), cut});
        question = QStringLiteral("An unsaved new document was kept when the editor last "
                                  "ended. Open it?");
        shown = mixedBytes;
        break;
    }
    case Left::KeptText:
        leftPath = fileio::keepInRecoveryFolder(page, QStringLiteral("unsaved"), mixedBytes);
        question = QStringLiteral("An unsaved text was kept in %1 when the editor last ended. "
                                  "Open it?")
                       .arg(leftPath);
        shown = mixedBytes;
        caption = leftPath;
        break;
    case Left::DamagedJournal: {
        QList<QByteArray> damaged = edits;
        damaged[1][8] = char(damaged[1][8] ^ 1);
        leftPath = leaveJournal(page, validUtf8, endedProcess(), damaged);
        question = QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                  "Open them?")
                       .arg(page);
        shown = "<H1>" + validUtf8.mid(3);
        report = QStringLiteral("The journal %1 is damaged. The text up to the damage is opened "
                                "as a text of its own.")
                     .arg(leftPath);
        break;
    }
    case Left::JournalOfOldFile:
        leftPath = leaveJournal(page, validUtf8, endedProcess(), edits);
        QVERIFY(writeFile(page, validUtf8 + "changed"));
        question = QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                  "Open them?")
                       .arg(page);
        report = QStringLiteral("The unsaved changes in %1 were made to %2 as it was before it "
                                "changed on the disk; they cannot be applied to it now.")
                     .arg(leftPath, page);
        break;
    case Left::SavedAtItsEnd:
    case Left::SaveCutShort: {
        // The save's complete file, as it was marked before its rename, named as a save
        // names it; the marks also name the document's own file, which is never taken.
        const QString complete = path(QStringLiteral(".page.htm.Ab12Cd"));
        temporary = complete;
        QVERIFY(writeFile(complete, edited));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(complete).constData(), &st), 0);
        const fileio::journal::SavedFile saved = fileio::journal::savedFile(st);
        leftPath = leaveJournal(
            page, validUtf8, endedProcess(),
            edits + QList<QByteArray>{fileio::journal::temporaryRecord(QFile::encodeName(page)),
                                      fileio::journal::temporaryRecord(QFile::encodeName(complete)),
                                      fileio::journal::savedRecord(saved)});
        if (left == Left::SavedAtItsEnd) {
            // The text is the file's now: nothing to offer, and the journal goes.
            QCOMPARE(::rename(QFile::encodeName(complete).constData(),
                              QFile::encodeName(page).constData()),
                     0);
            break;
        }
        question = QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. "
                                  "Open them?")
                       .arg(page);
        shown = edited;
        caption = page;
        break;
    }
    case Left::LiveEditorsJournal:
        running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(running.waitForStarted());
        leftPath = leaveJournal(page, validUtf8, running.processId(), edits);
        break;
    }
    if (!yes)
        shown.clear();
    if (!yes)
        caption = DocumentFiles::untitled();

    RecoveryOffer offer(&e.window, &e.text(), e.window.files(), m_journal.get(), e.platform);
    e.platform.answers.enqueue(yes ? MessageAnswer::Yes : MessageAnswer::No);
    offer.offerAtStart();
    QStringList texts;
    for (const MessageRequest &m : e.platform.messages)
        texts << m.text;
    QStringList expected;
    if (!question.isEmpty())
        expected << question;
    if (yes && !report.isEmpty())
        expected << report;
    QCOMPARE(texts, expected);
    // The save's temporary file goes; the document's own file stays, with the text saved.
    if (!temporary.isEmpty()) {
        QVERIFY(!QFileInfo::exists(temporary));
        QVERIFY(readFile(page) == (left == Left::SavedAtItsEnd ? edited : validUtf8));
    }
    if (left == Left::DamagedJournal) {
        // Beside the journal, never as the file: a text of its own.
        QVERIFY2(e.caption().contains(QLatin1String("page.htm.damaged.")), qPrintable(e.caption()));
    } else {
        QCOMPARE(e.caption(), DocumentFiles::captionFor(caption));
    }
    QVERIFY(e.text().wholeText() == shown);

    const bool rebuiltIt = yes && (left == Left::JournalOfFile || left == Left::JournalOfNew ||
                                   left == Left::SaveCutShort);
    // Taken over: the old journal goes, this run journals the text from its own whole copy.
    QCOMPARE(QFileInfo::exists(leftPath), !rebuiltIt && left != Left::SavedAtItsEnd);
    if (rebuiltIt) {
        QCOMPARE(journals(), QStringList{m_journal->shownJournal()});
        QVERIFY(fileio::journal::rebuild(m_journal->shownJournal()).text == shown);
    }
    if (!question.isEmpty()) {
        // What was offered is noted beside the journals, which hold the user's file names:
        // the user's alone, as they are.
        struct stat notes;
        const QByteArray notesPath =
            QFile::encodeName(QFileInfo(leftPath).absolutePath() + QStringLiteral("/.offered"));
        QCOMPARE(::stat(notesPath.constData(), &notes), 0);
        QCOMPARE(notes.st_mode & 0777, mode_t(0600));
    }
    // Asked once: the next start asks nothing about the same texts.
    e.platform.messages.clear();
    offer.offerAtStart();
    QCOMPARE(e.platform.messages.size(), 0);
    if (running.state() == QProcess::Running) {
        running.kill();
        running.waitForFinished();
        // Once that editor is gone, its journal is offered.
        e.platform.answers.enqueue(MessageAnswer::No);
        offer.offerAtStart();
        QCOMPARE(e.platform.messages.size(), 1);
    }
}

void JournalTest::openOffersTheNewerJournalOfTheFile_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes: the journal's text") << true;
    QTest::newRow("No: the file's own") << false;
}

void JournalTest::openOffersTheNewerJournalOfTheFile()
{
    QFETCH(bool, yes);
    fixtures::ScriptedEditor &e = editor();
    const QString page = path(QStringLiteral("page.htm"));
    QVERIFY(writeFile(page, validUtf8));
    QFile f(page);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                          QFileDevice::FileModificationTime));
    f.close();
    const QString left = leaveJournal(page, validUtf8, endedProcess(),
                                      {fileio::journal::editRecord(0, 0, "typed ")});
    RecoveryOffer offer(&e.window, &e.text(), e.window.files(), m_journal.get(), e.platform);
    e.window.files()->setBeforeRead(
        [&offer](const QString &p) { return offer.offerBeforeOpening(p); });
    e.platform.answers.enqueue(yes ? MessageAnswer::Yes : MessageAnswer::No);
    e.open(page);
    QCOMPARE(e.platform.messages.size(), 1);
    QCOMPARE(e.platform.messages.first().text,
             QStringLiteral("Unsaved changes to %1 were kept when the editor last ended. Open "
                            "them instead of the file as it is on the disk?")
                 .arg(page));
    QCOMPARE(e.caption(), DocumentFiles::captionFor(page));
    QVERIFY(e.text().wholeText() == (yes ? "typed " + validUtf8 : validUtf8));
    QCOMPARE(QFileInfo::exists(left), !yes);
}

void JournalTest::pruningSparesLiveAndRecentFiles()
{
    const QString old = fileio::keepInRecoveryFolder(QStringLiteral("/site/old.htm"),
                                                     QStringLiteral("unsaved"), "old");
    const QString recent = fileio::keepInRecoveryFolder(QStringLiteral("/site/new.htm"),
                                                        QStringLiteral("unsaved"), "new");
    const QString deadJournal = leaveJournal(QString(), QByteArray(), endedProcess(), {});
    const QString liveJournal = leaveJournal(QString(), QByteArray(), ::getpid(), {});
    const QDateTime monthAgo = QDateTime::currentDateTime().addDays(-31);
    for (const QString &p : {old, deadJournal, liveJournal}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(monthAgo, QFileDevice::FileModificationTime));
    }
    RecoveryOffer::prune();
    QCOMPARE(QFileInfo::exists(old), false);
    QCOMPARE(QFileInfo::exists(deadJournal), false);
    QCOMPARE(QFileInfo::exists(recent), true);
    QCOMPARE(QFileInfo::exists(liveJournal), true);
}

TAPESTREL_TEST_MAIN(JournalTest)
#include "tst_journal.moc"
