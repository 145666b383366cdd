// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of unsaved changes: every edit, undo and redo goes to a file in the recovery
// folder from which the text is rebuilt byte for byte; a record cut short or damaged ends
// the rebuild; a file changed since is never taken as the base; the journal goes when the
// text is back to its file, and stays with a replaced document while Undo can bring it back.
#include "buffer/documentbuffer.h"
#include "document/documentfiles.h"
#include "document/documentjournal.h"
#include "fileio/journal.h"
#include "fileio/recoveryfolder.h"
#include "fixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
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
    void replacedDocumentKeepsItsJournalWhileUndoCanReachIt();
    void secondEditorDoesNotTakeALiveJournal();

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
        QVERIFY(e.text().setWholeText(mixedBytes));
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
    QVERIFY(e.text().setWholeText("<HTML>\r\n</HTML>\r\n"));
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

QTEST_MAIN(JournalTest)
#include "tst_journal.moc"
