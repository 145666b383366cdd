// SPDX-License-Identifier: GPL-3.0-or-later
// HTML colours for documents with very long lines (a minified page is one line of a
// megabyte or more).
//
// The text box lays out a changed line whole: it measures it piece by piece, a piece being
// a run of one style (long runs cut at about 100 bytes), and it keeps the measurements of
// pieces shorter than 30 bytes in a cache keyed on the style and the bytes. Running text
// coloured as one style makes pieces of 50 to 100 bytes that never repeat, so every edit
// measures the whole line again. Here words and the gaps between them take two styles
// that look the same, so a piece is one word or one gap: the same few thousand pieces
// recur all along the line and their measurements come from the cache.
//
// The styles are those of the HTML colouring, so the colours are the same.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <functional>

namespace linecolouring {

// A line at least this long makes a document coloured here.
constexpr qint64 longLineFrom = 1 << 16;

// Laying out a line this long takes long enough to be noticed (about a tenth of a second
// and more), so the pointer shows the wait.
constexpr qint64 slowLayoutFrom = qint64(4) << 20;

// The most bytes a document may hold in long lines (of longLineFrom bytes and more),
// all of them together. The text box lays out a line whole whenever it shows it, at about
// 40 MB a second where its pieces are words, and holds six bytes for each byte laid out:
// every screen of lines, a long line alone as much as many at once, is then laid out in
// well under a second and in memory of a small part of the largest document. A document
// with more is refused as it is read.
//
// A byte beyond ASCII in a word of slowWordFrom bytes or more in a long line counts as
// nonAsciiWeight bytes. Shorter words recur and their measurements come from the text
// box's cache; a longer one (Chinese or Japanese text has no spaces, and a minified page
// may have none) is shaped by the toolkit a piece at a time, measured at 10 to 40 times
// the cost of ASCII (the most where no installed font has the characters), so that a
// line of it as long as an ASCII one would hold the window for many seconds on every key.
constexpr qint64 longLinesUpTo = qint64(20) << 20;
constexpr qint64 nonAsciiWeight = 32;
constexpr qint64 slowWordFrom = 32;

// Follows a text piece by piece, as it is read, and counts the bytes of its long lines.
// CR and LF each end a line. A look per window of longLineFrom bytes where a line ends in
// it, so that a document of short lines costs next to nothing beside the read; the bytes
// of a line that runs across a window are weighed one by one.
class LineShape {
public:
    void feed(QByteArrayView piece);
    // The bytes so far in lines of at least longLineFrom bytes, the line still running
    // counted once it is that long.
    qint64 longBytes() const { return m_long; }
    // The same with each byte beyond ASCII in a long word counted as nonAsciiWeight
    // bytes: what is held to longLinesUpTo.
    qint64 longWeight() const { return m_long + m_longExtra; }

private:
    // The weight that the bytes in [from, to) add to their bytes, following the word
    // that runs on from the bytes before.
    qint64 weigh(const char *from, const char *to);
    void endLine();

    // Bytes of the line still running at the end of what was fed, and the weight they
    // add, counted only while it may turn out long.
    qint64 m_run = 0;
    qint64 m_runExtra = 0;
    qint64 m_long = 0;
    qint64 m_longExtra = 0;
    // Bytes of the word running at the end of what was fed, and those beyond ASCII.
    qint64 m_word = 0;
    qint64 m_wordHigh = 0;
};

// True when some line of the text is at least longLineFrom bytes long.
bool hasLongLine(QByteArrayView text);

// Calls found(begin, end) for each line of at least longLineFrom bytes in text, which
// begins at the start of a line, in order; end is where its line end (or the text) begins.
void forEachLongLine(QByteArrayView text,
                     const std::function<void(qsizetype begin, qsizetype end)> &found);

// True for the styles of running text: colouring may restart at a byte of one of them.
bool isRunningText(int style);

// How far before a changed byte colouring restarts at the least: a construct that begins
// further back ends before the change.
qsizetype restartDistance();

// Colours text that begins in running text: one style byte for each byte of text.
void colour(QByteArrayView text, char *styles);

// Only the words and the gaps between them, in the two styles of running text, for a
// document shown without colours.
void splitWords(QByteArrayView text, char *styles);

} // namespace linecolouring
