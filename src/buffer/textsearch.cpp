// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/textsearch.h"

#include "buffer/documentbuffer.h"

#include <QElapsedTimer>

#include <array>
#include <cstring>
#include <regex>

namespace textsearch {

namespace {

using Sci = QsciScintillaBase;

unsigned long u(qint64 v)
{
    return static_cast<unsigned long>(v);
}

long l(qint64 v)
{
    return static_cast<long>(v);
}

bool isWordByte(unsigned char c)
{
    // Bytes of characters beyond ASCII count as letters, as the text box's own word
    // movement takes them.
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z') || c == '_';
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Maps every byte to the one it is compared as.
using Fold = std::array<unsigned char, 256>;

Fold makeFold(bool matchCase, bool latin1)
{
    Fold fold{};
    for (int c = 0; c < 256; ++c)
        fold[c] = static_cast<unsigned char>(c);
    if (matchCase)
        return fold;
    for (int c = 'A'; c <= 'Z'; ++c)
        fold[c] = static_cast<unsigned char>(c - 'A' + 'a');
    // In the single-byte mode the letters of Latin-1 have their cases too (but for the
    // multiplication sign, which sits among the capitals).
    if (latin1)
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                fold[c] = static_cast<unsigned char>(c + 0x20);
    return fold;
}

unsigned char byteAt(const DocumentBuffer &buffer, qint64 position)
{
    return static_cast<unsigned char>(buffer.SendScintilla(Sci::SCI_GETCHARAT, u(position)));
}

bool wholeWordAt(const DocumentBuffer &buffer, qint64 start, qint64 end)
{
    if (start > 0 && isWordByte(byteAt(buffer, start - 1)))
        return false;
    return end >= buffer.length() || !isWordByte(byteAt(buffer, end));
}

// A plain search over the bytes themselves (Horspool's algorithm, forwards or backwards),
// much faster than the component's character-by-character search on large documents.
Match findBytes(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
                qint64 from, qint64 to)
{
    const bool backward = from > to;
    const qint64 begin = backward ? to : from;
    const qint64 n = (backward ? from : to) - begin;
    const qint64 m = pattern.size();
    if (m == 0 || m > n)
        return {};
    const auto *text = reinterpret_cast<const unsigned char *>(
        buffer.SendScintilla(Sci::SCI_GETRANGEPOINTER, u(begin), l(n)));
    if (!text)
        return {};
    const Fold fold = makeFold(options.matchCase, !buffer.isUtf8());
    QByteArray folded(pattern);
    auto *p = reinterpret_cast<unsigned char *>(folded.data());
    for (qint64 i = 0; i < m; ++i)
        p[i] = fold[p[i]];
    auto equalAt = [&](qint64 pos) {
        for (qint64 i = 0; i < m; ++i)
            if (fold[text[pos + i]] != p[i])
                return false;
        return true;
    };
    auto accept = [&](qint64 pos) {
        return equalAt(pos) &&
               (!options.wholeWord || wholeWordAt(buffer, begin + pos, begin + pos + m));
    };

    std::array<qint64, 256> skip;
    skip.fill(m);
    if (!backward && options.matchCase) {
        // Exact bytes: the C library's search, which compares many bytes at once.
        const auto *at = text;
        while (const void *hit = memmem(at, size_t(n - (at - text)), p, size_t(m))) {
            const qint64 pos = static_cast<const unsigned char *>(hit) - text;
            if (!options.wholeWord || wholeWordAt(buffer, begin + pos, begin + pos + m))
                return {begin + pos, m};
            at = text + pos + 1;
            if (n - (at - text) < m)
                break;
        }
        return {};
    }
    if (!backward) {
        for (qint64 i = 0; i + 1 < m; ++i)
            skip[p[i]] = m - 1 - i;
        // The shift for each byte as it stands in the text, 0 where it may end a match, so
        // that the loop reads one table per step.
        std::array<qint64, 256> step;
        for (int c = 0; c < 256; ++c)
            step[c] = fold[c] == p[m - 1] ? 0 : skip[fold[c]];
        const qint64 afterCandidate = skip[p[m - 1]];
        for (qint64 pos = 0; pos <= n - m;) {
            const qint64 shift = step[text[pos + m - 1]];
            if (shift) {
                pos += shift;
                continue;
            }
            if (accept(pos))
                return {begin + pos, m};
            pos += afterCandidate;
        }
    } else {
        for (qint64 i = m - 1; i >= 1; --i)
            skip[p[i]] = i;
        for (qint64 pos = n - m; pos >= 0;) {
            const unsigned char first = fold[text[pos]];
            if (first == p[0] && accept(pos))
                return {begin + pos, m};
            pos -= skip[first];
        }
    }
    return {};
}

// One character of UTF-8 at text[i] (of n bytes): its code point, and how many bytes it
// takes. A byte that starts no valid character stands for itself alone.
char32_t decodeAt(const unsigned char *text, qint64 n, qint64 i, int &bytes)
{
    const unsigned char c = text[i];
    bytes = 1;
    const int more = c >= 0xF0 && c < 0xF5   ? 3
                     : c >= 0xE0 && c < 0xF0 ? 2
                     : c >= 0xC2 && c < 0xE0 ? 1
                                             : 0;
    if (c < 0x80)
        return c;
    if (more == 0)
        return 0xDC00 + c;
    char32_t cp = c & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if (i + k >= n || (text[i + k] & 0xC0) != 0x80)
            return 0xDC00 + c;
        cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    bytes = more + 1;
    return cp;
}

// Letters beyond ASCII in either case, in a UTF-8 document: the characters are decoded and
// case-folded as the search goes, never the whole text at once.
Match findFolded(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
                 qint64 from, qint64 to)
{
    const bool backward = from > to;
    const qint64 begin = backward ? to : from;
    const qint64 n = (backward ? from : to) - begin;
    const QList<uint> wanted = QString::fromUtf8(pattern).toCaseFolded().toUcs4();
    if (wanted.isEmpty() || n <= 0)
        return {};
    const auto *text = reinterpret_cast<const unsigned char *>(
        buffer.SendScintilla(Sci::SCI_GETRANGEPOINTER, u(begin), l(n)));
    if (!text)
        return {};
    auto fold = [](char32_t c) { return c >= 0xDC00 && c < 0xDD00 ? c : QChar::toCaseFolded(c); };
    Match last;
    for (qint64 pos = 0; pos < n;) {
        int step = 1;
        const char32_t first = fold(decodeAt(text, n, pos, step));
        if (first == wanted[0]) {
            qint64 at = pos + step;
            qsizetype k = 1;
            for (; k < wanted.size() && at < n; ++k) {
                int bytes = 1;
                if (fold(decodeAt(text, n, at, bytes)) != wanted[k])
                    break;
                at += bytes;
            }
            if (k == wanted.size() &&
                (!options.wholeWord || wholeWordAt(buffer, begin + pos, begin + at))) {
                last = {begin + pos, at - pos};
                if (!backward)
                    return last;
            }
        }
        pos += step;
    }
    return last;
}

QByteArray regexPattern(const QByteArray &pattern, const Options &options)
{
    return options.wholeWord ? "\\b(?:" + pattern + ")\\b" : pattern;
}

// The component's own search, for regular expressions. It leaves the target on the match
// with its groups.
Match findInTarget(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
                   qint64 from, qint64 to)
{
    int flags = options.matchCase ? Sci::SCFIND_MATCHCASE : 0;
    QByteArray wanted = pattern;
    if (options.regex) {
        flags |= Sci::SCFIND_REGEXP | Sci::SCFIND_CXX11REGEX;
        wanted = regexPattern(pattern, options);
    } else if (options.wholeWord) {
        flags |= Sci::SCFIND_WHOLEWORD;
    }
    buffer.SendScintilla(Sci::SCI_SETSEARCHFLAGS, u(flags));
    buffer.SendScintilla(Sci::SCI_SETTARGETRANGE, u(from), l(to));
    const long at =
        buffer.SendScintilla(Sci::SCI_SEARCHINTARGET, u(wanted.size()), wanted.constData());
    if (at < 0)
        return {};
    const long end = buffer.SendScintilla(Sci::SCI_GETTARGETEND);
    return {at, end - at};
}

} // namespace

QString regexError(const QByteArray &pattern)
{
    if (pattern.isEmpty())
        return QStringLiteral("the expression is empty");
    try {
        std::regex check(pattern.constData(), pattern.size(), std::regex::ECMAScript);
    } catch (const std::regex_error &e) {
        switch (e.code()) {
        case std::regex_constants::error_paren:
            return QStringLiteral("a parenthesis is not matched");
        case std::regex_constants::error_brack:
            return QStringLiteral("a square bracket is not matched");
        case std::regex_constants::error_brace:
            return QStringLiteral("a brace is not matched");
        case std::regex_constants::error_badbrace:
            return QStringLiteral("a count in braces is not valid");
        case std::regex_constants::error_range:
            return QStringLiteral("a range of characters is not valid");
        case std::regex_constants::error_escape:
            return QStringLiteral("a backslash escape is not valid");
        case std::regex_constants::error_backref:
            return QStringLiteral("a back reference names no group");
        case std::regex_constants::error_badrepeat:
            return QStringLiteral("*, + or ? follows nothing it could repeat");
        case std::regex_constants::error_ctype:
            return QStringLiteral("a character class is not valid");
        default:
            return QStringLiteral("it cannot be understood");
        }
    }
    return {};
}

Match find(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
           qint64 from, qint64 to)
{
    const qint64 size = buffer.length();
    from = qBound<qint64>(0, from, size);
    to = qBound<qint64>(0, to, size);
    if (pattern.isEmpty())
        return {};
    if (options.regex)
        return findInTarget(buffer, pattern, options, from, to);
    if (!options.matchCase && buffer.isUtf8() && !isAscii(pattern))
        return findFolded(buffer, pattern, options, from, to);
    return findBytes(buffer, pattern, options, from, to);
}

qint64 replace(DocumentBuffer &buffer, const Match &match, const QByteArray &pattern,
               const QByteArray &replacement, const Options &options)
{
    buffer.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    bool replaced = false;
    if (options.regex) {
        // The groups come from the component's last search, so the match is found once
        // more from its own start.
        const Match again = findInTarget(buffer, pattern, options, match.start, buffer.length());
        if (again.start == match.start) {
            buffer.SendScintilla(Sci::SCI_REPLACETARGETRE, u(replacement.size()),
                                 replacement.constData());
            replaced = true;
        }
    }
    if (!replaced) {
        buffer.SendScintilla(Sci::SCI_SETTARGETRANGE, u(match.start), l(match.end()));
        buffer.SendScintilla(Sci::SCI_REPLACETARGET, u(replacement.size()),
                             replacement.constData());
    }
    const qint64 end = buffer.SendScintilla(Sci::SCI_GETTARGETEND);
    buffer.SendScintilla(Sci::SCI_ENDUNDOACTION);
    return end;
}

qint64 replaceAll(DocumentBuffer &buffer, const QByteArray &pattern, const QByteArray &replacement,
                  const Options &options, const std::function<void()> &keepUp)
{
    if (pattern.isEmpty())
        return 0;
    QElapsedTimer sinceKeptUp;
    sinceKeptUp.start();
    qint64 count = 0;
    qint64 from = 0;
    buffer.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    for (;;) {
        const Match match = find(buffer, pattern, options, from, buffer.length());
        if (!match.found())
            break;
        if (options.regex) {
            // The search has left the target on the match, with its groups.
            buffer.SendScintilla(Sci::SCI_REPLACETARGETRE, u(replacement.size()),
                                 replacement.constData());
        } else {
            buffer.SendScintilla(Sci::SCI_SETTARGETRANGE, u(match.start), l(match.end()));
            buffer.SendScintilla(Sci::SCI_REPLACETARGET, u(replacement.size()),
                                 replacement.constData());
        }
        ++count;
        from = buffer.SendScintilla(Sci::SCI_GETTARGETEND);
        // An empty match would be found again where it was; the search goes on one
        // character further.
        if (match.length == 0) {
            if (from >= buffer.length())
                break;
            from = buffer.SendScintilla(Sci::SCI_POSITIONAFTER, u(from));
        }
        if (keepUp && sinceKeptUp.elapsed() >= 50) {
            keepUp();
            sinceKeptUp.restart();
        }
    }
    buffer.SendScintilla(Sci::SCI_ENDUNDOACTION);
    return count;
}

qint64 lineCount(const DocumentBuffer &buffer)
{
    return buffer.SendScintilla(Sci::SCI_GETLINECOUNT);
}

qint64 lineAt(const DocumentBuffer &buffer, qint64 position)
{
    return buffer.SendScintilla(Sci::SCI_LINEFROMPOSITION, u(position)) + 1;
}

qint64 lineStart(const DocumentBuffer &buffer, qint64 line)
{
    line = qBound<qint64>(1, line, lineCount(buffer));
    return buffer.SendScintilla(Sci::SCI_POSITIONFROMLINE, u(line - 1));
}

qint64 lineEnd(const DocumentBuffer &buffer, qint64 line)
{
    line = qBound<qint64>(1, line, lineCount(buffer));
    return buffer.SendScintilla(Sci::SCI_GETLINEENDPOSITION, u(line - 1));
}

qint64 positionAfter(const DocumentBuffer &buffer, qint64 position)
{
    return buffer.SendScintilla(Sci::SCI_POSITIONAFTER, u(position));
}

qint64 positionAtColumn(const DocumentBuffer &buffer, qint64 line, qint64 column, int tabWidth)
{
    const qint64 start = lineStart(buffer, line);
    const qint64 end = lineEnd(buffer, line);
    if (end <= start)
        return start;
    const auto *text = reinterpret_cast<const unsigned char *>(
        buffer.SendScintilla(Sci::SCI_GETRANGEPOINTER, u(start), l(end - start)));
    const bool utf8 = buffer.isUtf8();
    qint64 col = 1;
    for (qint64 i = 0; i < end - start; ++i) {
        // A UTF-8 continuation byte belongs to the character before it.
        if (utf8 && (text[i] & 0xC0) == 0x80)
            continue;
        if (col >= column)
            return start + i;
        col = text[i] == '\t' ? ((col - 1) / tabWidth + 1) * tabWidth + 1 : col + 1;
    }
    return end;
}

void showRange(DocumentBuffer &buffer, qint64 start, qint64 length)
{
    const qint64 line = lineAt(buffer, start) - 1;
    buffer.SendScintilla(Sci::SCI_ENSUREVISIBLEENFORCEPOLICY, u(line));
    buffer.SendScintilla(Sci::SCI_SETSEL, u(start), l(start + length));
    buffer.SendScintilla(Sci::SCI_SCROLLRANGE, u(start + length), l(start));
}

} // namespace textsearch
