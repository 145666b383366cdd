// SPDX-License-Identifier: GPL-3.0-or-later
// Searching and replacing in the document buffer's bytes, and its lines as the text box
// counts them (CR LF, LF and a lone CR each end a line). A search reads the document where
// it stands, without a copy; Replace All builds the replaced stretch anew in one pass.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class DocumentBuffer;

namespace textsearch {

struct Options {
    bool matchCase = false;
    bool wholeWord = false;
    // A regular expression in Perl's syntax (PCRE2), over the whole document at once: a
    // match may cross line ends, which \r, \n, \R, \s and negated classes such as [^x]
    // match (. does not). ^ and $ stand at the start and end of every line whatever ends
    // it, but never between the CR and LF of a CR LF, and no match starts or ends there.
    bool regex = false;
};

struct Match {
    qint64 start = -1;
    qint64 length = 0;
    bool found() const { return start >= 0; }
    qint64 end() const { return start + length; }
};

// How a search or a Replace All ended.
enum class Status {
    Done,
    // A stop was asked for before the end.
    Stopped,
    // The regular expression took the most work, or the most memory, that one place in the
    // text may take; the search ends there.
    TooMuchWork,
    TooMuchMemory,
    // Replacing would make the document larger than the limit it was given.
    TooLarge,
    // Replacing would put more bytes in long lines than a document may hold (see
    // linecolouring::longLinesUpTo): the text box would hold the window laying them out.
    LinesTooLong,
    // The memory ran out.
    OutOfMemory,
};

// Shared by a search running on a worker thread and the thread waiting for it: a request
// to stop, and how far the search has come.
class Progress {
public:
    void stop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return m_stop.load(std::memory_order_relaxed); }
    // The search now goes over [begin, end), backwards when begin > end.
    void start(qint64 begin, qint64 end);
    void reach(qint64 position) { m_at.store(position, std::memory_order_relaxed); }
    // How much of that range is behind it, from 0 to 100.
    int percent() const;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_begin{0};
    std::atomic<qint64> m_end{0};
    std::atomic<qint64> m_at{0};
};

// The matches of one pattern in one text, the document's bytes, which must not change
// while it reads them. It touches nothing else, so it may run on a worker thread; one
// thread at a time.
class Searcher {
public:
    // pattern is in the document's encoding: UTF-8 when utf8, else single bytes.
    Searcher(QByteArrayView text, const QByteArray &pattern, const Options &options, bool utf8);
    ~Searcher();
    Searcher(const Searcher &) = delete;
    Searcher &operator=(const Searcher &) = delete;

    // Why the pattern cannot be searched for (an empty text when it can): the reasons
    // "Not a valid regular expression: %1." gives.
    QString error() const { return m_error; }
    // The same pattern in the text as it now stands.
    void setText(QByteArrayView text);
    QByteArrayView text() const { return m_text; }

    // The first match lying wholly within [from, to) when from <= to; the last one within
    // [to, from) when from > to (in a regular expression, the last of those found one after
    // the other from a line's start, and an empty one at from counts too). Progress, when given,
    // follows the search and can stop it; status() then says why nothing was found.
    Match find(qint64 from, qint64 to, Progress *progress = nullptr);
    Status status() const { return m_status; }

    // Appends what takes the place of the match find() last returned: replacement itself,
    // or in a regular expression with \0 to \9 standing for its groups, \\ for a
    // backslash and \a \b \f \n \r \t \v for those control characters.
    void appendReplacement(QByteArray &out, const QByteArray &replacement) const;

    // The position one character further on (a CR LF is one).
    qint64 positionAfter(qint64 position) const;

private:
    struct Regex;
    bool endsLine(qint64 position) const;
    bool wholeWordAt(qint64 start, qint64 end) const;
    Match plain(qint64 from, qint64 to, Progress *progress);
    Match bytesIn(qint64 begin, qint64 end, bool backward) const;
    Match foldedIn(qint64 begin, qint64 end, bool backward) const;
    Match regexForward(qint64 from, qint64 to, Progress *progress);
    Match regexBackward(qint64 from, qint64 to, Progress *progress);
    qint64 lineStartNear(qint64 position, qint64 reach) const;
    int exec(qint64 start, qint64 subjectEnd, qint64 lastStart, quint32 flags);
    Match lastMatch() const;
    void adapt(qint64 &slice, qint64 elapsedMs, qint64 largest) const;

    QByteArrayView m_text;
    QByteArray m_pattern;
    Options m_options;
    bool m_utf8 = false;
    QString m_error;
    Status m_status = Status::Done;
    // The plain search's tables, made once for all the searches of one Replace All.
    struct Plain;
    std::unique_ptr<Plain> m_plain;
    std::unique_ptr<Regex> m_regex;
    // How many starting places one call of the regular expression engine tries, so that a
    // stop is seen between calls; it grows while the calls are quick.
    qint64 m_slice = 0;
};

// Every match of a Replace All, replaced: the stretches of the text that change, each
// with the bytes that take its place. Matches close together share one stretch with the
// bytes between them, so that millions of them make a few long stretches, while those
// far apart stay apart and the long runs between them are not touched.
struct Replaced {
    struct Piece {
        qint64 start = 0;
        qint64 end = 0;
        // Where its new bytes start in bytes; they run to the next piece's, or to the end.
        qint64 offset = 0;
    };
    Status status = Status::Done;
    qint64 count = 0;
    std::vector<Piece> pieces;
    QByteArray bytes;
};

// Builds them in one pass over the searcher's text, without changing it. When the document
// would grow past limit bytes or hold too much in long lines, memory runs out or the
// search does not end, status says so and nothing is built.
Replaced replaceAll(Searcher &searcher, const QByteArray &replacement, qint64 limit,
                    Progress *progress = nullptr);

// Puts them into the buffer whose text they were built from, all at once as one undo
// step. False when there is not memory enough for it; the document is then as it was.
bool put(DocumentBuffer &buffer, const Replaced &replaced);

// find() over the buffer's text as it now stands. pattern is in the buffer's encoding.
Match find(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
           qint64 from, qint64 to);

// Puts bytes in the place of the match as one undo step and returns where they end.
qint64 replaceMatch(DocumentBuffer &buffer, const Match &match, const QByteArray &bytes);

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
