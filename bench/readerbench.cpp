// SPDX-License-Identifier: GPL-3.0-or-later
// What a key costs while a screen reader listens: a key typed at the end of a 10 MB
// document beside the same in 2 KB, until the inserted-text and caret events, and the
// queries a reader makes after them (character count, the line, word and character at
// the caret, the caret's offset and its extents), and the whole text and the second half
// of it as a reader asks for them after a key. Medians of many keys, in ms.

#include "accessibilityon.h"
#include "buffer/documentbuffer.h"
#include "fixtures.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Shared by measure(), which restarts the clock for each key, and listen(), which notes the times
// in nanoseconds. They are globals because the update handler is a plain function with no context
// of its own; -1 means that the event has not come yet.
QElapsedTimer clock;
qint64 insertedAt = -1;
qint64 caretAt = -1;

// Keeps the first event of each kind after a key; later ones leave the time as it is.
void listen(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextInserted && insertedAt < 0)
        insertedAt = clock.nsecsElapsed();
    if (event->type() == QAccessible::TextCaretMoved && caretAt < 0)
        caretAt = clock.nsecsElapsed();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Adds whole lines only, so no multi-byte character is cut and the result can run over by less
// than a line: for 2048 bytes, 42 lines of 49 bytes make 2058.
QByteArray document(qint64 bytes)
{
    const QByteArray line(
        "<P>Eine Zeile mit \xc3\xa4 und \xe2\x82\xac, ganz gew\xc3\xb6hnlich.\r\n");
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

// Medians in milliseconds. measure() fills them by position, so the order here must match its
// return statement.
struct Figures {
    double insertEvent = 0;
    double caretEvent = 0;
    double queries = 0;
    double wholeText = 0;
    double longRange = 0;
};

Figures measure(qint64 bytes, int keys)
{
    DocumentBuffer buffer(nullptr);
    buffer.resize(800, 600);
    buffer.show();
    if (!QTest::qWaitForWindowExposed(&buffer))
        qFatal("the text box never showed");
    buffer.setFocus();
    fixtures::setBytes(buffer, document(bytes));
    buffer.setSelectionStart(buffer.length());
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(&buffer)->textInterface();
    // Handles what showing and filling the box left queued, so that the first key does not pay for
    // it.
    QCoreApplication::processEvents();
    std::vector<double> inserted, moved, queried, whole, range;
    int sink = 0;
    for (int i = 0; i < keys; ++i) {
        // Must come before the click: listen() ignores an event whose time is already set.
        insertedAt = caretAt = -1;
        clock.start();
        QTest::keyClick(&buffer, Qt::Key_X);
        // There is no time limit here; only a caret event seen by listen() ends the loop.
        while (caretAt < 0)
            QCoreApplication::processEvents();
        inserted.push_back(insertedAt / 1e6);
        moved.push_back(caretAt / 1e6);
        QElapsedTimer q;
        q.start();
        int start = 0, end = 0;
        const int caret = text->cursorPosition();
        sink += text->characterCount();
        sink += int(text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end).size());
        // The caret stands after the last character, so the word and the character are asked for
        // one place before it.
        sink += int(text->textAtOffset(caret - 1, QAccessible::WordBoundary, &start, &end).size());
        sink += int(text->textAtOffset(caret - 1, QAccessible::CharBoundary, &start, &end).size());
        sink += text->characterRect(caret).width();
        queried.push_back(q.nsecsElapsed() / 1e6);
        // Restarts the timer, so that each figure covers its own query alone.
        q.start();
        sink += int(text->text(0, -1).size());
        whole.push_back(q.nsecsElapsed() / 1e6);
        q.start();
        sink += int(text->text(caret / 2, caret).size());
        range.push_back(q.nsecsElapsed() / 1e6);
    }
    // Gives the summed sizes a use, so that the sum is not dropped as dead code; at most it prints
    // an empty line.
    if (sink == 42)
        std::puts("");
    return {median(inserted), median(moved), median(queried), median(whole), median(range)};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!testutil::setAccessibilityActive(true)) {
        std::fprintf(stderr, "this platform has no accessibility\n");
        return 1;
    }
    // Has to be in place before measure() runs, which would otherwise wait forever for its first
    // caret event.
    QAccessible::installUpdateHandler(listen);
    const int keys = 50;
    const Figures small = measure(2 * 1024, keys);
    const Figures large = measure(10 * 1024 * 1024, keys);
    QTextStream out(stdout);
    out << "A key at the end of the document while a reader listens; medians of " << keys
        << " keys, ms.\n\n"
        << "| figure | 2 KB | 10 MB | difference |\n|---|---|---|---|\n";
    // The last column is large minus small, the part of the cost that comes with size: 0.200 and
    // 0.500 give 0.300.
    const auto row = [&out](const char *figure, double a, double b) {
        out << "| " << figure << " | " << QString::number(a, 'f', 3) << " | "
            << QString::number(b, 'f', 3) << " | " << QString::number(b - a, 'f', 3) << " |\n";
    };
    row("key to the inserted-text event", small.insertEvent, large.insertEvent);
    row("key to the caret event", small.caretEvent, large.caretEvent);
    row("the reader's queries after it", small.queries, large.queries);
    row("the whole text", small.wholeText, large.wholeText);
    row("the second half of the text", small.longRange, large.longRange);
    return 0;
}
