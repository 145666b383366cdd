// SPDX-License-Identifier: GPL-3.0-or-later
// Searching and replacing in the document buffer's bytes, and its lines as the text box
// counts them (CR LF, LF and a lone CR each end a line). Nothing here copies the document.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class DocumentBuffer;

namespace textsearch {

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    // An ECMAScript regular expression, matched within one line at a time.
    bool regex = false;
};

struct Match {
    qint64 start = -1;
    qint64 length = 0;
    bool found() const { return start >= 0; }
    qint64 end() const { return start + length; }
};

// Why the regular expression cannot be used, or an empty text when it can.
QString regexError(const QByteArray &pattern);

// The first match lying wholly within [from, to) when from <= to; the last one within
// [to, from) when from > to. pattern is in the buffer's encoding and not empty.
Match find(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
           qint64 from, qint64 to);

// Replaces the match, which find() has just returned for the same pattern and options,
// with replacement; in a regular expression \0 to \9 stand for its groups. Returns the
// end of the replacement. One undo step.
qint64 replace(DocumentBuffer &buffer, const Match &match, const QByteArray &pattern,
               const QByteArray &replacement, const Options &options);

// Replaces every match in the whole document as one undo step and returns how many there
// were. keepUp runs now and then so the window can repaint during a long run.
qint64 replaceAll(DocumentBuffer &buffer, const QByteArray &pattern, const QByteArray &replacement,
                  const Options &options, const std::function<void()> &keepUp = {});

// Lines are counted from 1.
qint64 lineCount(const DocumentBuffer &buffer);
qint64 lineAt(const DocumentBuffer &buffer, qint64 position);
qint64 lineStart(const DocumentBuffer &buffer, qint64 line);
// Where the line's text ends, before its line end.
qint64 lineEnd(const DocumentBuffer &buffer, qint64 line);
// The position one character further on (a CR LF is one).
qint64 positionAfter(const DocumentBuffer &buffer, qint64 position);
// The position of the character column (counted from 1, a tab reaching the next multiple
// of tabWidth) on the line, or the line's end when it is shorter.
qint64 positionAtColumn(const DocumentBuffer &buffer, qint64 line, qint64 column, int tabWidth = 8);
// Selects the range and scrolls it into view.
void showRange(DocumentBuffer &buffer, qint64 start, qint64 length);

} // namespace textsearch
