// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the editor's own code on large documents, each figure beside its limit.
//
// Without arguments it generates the sample files, runs every measurement in fresh child
// processes of itself (so peak memory is per measurement), and prints one table of
// medians. "--child NAME ARGS" runs one measurement and prints "key=value" lines.

#include "buffer/documentbuffer.h"
#include "buffer/editoraids.h"
#include "commands/checkwindow.h"
#include "commands/findwindow.h"
#include "document/documentfiles.h"
#include "fixtures.h"
#include "main/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

long vmHwmKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void report(const char *key, double value)
{
    std::printf("%s=%.3f\n", key, value);
}

// The screen the measurements run on.
const QSize benchScreen(1280 * 15, 1024 * 15);

// Waits until the widget has painted at least once more.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    // Repaints everything and waits for it: the settled state before a measurement.
    void waitForPaint()
    {
        m_widget->update();
        waitForNextPaint();
    }
    // Waits for the paint that the last action asked for itself, however small.
    void waitForNextPaint()
    {
        painted = false;
        QElapsedTimer t;
        t.start();
        while (!painted && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool painted = false;

private:
    QWidget *m_widget;
};

// The main window on the scripted platform, which answers every question with Yes, and
// the file dialog with the paths queued for it.
struct Editor : fixtures::ScriptedEditor {
    PaintWatch *watch = nullptr;
    Editor() : ScriptedEditor(benchScreen)
    {
        window.show();
        watch = new PaintWatch(window.buffer()->viewport());
        watch->waitForPaint();
    }
    double open(const QString &path)
    {
        platform.fileChoices.enqueue(path);
        const double t0 = monotonicMs();
        window.files()->open();
        watch->waitForPaint();
        return monotonicMs() - t0;
    }
};

// A QApplication for one measurement in a child process.
struct BenchApp {
    int argc = 1;
    char name[10] = "tapestrel";
    char *argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int childStart(double spawnedAt)
{
    BenchApp app;
    fixtures::ScriptedEditor editor(benchScreen);
    PaintWatch watch(&editor.window);
    editor.window.show();
    watch.waitForPaint();
    report("start_ms", monotonicMs() - spawnedAt);
    report("vmhwm_kb", vmHwmKb());
    return 0;
}

int childRawRead(const QString &path)
{
    const double t0 = monotonicMs();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    char *data = static_cast<char *>(std::malloc(size_t(size)));
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    report("ms", monotonicMs() - t0);
    std::free(data);
    return done == size ? 0 : 1;
}

int childRawWrite(const QString &path, const QString &out)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = in.readAll();
    const double t0 = monotonicMs();
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const double written = monotonicMs() - t0;
    ::fsync(fd);
    ::close(fd);
    report("ms", written);
    report("fsync_ms", monotonicMs() - t0);
    QFile::remove(out);
    return 0;
}

int childPlainText(const QString &path)
{
    BenchApp app;
    QPlainTextEdit edit;
    edit.resize(1000, 700);
    edit.show();
    PaintWatch watch(edit.viewport());
    watch.waitForPaint();
    const long before = vmHwmKb();
    const double t0 = monotonicMs();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 1;
    edit.setPlainText(QString::fromUtf8(in.readAll()));
    watch.waitForPaint();
    report("ms", monotonicMs() - t0);
    report("vmhwm_kb", vmHwmKb());
    report("empty_vmhwm_kb", before);
    return 0;
}

int childOpen(const QString &path)
{
    BenchApp app;
    Editor editor;
    const long before = vmHwmKb();
    const double ms = editor.open(path);
    const qint64 expected = QFileInfo(path).size();
    if (editor.window.buffer()->length() != expected) {
        std::fprintf(stderr, "open: document holds %lld bytes, file %lld\n",
                     static_cast<long long>(editor.window.buffer()->length()),
                     static_cast<long long>(expected));
        return 1;
    }
    report("ms", ms);
    report("vmhwm_kb", vmHwmKb());
    report("empty_vmhwm_kb", before);
    // One edit in the middle of the document, with the repaint it causes.
    DocumentBuffer *text = editor.window.buffer();
    text->setSelectionStart(text->length() / 2);
    editor.watch->waitForPaint();
    const double t0 = monotonicMs();
    QTest::keyClick(text, Qt::Key_A);
    editor.watch->waitForNextPaint();
    report("edit_ms", monotonicMs() - t0);
    return 0;
}

double timed(Editor &editor, const std::function<void()> &action)
{
    editor.watch->waitForPaint();
    const double t0 = monotonicMs();
    action();
    editor.watch->waitForNextPaint();
    return monotonicMs() - t0;
}

int childEdits(const QString &path)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    auto *bold = editor.window.findChild<QPushButton *>(QStringLiteral("Command3D9"));
    auto *link = editor.window.findChild<QPushButton *>(QStringLiteral("Command3D16"));

    const struct {
        const char *name;
        double where;
    } places[] = {{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}};
    for (const auto &place : places) {
        auto at = [&] { return qint64(text->length() * place.where); };
        std::vector<double> key, wrap, fragment;
        for (int i = 0; i < 5; ++i) {
            text->setSelectionStart(at());
            key.push_back(timed(editor, [&] { QTest::keyClick(text, Qt::Key_A); }));
            text->selectRange(qMax<qint64>(0, at() - 3), 3);
            wrap.push_back(timed(editor, [&] { bold->click(); }));
            text->setSelectionStart(at());
            // The hyperlink dialog: filled and confirmed as soon as it is shown.
            QTimer::singleShot(0, [&] {
                QWidget *dialog = QApplication::activeModalWidget();
                if (!dialog)
                    return;
                if (auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("Ltext1")))
                    box->setText(QStringLiteral("link"));
                if (auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("LtextOK"))) {
                    // From the click to the fragment in the document and the dialog
                    // closed; the repaint of what the dialog covered is not counted.
                    const double t0 = monotonicMs();
                    ok->click();
                    fragment.push_back(monotonicMs() - t0);
                }
                if (dialog->isVisible())
                    dialog->close();
            });
            link->click();
        }
        const std::string prefix(place.name);
        report((prefix + "_key_ms").c_str(), median(key));
        report((prefix + "_wrap_ms").c_str(), median(wrap));
        report((prefix + "_fragment_ms").c_str(), median(fragment));
    }
    text->setSelectionStart(0);
    const double end =
        timed(editor, [&] { QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier); });
    report("ctrl_end_ms", end);
    return 0;
}

// A document of one single line: open, then a typed key and a tag wrap (Bold round the
// three bytes before the caret) at the start, middle and end of the line, each the median
// of reps.
int childLine(const QString &path, int reps)
{
    BenchApp app;
    Editor editor;
    const double open = editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    if (text->length() != QFileInfo(path).size())
        return 1;
    report("open_ms", open);
    auto *bold = editor.window.findChild<QPushButton *>(QStringLiteral("Command3D9"));
    const struct {
        const char *name;
        double where;
    } places[] = {{"start", 0.0}, {"middle", 0.5}, {"end", 1.0}};
    for (const auto &place : places) {
        auto at = [&] { return qMax<qint64>(3, qint64(text->length() * place.where)); };
        std::vector<double> key, wrap;
        for (int i = 0; i < reps; ++i) {
            text->setSelectionStart(at());
            key.push_back(timed(editor, [&] { QTest::keyClick(text, Qt::Key_A); }));
            text->selectRange(at() - 3, 3);
            wrap.push_back(timed(editor, [&] { bold->click(); }));
        }
        const std::string prefix(place.name);
        report((prefix + "_key_ms").c_str(), median(key));
        report((prefix + "_wrap_ms").c_str(), median(wrap));
    }
    return 0;
}

// A typed key at a place of the document (0 the start, 1 the end) with every aid of the
// text box off or on, the median of reps keys. Between keys the window stays still long
// enough for the spelling to look at the shown lines, as it does while a user pauses.
int childAids(const QString &path, double where, bool on, int reps)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    if (text->length() != QFileInfo(path).size())
        return 1;
    // Straight on the aids, not through the window: the user's settings file stays as it is.
    for (int i = 0; i < EditorAids::count; ++i)
        editor.window.aids()->setOn(static_cast<Aid>(i), on);
    if (on && !editor.window.aids()->isOn(Aid::Spelling))
        std::fprintf(stderr, "spelling is off: %s\n",
                     qPrintable(editor.window.aids()->note(Aid::Spelling)));
    text->setSelectionStart(qint64(text->length() * where));
    editor.watch->waitForPaint();
    std::vector<double> key;
    for (int i = 0; i < reps; ++i) {
        QTest::qWait(250);
        key.push_back(timed(editor, [&] { QTest::keyClick(text, Qt::Key_A); }));
    }
    report("key_ms", median(key));
    return 0;
}

int childSave(const QString &path, const QString &out)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    editor.platform.fileChoices.enqueue(out);
    const double t0 = monotonicMs();
    editor.window.files()->saveAsReplacing();
    report("ms", monotonicMs() - t0);
    const bool ok =
        QFileInfo(out).size() > QFileInfo(path).size() && editor.platform.messages.isEmpty();
    QFile::remove(out);
    return ok ? 0 : 1;
}

// An action that may paint nothing, or paint while it runs: its time until every event it
// left behind, repaints included, has been handled.
double flushed(const std::function<void()> &action)
{
    QCoreApplication::processEvents();
    const double t0 = monotonicMs();
    action();
    QCoreApplication::processEvents();
    return monotonicMs() - t0;
}

// How long the window's thread went without handling its events while an action ran: a
// timer that should fire every 5 ms notes the longest gap between its ticks.
class LoopWatch {
public:
    explicit LoopWatch(int intervalMs = 5)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = monotonicMs();
            if (m_last > 0)
                longest = std::max(longest, now - m_last);
            m_last = now;
        });
        m_timer.start();
        m_last = monotonicMs();
    }
    // Ends the watch, counting the gap up to now.
    void stop()
    {
        longest = std::max(longest, monotonicMs() - m_last);
        m_timer.stop();
    }
    double longest = 0;

private:
    QTimer m_timer;
    double m_last = 0;
};

// Find Next through the Find window, from the start of the document to a word only at its
// end, then to a word that is nowhere (the whole document searched twice, going on from
// the start); then Replace All of every "needle".
// A page of lines not shown before, painted: a jump to a place far off (as Ctrl+End or Go
// to Line make), each the median of 30, after 20 such pages have warmed the fonts.
int childPages(const QString &path)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    const long lines = text->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    QRandomGenerator random(7);
    std::vector<double> pages;
    for (int i = 0; i < 50; ++i) {
        const auto line = static_cast<unsigned long>(random.bounded(int(qMax(1L, lines - 100))));
        text->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, line);
        const double t0 = monotonicMs();
        text->viewport()->repaint();
        if (i >= 20)
            pages.push_back(monotonicMs() - t0);
    }
    report("page_ms", median(pages));
    return 0;
}

int childSearch(const QString &path)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    text->setSelectionStart(text->length());
    text->replaceSelectionBytes("<P>zebrafinch</P>\r\n");
    FindWindow *find = FindWindow::showFor(&editor.window, text, FindWindow::Mode::Replace);
    auto *findText = find->findChild<QLineEdit *>(QStringLiteral("FindText"));
    auto *matchCase = find->findChild<QCheckBox *>(QStringLiteral("MatchCase"));
    auto *next = find->findChild<QPushButton *>(QStringLiteral("FindNext"));
    const struct {
        const char *key;
        const char *text;
        bool matchCase;
    } finds[] = {{"find_end_ms", "ZebraFinch", false},
                 {"find_end_matchcase_ms", "zebrafinch", true},
                 {"find_absent_ms", "kingfisher", false}};
    for (const auto &f : finds) {
        text->setSelectionStart(0);
        findText->setText(QString::fromLatin1(f.text));
        matchCase->setChecked(f.matchCase);
        report(f.key, f.text[0] == 'k' ? flushed([&] { next->click(); })
                                       : timed(editor, [&] { next->click(); }));
        const bool found = text->selectedBytes() == "zebrafinch";
        if (found != (f.text[0] != 'k')) {
            std::fprintf(stderr, "search: %s found wrongly\n", f.text);
            return 1;
        }
    }

    findText->setText(QStringLiteral("needle"));
    matchCase->setChecked(false);
    find->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("pin"));
    auto *all = find->findChild<QPushButton *>(QStringLiteral("ReplaceAll"));
    LoopWatch loop;
    report("replace_all_ms", flushed([&] { all->click(); }));
    loop.stop();
    report("replace_all_longest_gap_ms", loop.longest);
    const QString said = find->findChild<QLabel *>(QStringLiteral("FindStatus"))->text();
    report("replaced", said.section(QLatin1Char(' '), 1, 1).toDouble());
    report("undo_replace_all_ms", flushed([&] { text->undo(); }));
    return 0;
}

// Replace All through the Find window of every match of one pattern ("re:" before a regular
// expression), then its Undo: how long until it is done and until the page is painted again
// (a long line takes the text box long to lay out), how many, the longest wait of the
// window and the peak memory.
int childReplaceAll(const QString &path, const QString &pattern, const QString &replacement)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    const qint64 size = text->length();
    FindWindow *find = FindWindow::showFor(&editor.window, text, FindWindow::Mode::Replace);
    const bool regex = pattern.startsWith(QLatin1String("re:"));
    find->findChild<QLineEdit *>(QStringLiteral("FindText"))
        ->setText(regex ? pattern.mid(3) : pattern);
    find->findChild<QLineEdit *>(QStringLiteral("ReplaceText"))->setText(replacement);
    find->findChild<QCheckBox *>(QStringLiteral("MatchCase"))->setChecked(true);
    find->findChild<QCheckBox *>(QStringLiteral("RegularExpression"))->setChecked(regex);
    auto *all = find->findChild<QPushButton *>(QStringLiteral("ReplaceAll"));
    LoopWatch loop;
    QCoreApplication::processEvents();
    const double t0 = monotonicMs();
    all->click();
    report("replace_all_ms", monotonicMs() - t0);
    loop.stop();
    report("replace_all_longest_gap_ms", loop.longest);
    report("vmhwm_kb", vmHwmKb());
    editor.watch->waitForPaint();
    report("painted_ms", monotonicMs() - t0);
    const QString said = find->findChild<QLabel *>(QStringLiteral("FindStatus"))->text();
    // A result with more in long lines than an open takes is refused, the document kept.
    if (said.startsWith(QLatin1String("Replacing every match would make lines longer"))) {
        report("refused", 1);
        return text->length() == size ? 0 : 1;
    }
    if (!said.startsWith(QLatin1String("Replaced "))) {
        std::fprintf(stderr, "replace-all: %s\n", qPrintable(said));
        return 1;
    }
    report("replaced", said.section(QLatin1Char(' '), 1, 1).toDouble());
    report("undo_replace_all_ms", flushed([&] { text->undo(); }));
    return text->length() == size ? 0 : 1;
}

// Check HTML of a page through its window, until the findings are listed and painted.
int childCheck(const QString &path)
{
    BenchApp app;
    Editor editor;
    editor.open(path);
    DocumentBuffer *text = editor.window.buffer();
    LoopWatch loop;
    const double t0 = monotonicMs();
    CheckWindow *check = CheckWindow::runFor(&editor.window, text);
    QSignalSpy done(check, &CheckWindow::finished);
    if (done.isEmpty() && !done.wait(60000))
        return 1;
    editor.watch->waitForNextPaint();
    report("check_ms", monotonicMs() - t0);
    loop.stop();
    report("check_longest_gap_ms", loop.longest);
    report("findings", check->findChild<QTreeWidget *>()->topLevelItemCount());
    return 0;
}

// Peak memory of this process so far, from the system's own count.
double peakRssKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss);
}

// Open of a file of some shape (one huge line, many ordinary lines) through File > Open,
// until the text box has painted the document or the open error: the longest the window's
// thread went without handling events (a 0-ms timer that ticks whenever the event loop
// runs), and the peak memory.
int childShape(const QString &path)
{
    BenchApp app;
    Editor editor;
    const double before = peakRssKb();
    LoopWatch loop(0);
    const double ms = editor.open(path);
    loop.stop();
    const bool opened = editor.window.buffer()->length() == QFileInfo(path).size();
    const bool refused = !editor.platform.messages.isEmpty();
    if (opened == refused) {
        std::fprintf(stderr, "shape: neither opened nor refused\n");
        return 1;
    }
    report("ms", ms);
    report("longest_gap_ms", loop.longest);
    report("vmhwm_kb", peakRssKb());
    report("empty_vmhwm_kb", before);
    report("opened", opened ? 1 : 0);
    return 0;
}

// --- the orchestrator -------------------------------------------------------------------

QString sampleDir()
{
    QString dir = qEnvironmentVariable("TAPESTREL_BENCH_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/tapestrel-bench");
    QDir().mkpath(dir);
    return dir;
}

// An HTML document of CR LF lines of the given size, or one single line.
QString sample(qint64 bytes, bool singleLine)
{
    const QString path = sampleDir() + QStringLiteral("/%1%2.htm")
                                           .arg(singleLine ? QStringLiteral("line-") : QString())
                                           .arg(bytes);
    if (QFileInfo(path).size() == bytes)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray chunk;
    int n = 0;
    while (chunk.size() < (1 << 20)) {
        chunk +=
            "<P>Paragraph " + QByteArray::number(n++) +
            " of a <B>generated</B> page, with a <A HREF=\"page.htm#x\">link</A> &amp; text.</P>";
        chunk += singleLine ? " " : "\r\n";
    }
    qint64 written = 0;
    while (written < bytes) {
        const qint64 n = qMin<qint64>(chunk.size(), bytes - written);
        f.write(chunk.constData(), n);
        written += n;
    }
    return path;
}

// The generated page of that size with the word "needle" in a paragraph of its own every
// 1000 bytes or so: as many needles as thousands of bytes.
QString sampleWithNeedles(qint64 bytes)
{
    const QString path = sampleDir() + QStringLiteral("/needles-%1.htm").arg(bytes);
    if (QFileInfo(path).size() == bytes)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray paragraph("<P>Paragraph of a <B>generated</B> page, with a <A "
                               "HREF=\"page.htm#x\">link</A> &amp; text.</P>\r\n");
    const QByteArray needle("<P>needle</P>\r\n");
    QByteArray block;
    while (block.size() + paragraph.size() + needle.size() <= 1000)
        block += paragraph;
    block += needle;
    block += QByteArray(1000 - block.size() - 2, 'x') + "\r\n";
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += block;
    qint64 written = 0;
    while (written < bytes) {
        const qint64 n = qMin<qint64>(chunk.size(), bytes - written);
        f.write(chunk.constData(), n);
        written += n;
    }
    return path;
}

// The generated page of that size in lines of 40 bytes, each with one "aa": as many as
// there are forties of bytes.
QString sampleWithPairs(qint64 bytes)
{
    const QString path = sampleDir() + QStringLiteral("/pairs-%1.htm").arg(bytes);
    if (QFileInfo(path).size() == bytes)
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray line("<P>A bazaar sells rugs and more.");
    line += QByteArray(40 - line.size() - 6, ' ') + "</P>\r\n";
    QByteArray chunk;
    while (chunk.size() < (1 << 20))
        chunk += line;
    qint64 written = 0;
    while (written < bytes) {
        const qint64 n = qMin<qint64>(chunk.size(), bytes - written);
        f.write(chunk.constData(), n);
        written += n;
    }
    return path;
}

// One single line of varied prose between tags, as in a minified page: runs of 50 to 70
// bytes of words drawn from a vocabulary of a few thousand (common words far more often
// than rare ones), then a tag. The same seed always gives the same bytes.
QString proseLine(qint64 bytes)
{
    const QString path = sampleDir() + QStringLiteral("/prose-line-%1.htm").arg(bytes);
    if (QFileInfo(path).size() == bytes)
        return path;
    std::mt19937 random(16);
    auto below = [&](unsigned n) { return unsigned(random() % n); };
    static const char *const syllables[] = {
        "a",  "an", "ar", "be", "ca", "de", "di", "el", "en", "er", "es", "fo", "ga", "he",
        "in", "is", "ka", "la", "li", "lo", "ma", "me", "mi", "mo", "na", "ne", "no", "on",
        "or", "pa", "pe", "ra", "re", "ri", "ro", "sa", "se", "si", "so", "st", "ta", "te",
        "th", "ti", "to", "tu", "un", "ur", "va", "ve", "wa", "wi", "ya", "ze"};
    const unsigned nSyllables = sizeof syllables / sizeof *syllables;
    std::vector<QByteArray> words;
    for (int i = 0; i < 5000; ++i) {
        QByteArray word;
        for (unsigned k = 1 + below(4); k > 0; --k)
            word += syllables[below(nSyllables)];
        words.push_back(word);
    }
    // Rank r is drawn about 1/r as often as the commonest word.
    auto pick = [&]() -> const QByteArray & {
        const double u = (random() + 0.5) / (double(random.max()) + 1.0);
        return words[size_t(std::pow(double(words.size()), u)) - 1];
    };
    static const char *const tags[] = {
        "<P>",        "</P>", "<B>",  "</B>",  "<I>",         "</I>",    "<BR>",  "<LI>",
        "<A HREF=\"", "</A>", "<H2>", "</H2>", "<FONT SIZE=", "</FONT>", "&amp;", "&nbsp;"};
    const unsigned nTags = sizeof tags / sizeof *tags;
    QByteArray text;
    text.reserve(bytes + 256);
    bool sentenceStart = true;
    while (text.size() < bytes) {
        const qsizetype runEnd = text.size() + 50 + below(21);
        while (text.size() < runEnd) {
            QByteArray word = pick();
            if (sentenceStart)
                word[0] = char(word[0] - 'a' + 'A');
            sentenceStart = false;
            text += word;
            const unsigned mark = below(16);
            if (mark == 0) {
                text += ". ";
                sentenceStart = true;
            } else if (mark == 1) {
                text += ", ";
            } else {
                text += ' ';
            }
        }
        const unsigned tag = below(nTags);
        text += tags[tag];
        if (tag == 8)
            text += pick() + ".htm\">";
        else if (tag == 12)
            text += QByteArray::number(1 + below(7)) + '>';
    }
    text.truncate(bytes);
    if (!fixtures::writeFile(path, text))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct Result {
    QMap<QString, double> values;
    bool ok = false;
};

// With --window the measurements run in real windows on the display in $DISPLAY (an X
// server such as Xvfb) instead of offscreen.
bool inWindows = false;

Result runChild(const QString &self, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               inWindows ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList all = QStringList{QStringLiteral("--child")} + args;
    if (args.first() == QLatin1String("start"))
        all << QString::number(monotonicMs(), 'f', 3);
    p.start(self, all);
    p.waitForFinished(-1);
    Result r;
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            r.values[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    }
    return r;
}

QMap<QString, double> medians(const QString &self, const QStringList &args, int runs)
{
    QMap<QString, std::vector<double>> all;
    for (int i = 0; i < runs; ++i) {
        const Result r = runChild(self, args);
        if (!r.ok) {
            std::fprintf(stderr, "measurement failed: %s\n", qPrintable(args.join(' ')));
            continue;
        }
        for (auto it = r.values.cbegin(); it != r.values.cend(); ++it)
            all[it.key()].push_back(it.value());
    }
    QMap<QString, double> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        out[it.key()] = median(it.value());
    return out;
}

QTextStream &table()
{
    static QTextStream out(stdout);
    return out;
}

void row(const QString &figure, double value, const QString &unit, double limit = -1,
         const QString &target = QString())
{
    QString ratio = limit > 0 ? QString::number(value / limit, 'f', 2) + QStringLiteral("×")
                              : QStringLiteral("–");
    QString limitText = limit > 0 ? QString::number(limit, 'f', 1) : QStringLiteral("–");
    table() << QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 |")
                   .arg(figure, QString::number(value, 'f', value < 10 ? 2 : 0), unit, limitText,
                        ratio, target)
            << Qt::endl;
}

// The rows of single-line documents of varied prose, one set per size in MB.
int lineRows(const QString &self, const QList<int> &sizes, int runs, int reps)
{
    const qint64 mb = 1000 * 1000;
    // The first single-line sample, one short paragraph over and over: mostly pieces the
    // text box has measured before.
    const QString repeated = sample(1 * mb, true);
    const auto repeatedRead = medians(self, {QStringLiteral("raw-read"), repeated}, runs);
    const auto repeatedOpen = medians(self, {QStringLiteral("open"), repeated}, runs);
    row(QStringLiteral("open a 1 MB single line to first paint"), repeatedOpen.value("ms"),
        QStringLiteral("ms"), repeatedRead.value("ms"));
    row(QStringLiteral("typed key in a 1 MB single line"), repeatedOpen.value("edit_ms"),
        QStringLiteral("ms"));
    for (int size : sizes) {
        const QString path = proseLine(size * mb);
        const auto read = medians(self, {QStringLiteral("raw-read"), path}, runs);
        const auto line =
            medians(self, {QStringLiteral("line"), path, QString::number(reps)}, runs);
        const bool small = size <= 1;
        row(QStringLiteral("open a %1 MB single line of prose to first paint").arg(size),
            line.value("open_ms"), QStringLiteral("ms"), read.value("ms"),
            small ? QStringLiteral("≤ 500 ms") : QStringLiteral("≤ 8000 ms"));
        for (const char *place : {"start", "middle", "end"}) {
            const QString p = QString::fromLatin1(place);
            const QString target = small ? QStringLiteral("≤ 50 ms") : QStringLiteral("≤ 500 ms");
            row(QStringLiteral("typed key at the %1 of a %2 MB line").arg(p).arg(size),
                line.value(p + QStringLiteral("_key_ms")), QStringLiteral("ms"), -1, target);
            row(QStringLiteral("tag wrap at the %1 of a %2 MB line").arg(p).arg(size),
                line.value(p + QStringLiteral("_wrap_ms")), QStringLiteral("ms"), -1, target);
        }
    }
    return 0;
}

// A typed key with every aid of the text box on, beside the same key with them off.
void aidRows(const QString &self, int biggest, int runs)
{
    const qint64 mb = 1000 * 1000;
    const struct {
        QString path;
        const char *where;
        QString figure;
    } places[] = {
        {sample(biggest * mb, false), "1", QStringLiteral("at the end of %1 MB").arg(biggest)},
        {proseLine(1 * mb), "0.5", QStringLiteral("at the middle of a 1 MB line")},
    };
    for (const auto &place : places) {
        const QString where = QString::fromLatin1(place.where);
        const auto off =
            medians(self, {QStringLiteral("aids"), place.path, where, QStringLiteral("off")}, runs);
        const auto on =
            medians(self, {QStringLiteral("aids"), place.path, where, QStringLiteral("on")}, runs);
        row(QStringLiteral("typed key %1, every aid off").arg(place.figure), off.value("key_ms"),
            QStringLiteral("ms"));
        row(QStringLiteral("typed key %1, every aid on").arg(place.figure), on.value("key_ms"),
            QStringLiteral("ms"), -1, QStringLiteral("≤ off + 2 ms"));
    }
}

// Find Next, Replace All and Check HTML, each with the longest wait of the window.
void searchRows(const QString &self, int biggest, int runs)
{
    const qint64 mb = 1000 * 1000;
    const QString needles = sampleWithNeedles(biggest * mb);
    const auto search = medians(self, {QStringLiteral("search"), needles}, runs);
    row(QStringLiteral("Find Next to the end of %1 MB, any case").arg(biggest),
        search.value("find_end_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 50 ms"));
    row(QStringLiteral("Find Next to the end of %1 MB, match case").arg(biggest),
        search.value("find_end_matchcase_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 50 ms"));
    row(QStringLiteral("Find Next of a word nowhere in %1 MB").arg(biggest),
        search.value("find_absent_ms"), QStringLiteral("ms"));
    row(QStringLiteral("Replace All of %1 matches in %2 MB")
            .arg(search.value("replaced"), 0, 'f', 0)
            .arg(biggest),
        search.value("replace_all_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 1000 ms"));
    row(QStringLiteral("longest the window waited during Replace All"),
        search.value("replace_all_longest_gap_ms"), QStringLiteral("ms"));
    row(QStringLiteral("Undo of that Replace All"), search.value("undo_replace_all_ms"),
        QStringLiteral("ms"));
    // Millions of matches: every run of bytes that are not x, and each empty match between
    // two x's, taken away (the runs go across line ends, so one long line of x's is left;
    // the same within lines leaves the lines); then every "aa" made "b".
    const struct {
        QString figure;
        QString path;
        QString pattern;
        QString replacement;
    } manies[] = {
        {QStringLiteral("[^x]* by nothing"), needles, QStringLiteral("re:[^x]*"), QString()},
        {QStringLiteral("[^x\\r\\n]* by nothing"), needles, QStringLiteral("re:[^x\\r\\n]*"),
         QString()},
        {QStringLiteral("aa by b"), sampleWithPairs(biggest * mb), QStringLiteral("aa"),
         QStringLiteral("b")},
    };
    for (const auto &many : manies) {
        const auto all = medians(
            self, {QStringLiteral("replace-all"), many.path, many.pattern, many.replacement}, runs);
        row(QStringLiteral("Replace All of %1, %2 matches in %3 MB")
                .arg(many.figure)
                .arg(all.value("replaced"), 0, 'f', 0)
                .arg(biggest),
            all.value("replace_all_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 1000 ms"));
        row(QStringLiteral("longest the window waited during it"),
            all.value("replace_all_longest_gap_ms"), QStringLiteral("ms"));
        row(QStringLiteral("until the page is painted again"), all.value("painted_ms"),
            QStringLiteral("ms"));
        row(QStringLiteral("peak memory during it, per byte"),
            all.value("vmhwm_kb") * 1024 / (biggest * double(mb)), QStringLiteral("B/B"));
        row(QStringLiteral("Undo of that Replace All"), all.value("undo_replace_all_ms"),
            QStringLiteral("ms"));
    }
    // Every line end taken away: one line of the whole document, which is refused.
    const auto joined = medians(self,
                                {QStringLiteral("replace-all"), sample(biggest * mb, false),
                                 QStringLiteral("re:\\r\\n"), QString()},
                                runs);
    row(QStringLiteral("Replace All of \\r\\n by nothing in %1 MB (%2)")
            .arg(biggest)
            .arg(joined.value("refused") > 0 ? QStringLiteral("refused")
                                             : QStringLiteral("replaced")),
        joined.value("replace_all_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 1000 ms"));
    row(QStringLiteral("longest the window waited during it"),
        joined.value("replace_all_longest_gap_ms"), QStringLiteral("ms"));
    const auto check = medians(self, {QStringLiteral("check"), sample(1 * mb, false)}, runs);
    row(QStringLiteral("Check HTML of a 1 MB page (%1 findings)")
            .arg(check.value("findings"), 0, 'f', 0),
        check.value("check_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 500 ms"));
    row(QStringLiteral("longest the window waited during Check HTML"),
        check.value("check_longest_gap_ms"), QStringLiteral("ms"));
}

// Opening documents of the shapes that strain the text box most: one line of 1 GiB (the
// largest document), one line of 100 MB, and 100 MB of ordinary lines. Each row gives the
// longest wait of the window while the document opens and is first shown, and the peak
// memory above the empty editor's per byte of the file, or that the open was refused.
void shapeRows(const QString &self, int runs)
{
    const qint64 mb = 1000 * 1000;
    const struct {
        QString name;
        QString path;
    } shapes[] = {
        {QStringLiteral("a 1 GiB single line"), sample(qint64(1) << 30, true)},
        {QStringLiteral("a 100 MB single line"), sample(100 * mb, true)},
        {QStringLiteral("100 MB of lines"), sample(100 * mb, false)},
    };
    for (const auto &shape : shapes) {
        const auto read = medians(self, {QStringLiteral("raw-read"), shape.path}, runs);
        const auto open = medians(self, {QStringLiteral("shape"), shape.path}, runs);
        const QString outcome =
            open.value("opened") > 0.5 ? QStringLiteral("opened") : QStringLiteral("refused");
        row(QStringLiteral("open %1 to first paint (%2)").arg(shape.name, outcome),
            open.value("ms"), QStringLiteral("ms"), read.value("ms"));
        row(QStringLiteral("longest the window waited opening %1").arg(shape.name),
            open.value("longest_gap_ms"), QStringLiteral("ms"), -1, QStringLiteral("≤ 1000 ms"));
        row(QStringLiteral("peak memory opening %1, per byte").arg(shape.name),
            (open.value("vmhwm_kb") - open.value("empty_vmhwm_kb")) * 1024 /
                double(QFileInfo(shape.path).size()),
            QStringLiteral("B/B"), -1, QStringLiteral("≤ 2"));
    }
}

int orchestrate(const QStringList &args)
{
    int runs = 5;
    QList<int> sizes{1, 10, 100};
    QList<int> lines{1, 20};
    int reps = 3;
    bool onlyLines = false;
    bool onlySearch = false;
    bool onlyShapes = false;
    bool onlyAids = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--lines") && i + 1 < args.size()) {
            lines.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                lines << s.toInt();
        } else if (args[i] == QLatin1String("--reps") && i + 1 < args.size()) {
            reps = args[++i].toInt();
        } else if (args[i] == QLatin1String("--only-lines")) {
            onlyLines = true;
        } else if (args[i] == QLatin1String("--only-search")) {
            onlySearch = true;
        } else if (args[i] == QLatin1String("--only-shapes")) {
            onlyShapes = true;
        } else if (args[i] == QLatin1String("--window")) {
            inWindows = true;
        } else if (args[i] == QLatin1String("--only-aids")) {
            onlyAids = true;
        }
    }
    const QString self = QCoreApplication::applicationFilePath();
    const qint64 mb = 1000 * 1000;
    const int biggest = *std::max_element(sizes.begin(), sizes.end());
    const QString out = sampleDir() + QStringLiteral("/saved.htm");

    table() << QStringLiteral("Medians of %1 fresh processes; the limit is the raw read() or "
                              "write() of the same bytes.")
                   .arg(runs)
            << Qt::endl
            << Qt::endl;
    table() << "| figure | editor | limit (ms) | ratio | target |" << Qt::endl;
    table() << "|---|---|---|---|---|" << Qt::endl;

    if (onlyLines)
        return lineRows(self, lines, runs, reps);
    if (onlySearch) {
        searchRows(self, biggest, runs);
        return 0;
    }
    if (onlyShapes) {
        shapeRows(self, runs);
        return 0;
    }
    if (onlyAids) {
        aidRows(self, biggest, runs);
        return 0;
    }
    const auto start = medians(self, {QStringLiteral("start")}, runs);
    row(QStringLiteral("program start to first painted window"), start.value("start_ms"),
        QStringLiteral("ms"), -1, QStringLiteral("≤ 150 ms"));
    const double emptyKb = start.value("vmhwm_kb");

    for (int size : sizes) {
        const QString path = sample(size * mb, false);
        const auto read = medians(self, {QStringLiteral("raw-read"), path}, runs);
        const auto open = medians(self, {QStringLiteral("open"), path}, runs);
        const auto plain = medians(self, {QStringLiteral("plaintext"), path}, runs);
        const double limit = read.value("ms");
        row(QStringLiteral("open %1 MB to first paint").arg(size), open.value("ms"),
            QStringLiteral("ms"), limit, size == 100 ? QStringLiteral("≤ 3× read") : QString());
        row(QStringLiteral("QPlainTextEdit::setPlainText %1 MB").arg(size), plain.value("ms"),
            QStringLiteral("ms"), limit);
        const double bytes = size * double(mb);
        row(QStringLiteral("peak memory after open %1 MB, per byte").arg(size),
            (open.value("vmhwm_kb") - open.value("empty_vmhwm_kb")) * 1024 / bytes,
            QStringLiteral("B/B"), -1, size == 100 ? QStringLiteral("≤ 2.5") : QString());
        row(QStringLiteral("peak memory, QPlainTextEdit %1 MB, per byte").arg(size),
            (plain.value("vmhwm_kb") - plain.value("empty_vmhwm_kb")) * 1024 / bytes,
            QStringLiteral("B/B"));
        row(QStringLiteral("typed key in the middle of %1 MB").arg(size), open.value("edit_ms"),
            QStringLiteral("ms"), -1, QStringLiteral("≤ 2 ms"));
    }

    lineRows(self, lines, runs, reps);

    const QString big = sample(biggest * mb, false);
    const auto edits = medians(self, {QStringLiteral("edits"), big}, runs);
    for (const char *place : {"start", "middle", "end"}) {
        const QString p = QString::fromLatin1(place);
        row(QStringLiteral("typed key at the %1 of %2 MB").arg(p).arg(biggest),
            edits.value(p + QStringLiteral("_key_ms")), QStringLiteral("ms"), -1,
            QStringLiteral("≤ 2 ms"));
        row(QStringLiteral("tag wrap at the %1 of %2 MB").arg(p).arg(biggest),
            edits.value(p + QStringLiteral("_wrap_ms")), QStringLiteral("ms"), -1,
            QStringLiteral("≤ 2 ms"));
        row(QStringLiteral("hyperlink fragment at the %1 of %2 MB").arg(p).arg(biggest),
            edits.value(p + QStringLiteral("_fragment_ms")), QStringLiteral("ms"), -1,
            QStringLiteral("≤ 2 ms"));
    }
    row(QStringLiteral("Ctrl+End in %1 MB").arg(biggest), edits.value("ctrl_end_ms"),
        QStringLiteral("ms"), -1, QStringLiteral("≤ 100 ms"));
    const auto pages = medians(self, {QStringLiteral("pages"), big}, runs);
    row(QStringLiteral("a page of new lines painted in %1 MB").arg(biggest), pages.value("page_ms"),
        QStringLiteral("ms"), -1, QString());
    aidRows(self, biggest, runs);

    searchRows(self, biggest, runs);
    shapeRows(self, runs);

    const auto write = medians(self, {QStringLiteral("raw-write"), big, out}, runs);
    const auto save = medians(self, {QStringLiteral("save"), big, out}, runs);
    row(QStringLiteral("Save As %1 MB").arg(biggest), save.value("ms"), QStringLiteral("ms"),
        write.value("fsync_ms"), QStringLiteral("≤ 2× write"));
    table() << Qt::endl
            << QStringLiteral(
                   "Raw write of %1 MB: %2 ms without fsync, %3 ms with it (the safe save syncs, "
                   "so its limit includes the sync). Empty editor peak memory: %4 MiB.")
                   .arg(biggest)
                   .arg(write.value("ms"), 0, 'f', 0)
                   .arg(write.value("fsync_ms"), 0, 'f', 0)
                   .arg(emptyKb / 1024, 0, 'f', 1)
            << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        const QString name = QString::fromLocal8Bit(argv[2]);
        const QString a = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        const QString b = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
        if (name == QLatin1String("start"))
            return childStart(a.toDouble());
        if (name == QLatin1String("raw-read"))
            return childRawRead(a);
        if (name == QLatin1String("raw-write"))
            return childRawWrite(a, b);
        if (name == QLatin1String("plaintext"))
            return childPlainText(a);
        if (name == QLatin1String("open"))
            return childOpen(a);
        if (name == QLatin1String("edits"))
            return childEdits(a);
        if (name == QLatin1String("line"))
            return childLine(a, qMax(1, b.toInt()));
        if (name == QLatin1String("save"))
            return childSave(a, b);
        if (name == QLatin1String("aids") && argc > 5)
            return childAids(a, b.toDouble(), std::strcmp(argv[5], "on") == 0, 10);
        if (name == QLatin1String("search"))
            return childSearch(a);
        if (name == QLatin1String("pages"))
            return childPages(a);
        if (name == QLatin1String("check"))
            return childCheck(a);
        if (name == QLatin1String("shape"))
            return childShape(a);
        if (name == QLatin1String("replace-all"))
            return childReplaceAll(a, b, argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());
        return 2;
    }
    QCoreApplication app(argc, argv);
    return orchestrate(QCoreApplication::arguments().mid(1));
}
