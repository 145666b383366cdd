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

namespace linecolouring {

// A line at least this long makes a document coloured here.
constexpr qint64 longLineFrom = 1 << 16;

// Laying out a line this long takes long enough to be noticed (about a tenth of a second
// and more), so the pointer shows the wait.
constexpr qint64 slowLayoutFrom = qint64(4) << 20;

// True when some line of the text is at least longLineFrom bytes long.
bool hasLongLine(QByteArrayView text);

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

// Documents up to this size keep style bytes for a long line even when they are too large
// to colour, so that its pieces are words all the same.
constexpr qint64 wordsUpTo = qint64(64) << 20;

} // namespace linecolouring
