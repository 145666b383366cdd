// SPDX-License-Identifier: GPL-3.0-or-later
// A typed key with and without the journal of unsaved changes, in documents of 2 KB, 10 MB
// and 100 MB: the main window, a key as the window system delivers it, until the insertion
// is journalled (the bytes handed to the writer thread) and the text box has painted.
// Medians of 200 keys after the first, and the first key alone (which begins the journal).
//
//     tapestrel_journal_bench [--sizes 0.002,10,100] [--keys 200]

#include "buffer/documentbuffer.h"
#include "document/documentjournal.h"
#include "fixtures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// An event filter on one widget raises a flag at a paint event, and the wait runs the event loop
// until it is up. The filter sees the event before the widget does, but processEvents() returns
// only once the widget has handled it, so the drawing is inside the measured time.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) : m_widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint)
            painted = true;
        // False passes the event on; true would keep the widget from painting.
        return false;
    }
    void waitForNextPaint()
    {
        // A paint delivered before this call does not count. After 30 s without one the wait ends
        // quietly.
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

// Sorts its own copy. Of 200 values it takes index 100, the 101st smallest, without averaging the
// middle pair; no values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QByteArray sample(qint64 bytes)
{
    const QByteArray line =
        "<P>Some text of a page, <B>bold</B> and a <A HREF=\"x.htm\">link</A>.\r\n";
    // The division rounds down, so one line is added and the surplus cut: for 2000 bytes, 2000 /
    // 69 + 1 = 29 lines make 2001 bytes, and the cut drops the last LF.
    QByteArray text = line.repeated(bytes / line.size() + 1);
    text.truncate(bytes);
    return text;
}

struct Figures {
    double first = 0;
    double key = 0;
    double keyOnly = 0;
};

Figures measure(const QString &file, bool journalled, int keys)
{
    fixtures::ScriptedEditor editor(QSize(1280 * 15, 1024 * 15));
    editor.window.show();
    auto *watch = new PaintWatch(editor.text().viewport());
    // Declared after the editor, so destroyed before it: the journal holds on to nothing of an
    // editor already gone.
    std::unique_ptr<DocumentJournal> journal;
    if (journalled)
        journal = std::make_unique<DocumentJournal>(&editor.text(), editor.window.files());
    editor.open(file);
    DocumentBuffer &text = editor.text();
    text.setSelectionStart(text.length() / 2);
    text.setFocus();
    // Asks for a paint to wait on, so that drawing left over from the opening is not charged to
    // the first key.
    editor.text().update();
    watch->waitForNextPaint();

    std::vector<double> all, only;
    Figures f;
    // Types one key more than asked for: 200 gives 201 clicks, the first kept out of the medians.
    for (int i = 0; i <= keys; ++i) {
        QElapsedTimer t;
        t.start();
        QTest::keyClick(&text, Qt::Key_A);
        const double handled = double(t.nsecsElapsed()) / 1e6;
        watch->waitForNextPaint();
        const double painted = double(t.nsecsElapsed()) / 1e6;
        if (i == 0) {
            f.first = painted;
            continue;
        }
        all.push_back(painted);
        only.push_back(handled);
    }
    // Comes after the last reading, so its cost is in no figure.
    if (journal)
        journal->flush();
    f.key = median(all);
    f.keyOnly = median(only);
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("sizes"), QStringLiteral("sizes in MB"),
                      QStringLiteral("list"), QStringLiteral("0.002,10,100")});
    parser.addOption({QStringLiteral("keys"), QStringLiteral("keys per figure"),
                      QStringLiteral("n"), QStringLiteral("200")});
    parser.process(app);
    const int keys = parser.value(QStringLiteral("keys")).toInt();

    QTemporaryDir dir;
    // Set before the first editor is made, so that state and cache folders looked up through these
    // variables lie in the temporary folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    std::printf("| document | journal | first key (ms) | key to paint (ms) | key handled (ms) |\n"
                "|---|---|---|---|---|\n");
    for (const QString &size : parser.value(QStringLiteral("sizes")).split(QLatin1Char(','))) {
        const qint64 bytes = qint64(size.toDouble() * 1e6);
        const QString file = dir.filePath(QStringLiteral("sample-%1.htm").arg(size));
        fixtures::writeFile(file, sample(bytes));
        for (bool journalled : {false, true}) {
            const Figures f = measure(file, journalled, keys);
            std::printf("| %s MB | %s | %.3f | %.3f | %.3f |\n", qPrintable(size),
                        journalled ? "on" : "off", f.first, f.key, f.keyOnly);
            std::fflush(stdout);
        }
    }
    return 0;
}
