// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/textsearch.h"

#include "buffer/documentbuffer.h"
#include "buffer/linecolouring.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QList>

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <time.h>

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

char32_t foldedChar(char32_t c)
{
    return c >= 0xDC00 && c < 0xDD00 ? c : QChar::toCaseFolded(c);
}

// The plain search goes over the text in windows of this many bytes, so that a stop is
// seen between them.
constexpr qint64 plainWindow = qint64(8) << 20;

// Matches no further apart than this share one piece of a Replace All: the text box
// takes a few microseconds for each replacement, and about ten nanoseconds for each byte
// it takes out and puts back.
constexpr qint64 joinedGap = 256;

// The regular expression engine's limits, for each place in the text where a match is
// tried (it counts afresh at each, with or without the JIT): the steps one place may take,
// four for every byte of the document but never fewer than 10 million, the engine's own
// default, so that ordinary expressions run through 100 MB (a lazy [\s\S]*? across all of
// it takes about one step a byte) while nested repeats such as (.*)*x end within a second
// or two; and the memory its backtracking may hold, on the JIT's own stack (reserved, and
// taken only as it is used) or in the interpreter's heap.
constexpr qint64 leastSteps = 10'000'000;
constexpr qint64 stepsPerByte = 4;
constexpr size_t jitStackStart = size_t(32) << 10;
constexpr size_t jitStackMost = size_t(512) << 20;
constexpr uint32_t heapMostKib = 512 * 1024;

uint32_t stepsFor(qint64 size)
{
    return uint32_t(
        qBound<qint64>(leastSteps, stepsPerByte * size, std::numeric_limits<uint32_t>::max()));
}

// The starting places one call of the engine tries: at first, and at most (the calls grow
// while they are quick and shrink when one takes long); and the most a backward search's
// window grows to, or reaches back for the start of its first line.
constexpr qint64 firstSlice = 4096;
constexpr qint64 mostSlice = qint64(64) << 20;
constexpr qint64 mostBackWindow = qint64(1) << 20;

// The reason for the engine's compile error, in the words the window has always used.
QString reasonFor(int code)
{
    switch (code) {
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
    case PCRE2_ERROR_MISSING_CONDITION_CLOSING:
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
    case PCRE2_ERROR_PARENS_QUERY_R_MISSING_CLOSING:
        return QStringLiteral("a parenthesis is not matched");
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return QStringLiteral("a square bracket is not matched");
    case PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE:
        return QStringLiteral("a brace is not matched");
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return QStringLiteral("a count in braces is not valid");
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return QStringLiteral("a range of characters is not valid");
    case PCRE2_ERROR_END_BACKSLASH:
    case PCRE2_ERROR_END_BACKSLASH_C:
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
    case PCRE2_ERROR_OCTAL_BYTE_TOO_BIG:
    case PCRE2_ERROR_BACKSLASH_G_SYNTAX:
    case PCRE2_ERROR_INVALID_OCTAL:
    case PCRE2_ERROR_INVALID_HEXADECIMAL:
    case PCRE2_ERROR_BACKSLASH_C_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_K_SYNTAX:
    case PCRE2_ERROR_BACKSLASH_N_IN_CLASS:
    case PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG:
    case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS:
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
    case PCRE2_ERROR_BACKSLASH_C_LIBRARY_DISABLED:
        return QStringLiteral("a backslash escape is not valid");
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
    case PCRE2_ERROR_ZERO_RELATIVE_REFERENCE:
    case PCRE2_ERROR_BAD_RELATIVE_REFERENCE:
    case PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED:
        return QStringLiteral("a back reference names no group");
    case PCRE2_ERROR_QUANTIFIER_INVALID:
    case PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT:
        return QStringLiteral("*, + or ? follows nothing it could repeat");
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
    case PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING:
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
    case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return QStringLiteral("a character class is not valid");
    default:
        return QStringLiteral("it cannot be understood");
    }
}

// The options that may only open a pattern, such as (*UCP) or (*LIMIT_MATCH=1000).
bool isOpeningOption(QByteArrayView name)
{
    static const char *const names[] = {"UTF",
                                        "UCP",
                                        "NO_AUTO_POSSESS",
                                        "NO_DOTSTAR_ANCHOR",
                                        "NO_JIT",
                                        "NO_START_OPT",
                                        "NOTEMPTY",
                                        "NOTEMPTY_ATSTART",
                                        "CR",
                                        "LF",
                                        "CRLF",
                                        "ANYCRLF",
                                        "ANY",
                                        "NUL",
                                        "BSR_ANYCRLF",
                                        "BSR_UNICODE"};
    for (const char *n : names)
        if (name == QByteArrayView(n))
            return true;
    return name.startsWith("LIMIT_");
}

// The pattern as the engine is given it: the user's, valid on its own, within a group
// that neither a match's start nor its end may lie between the CR and LF of a CR LF (the
// caret never stands there), and within \b for a whole word. The opening options stay in
// front, \E ends a \Q quote the pattern leaves open, and a line feed ends a # comment of
// the extended syntax that would otherwise take the closing parenthesis.
QByteArray wrapped(const QByteArray &pattern, bool wholeWord, bool endComment)
{
    qsizetype body = 0;
    while (pattern.mid(body).startsWith("(*")) {
        const qsizetype close = pattern.indexOf(')', body);
        if (close < 0 ||
            !isOpeningOption(QByteArrayView(pattern).sliced(body + 2, close - body - 2)))
            break;
        body = close + 1;
    }
    const QByteArray notInCrLf("(?!(?<=\\r)\\n)");
    const QByteArray edge = wholeWord ? QByteArray("\\b") : QByteArray();
    return pattern.left(body) + notInCrLf + edge + "(?:" + pattern.mid(body) + "\\E" +
           (endComment ? "\n" : "") + ")" + edge + notInCrLf;
}

pcre2_code *compiled(const QByteArray &pattern, uint32_t options, int &error)
{
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    if (!context) {
        error = PCRE2_ERROR_HEAP_FAILED;
        return nullptr;
    }
    // Lines end as the text box ends them.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_bsr(context, PCRE2_BSR_ANYCRLF);
    PCRE2_SIZE offset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                                     PCRE2_SIZE(pattern.size()), options, &error, &offset, context);
    pcre2_compile_context_free(context);
    return code;
}

// Milliseconds from the system's coarse clock: enough to tell a quick call of the engine
// from a slow one, and it costs next to nothing to read, once for every match.
qint64 coarseMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Where a trial allocation goes, so that the compiler keeps it.
const void *volatile trialSeen = nullptr;

void keepTrial(const void *trial)
{
    trialSeen = trial;
}

Status statusOf(int error)
{
    switch (error) {
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
        return Status::TooMuchMemory;
    case PCRE2_ERROR_NOMEMORY:
        return Status::OutOfMemory;
    default:
        // PCRE2_ERROR_MATCHLIMIT; none of the others can come from the calls made here.
        return Status::TooMuchWork;
    }
}

} // namespace

void Progress::start(qint64 begin, qint64 end)
{
    m_begin.store(begin, std::memory_order_relaxed);
    m_end.store(end, std::memory_order_relaxed);
    m_at.store(begin, std::memory_order_relaxed);
}

int Progress::percent() const
{
    const qint64 begin = m_begin.load(std::memory_order_relaxed);
    const qint64 end = m_end.load(std::memory_order_relaxed);
    const qint64 at = m_at.load(std::memory_order_relaxed);
    if (begin == end)
        return 0;
    return int(qBound(qint64(0), 100 * (at - begin) / (end - begin), qint64(100)));
}

// The plain search's tables: how bytes compare, and how far Horspool's algorithm moves on.
struct Searcher::Plain {
    Fold fold{};
    // The pattern as its bytes are compared.
    QByteArray folded;
    // Forwards: the shift for each byte as it stands in the text, 0 where it may end a
    // match, so that the loop reads one table per step.
    std::array<qint64, 256> step{};
    qint64 afterCandidate = 0;
    // Backwards: the shift for each byte that starts the window.
    std::array<qint64, 256> skipBack{};
    // Letters beyond ASCII in either case, in a UTF-8 document: the pattern's characters
    // case-folded, the text's folded as the search goes, never the whole text at once.
    bool byCharacter = false;
    QList<uint> wanted;
};

struct Searcher::Regex {
    pcre2_code *code = nullptr;
    bool jit = false;
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;
    ~Regex()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

Searcher::Searcher(QByteArrayView text, const QByteArray &pattern, const Options &options,
                   bool utf8)
    : m_text(text), m_pattern(pattern), m_options(options), m_utf8(utf8), m_slice(firstSlice)
{
    if (!options.regex) {
        m_plain = std::make_unique<Plain>();
        Plain &p = *m_plain;
        p.byCharacter = !options.matchCase && utf8 && !isAscii(pattern);
        if (p.byCharacter) {
            p.wanted = QString::fromUtf8(pattern).toCaseFolded().toUcs4();
            return;
        }
        p.fold = makeFold(options.matchCase, !utf8);
        p.folded = pattern;
        const qint64 m = pattern.size();
        auto *f = reinterpret_cast<unsigned char *>(p.folded.data());
        for (qint64 i = 0; i < m; ++i)
            f[i] = p.fold[f[i]];
        if (m == 0)
            return;
        std::array<qint64, 256> skip;
        skip.fill(m);
        for (qint64 i = 0; i + 1 < m; ++i)
            skip[f[i]] = m - 1 - i;
        for (int c = 0; c < 256; ++c)
            p.step[c] = p.fold[c] == f[m - 1] ? 0 : skip[p.fold[c]];
        p.afterCandidate = skip[f[m - 1]];
        p.skipBack.fill(m);
        for (qint64 i = m - 1; i >= 1; --i)
            p.skipBack[f[i]] = i;
        return;
    }

    if (pattern.isEmpty()) {
        m_error = QStringLiteral("the expression is empty");
        return;
    }
    // Any case unless Match case is set: for every letter in a UTF-8 document, for those
    // of ASCII in the single-byte mode (and \w, \d and \b know only ASCII's).
    // A UTF-8 document is matched character by character; a byte that belongs to no valid
    // character matches nothing, not even [^x], and no match goes across it. The
    // single-byte mode matches bytes, and the pattern may not switch it to UTF-8 with
    // (*UTF). \C, one byte of a character, would split a character.
    uint32_t flags = PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX | PCRE2_USE_OFFSET_LIMIT;
    if (!options.matchCase)
        flags |= PCRE2_CASELESS;
    flags |= utf8 ? PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C : PCRE2_NEVER_UTF;
    int error = 0;
    pcre2_code *alone = compiled(pattern, flags, error);
    if (!alone) {
        m_error = reasonFor(error);
        return;
    }
    pcre2_code_free(alone);
    auto regex = std::make_unique<Regex>();
    for (bool endComment : {false, true}) {
        regex->code = compiled(wrapped(pattern, options.wholeWord, endComment), flags, error);
        if (regex->code)
            break;
    }
    if (regex->code)
        regex->data = pcre2_match_data_create_from_pattern(regex->code, nullptr);
    if (regex->data)
        regex->context = pcre2_match_context_create(nullptr);
    if (!regex->context) {
        m_error = reasonFor(error);
        return;
    }
    // Where the JIT cannot compile the pattern, or its stack cannot be had, the engine's
    // interpreter matches instead, slower, within the same limits.
    regex->jit = pcre2_jit_compile(regex->code, PCRE2_JIT_COMPLETE) == 0;
    regex->stack = pcre2_jit_stack_create(jitStackStart, jitStackMost, nullptr);
    if (regex->stack)
        pcre2_jit_stack_assign(regex->context, nullptr, regex->stack);
    pcre2_set_heap_limit(regex->context, heapMostKib);
    m_regex = std::move(regex);
    setText(text);
}

Searcher::~Searcher() = default;

void Searcher::setText(QByteArrayView text)
{
    m_text = text;
    if (m_regex) {
        pcre2_set_match_limit(m_regex->context, stepsFor(text.size()));
        pcre2_set_depth_limit(m_regex->context, stepsFor(text.size()));
    }
}

bool Searcher::endsLine(qint64 position) const
{
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data());
    if (position >= m_text.size())
        return true;
    if (text[position] == '\n')
        return position == 0 || text[position - 1] != '\r';
    return text[position] == '\r';
}

bool Searcher::wholeWordAt(qint64 start, qint64 end) const
{
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data());
    if (start > 0 && isWordByte(text[start - 1]))
        return false;
    return end >= m_text.size() || !isWordByte(text[end]);
}

qint64 Searcher::positionAfter(qint64 position) const
{
    const qint64 size = m_text.size();
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data());
    if (position >= size)
        return size;
    if (text[position] == '\r' && position + 1 < size && text[position + 1] == '\n')
        return position + 2;
    int bytes = 1;
    if (m_utf8)
        decodeAt(text, size, position, bytes);
    return position + bytes;
}

Match Searcher::find(qint64 from, qint64 to, Progress *progress)
{
    m_status = Status::Done;
    const qint64 size = m_text.size();
    from = qBound<qint64>(0, from, size);
    to = qBound<qint64>(0, to, size);
    if (m_pattern.isEmpty() || !m_error.isEmpty())
        return {};
    if (m_regex)
        return from <= to ? regexForward(from, to, progress) : regexBackward(from, to, progress);
    return plain(from, to, progress);
}

// The plain search in windows: a match is never longer than four bytes for each byte of
// the pattern, so windows that overlap by that much miss none.
Match Searcher::plain(qint64 from, qint64 to, Progress *progress)
{
    const qint64 reach = 4 * m_pattern.size();
    const qint64 window = qMax(plainWindow, 4 * reach);
    const bool backward = from > to;
    auto searchIn = [&](qint64 begin, qint64 end) {
        return m_plain->byCharacter ? foldedIn(begin, end, backward)
                                    : bytesIn(begin, end, backward);
    };
    auto stopped = [&] {
        if (!progress || !progress->stopRequested())
            return false;
        m_status = Status::Stopped;
        return true;
    };
    if (!backward) {
        for (qint64 a = from;;) {
            if (stopped())
                return {};
            const qint64 b = qMin(to, a + window);
            const Match match = searchIn(a, b);
            if (match.found() || b == to)
                return match;
            a = b - reach;
            if (progress)
                progress->reach(a);
        }
    }
    for (qint64 b = from;;) {
        if (stopped())
            return {};
        const qint64 a = qMax(to, b - window);
        const Match match = searchIn(a, b);
        if (match.found() || a == to)
            return match;
        b = a + reach;
        if (progress)
            progress->reach(b);
    }
}

Match Searcher::bytesIn(qint64 begin, qint64 end, bool backward) const
{
    const Plain &p = *m_plain;
    const qint64 n = end - begin;
    const qint64 m = p.folded.size();
    if (m == 0 || m > n)
        return {};
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data()) + begin;
    const auto *f = reinterpret_cast<const unsigned char *>(p.folded.constData());
    auto equalAt = [&](qint64 pos) {
        for (qint64 i = 0; i < m; ++i)
            if (p.fold[text[pos + i]] != f[i])
                return false;
        return true;
    };
    auto accept = [&](qint64 pos) {
        return equalAt(pos) && (!m_options.wholeWord || wholeWordAt(begin + pos, begin + pos + m));
    };

    if (!backward && m_options.matchCase) {
        // Exact bytes: the C library's search, which compares many bytes at once.
        const auto *at = text;
        while (const void *hit = memmem(at, size_t(n - (at - text)), f, size_t(m))) {
            const qint64 pos = static_cast<const unsigned char *>(hit) - text;
            if (!m_options.wholeWord || wholeWordAt(begin + pos, begin + pos + m))
                return {begin + pos, m};
            at = text + pos + 1;
            if (n - (at - text) < m)
                break;
        }
        return {};
    }
    if (!backward) {
        for (qint64 pos = 0; pos <= n - m;) {
            const qint64 shift = p.step[text[pos + m - 1]];
            if (shift) {
                pos += shift;
                continue;
            }
            if (accept(pos))
                return {begin + pos, m};
            pos += p.afterCandidate;
        }
    } else {
        for (qint64 pos = n - m; pos >= 0;) {
            const unsigned char first = p.fold[text[pos]];
            if (first == f[0] && accept(pos))
                return {begin + pos, m};
            pos -= p.skipBack[first];
        }
    }
    return {};
}

Match Searcher::foldedIn(qint64 begin, qint64 end, bool backward) const
{
    const QList<uint> &wanted = m_plain->wanted;
    const qint64 n = end - begin;
    if (wanted.isEmpty() || n <= 0)
        return {};
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data()) + begin;
    Match last;
    for (qint64 pos = 0; pos < n;) {
        int step = 1;
        const char32_t first = foldedChar(decodeAt(text, n, pos, step));
        if (first == wanted[0]) {
            qint64 at = pos + step;
            qsizetype k = 1;
            for (; k < wanted.size() && at < n; ++k) {
                int bytes = 1;
                if (foldedChar(decodeAt(text, n, at, bytes)) != wanted[k])
                    break;
                at += bytes;
            }
            if (k == wanted.size() &&
                (!m_options.wholeWord || wholeWordAt(begin + pos, begin + at))) {
                last = {begin + pos, at - pos};
                if (!backward)
                    return last;
            }
        }
        pos += step;
    }
    return last;
}

int Searcher::exec(qint64 start, qint64 subjectEnd, qint64 lastStart, quint32 flags)
{
    pcre2_set_offset_limit(m_regex->context, PCRE2_SIZE(lastStart));
    static const char nothing = 0;
    const auto *subject = reinterpret_cast<PCRE2_SPTR>(m_text.data() ? m_text.data() : &nothing);
    // The JIT's own entry skips the checks of arguments that are right here.
    return (m_regex->jit ? pcre2_jit_match : pcre2_match)(m_regex->code, subject,
                                                          PCRE2_SIZE(subjectEnd), PCRE2_SIZE(start),
                                                          flags, m_regex->data, m_regex->context);
}

Match Searcher::lastMatch() const
{
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_regex->data);
    const qint64 start = qint64(qMin(ovector[0], ovector[1]));
    return {start, qint64(ovector[1]) - start};
}

void Searcher::adapt(qint64 &slice, qint64 elapsedMs, qint64 largest) const
{
    if (elapsedMs < 10)
        slice = qMin(largest, slice * 2);
    else if (elapsedMs > 50)
        slice = qMax<qint64>(1, slice / 2);
}

// Forwards, in slices of starting places, each tried with the whole text after it in view.
Match Searcher::regexForward(qint64 from, qint64 to, Progress *progress)
{
    // $ stands at the end of the range only where a line ends.
    const quint32 flags = endsLine(to) ? 0 : PCRE2_NOTEOL;
    for (qint64 start = from; start <= to;) {
        if (progress && progress->stopRequested()) {
            m_status = Status::Stopped;
            return {};
        }
        const qint64 last = qMin(to, start + m_slice - 1);
        const qint64 began = coarseMs();
        const int rc = exec(start, to, last, flags);
        if (rc >= 0)
            return lastMatch();
        if (rc != PCRE2_ERROR_NOMATCH) {
            m_status = statusOf(rc);
            return {};
        }
        adapt(m_slice, coarseMs() - began, mostSlice);
        start = last + 1;
        if (progress)
            progress->reach(start);
    }
    return {};
}

// The start of the line that holds position, where it lies no further back than reach;
// else position itself.
qint64 Searcher::lineStartNear(qint64 position, qint64 reach) const
{
    const auto *text = reinterpret_cast<const unsigned char *>(m_text.data());
    const qint64 stop = qMax<qint64>(0, position - reach);
    for (qint64 at = position - 1; at >= stop; --at)
        if (text[at] == '\n' || text[at] == '\r')
            return at + 1;
    return stop == 0 ? 0 : position;
}

// Backwards, in windows of starting places that grow towards the start, each beginning at
// a line's start: the last match is the last of those found one after the other from
// there, as when each line was searched on its own.
Match Searcher::regexBackward(qint64 from, qint64 to, Progress *progress)
{
    const quint32 flags = endsLine(from) ? 0 : PCRE2_NOTEOL;
    auto stopped = [&] {
        if (!progress || !progress->stopRequested())
            return false;
        m_status = Status::Stopped;
        return true;
    };
    qint64 window = firstSlice;
    for (qint64 last = from; last >= to;) {
        if (stopped())
            return {};
        const qint64 first = qMax(to, last - window + 1);
        const qint64 begin = qMax(to, lineStartNear(first, mostBackWindow));
        const qint64 began = coarseMs();
        Match best;
        for (qint64 at = begin; at <= last;) {
            const int rc = exec(at, from, last, flags);
            if (rc == PCRE2_ERROR_NOMATCH)
                break;
            if (rc < 0) {
                m_status = statusOf(rc);
                return {};
            }
            best = lastMatch();
            at = best.length ? best.end() : positionAfter(best.end());
            if (stopped())
                return {};
        }
        if (best.found()) {
            // Once more, for its groups.
            exec(best.start, from, best.start, flags);
            return lastMatch();
        }
        adapt(window, coarseMs() - began, mostBackWindow);
        last = qMin(first, begin) - 1;
        if (progress)
            progress->reach(last);
    }
    return {};
}

void Searcher::appendReplacement(QByteArray &out, const QByteArray &replacement) const
{
    if (!m_regex || !replacement.contains('\\')) {
        out += replacement;
        return;
    }
    // As the text box's own regular-expression replacement had it.
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(m_regex->data);
    const uint32_t pairs = pcre2_get_ovector_count(m_regex->data);
    const qsizetype n = replacement.size();
    for (qsizetype j = 0; j < n; ++j) {
        const char c = replacement[j];
        if (c != '\\') {
            out += c;
            continue;
        }
        const char next = j + 1 < n ? replacement[j + 1] : '\0';
        if (next >= '0' && next <= '9') {
            // A group that took no part in the match, or that the pattern does not have,
            // stands for nothing.
            const uint32_t group = uint32_t(next - '0');
            if (group < pairs && ovector[2 * group] != PCRE2_UNSET &&
                ovector[2 * group + 1] > ovector[2 * group])
                out.append(m_text.data() + ovector[2 * group],
                           qsizetype(ovector[2 * group + 1] - ovector[2 * group]));
            ++j;
            continue;
        }
        static const char escapes[] = "a\ab\bf\fn\nr\rt\tv\v\\\\";
        const char *escape = next ? std::strchr(escapes, next) : nullptr;
        if (escape && (escape - escapes) % 2 == 0) {
            out += escape[1];
            ++j;
        } else {
            // Any other backslash stands for itself, and what follows is read as usual.
            out += '\\';
        }
    }
}

namespace {

// The weight of the long lines of the text once the pieces are put in, as an open counts
// it: removing line ends can join a whole document into one line.
qint64 longWeightAfter(QByteArrayView text, const Replaced &replaced)
{
    linecolouring::LineShape shape;
    qint64 kept = 0;
    for (size_t i = 0; i < replaced.pieces.size(); ++i) {
        const Replaced::Piece &piece = replaced.pieces[i];
        const qint64 bytesEnd =
            i + 1 < replaced.pieces.size() ? replaced.pieces[i + 1].offset : replaced.bytes.size();
        shape.feed(text.sliced(kept, piece.start - kept));
        shape.feed(QByteArrayView(replaced.bytes).sliced(piece.offset, bytesEnd - piece.offset));
        kept = piece.end;
    }
    shape.feed(text.sliced(kept));
    return shape.longWeight();
}

} // namespace

Replaced replaceAll(Searcher &searcher, const QByteArray &replacement, qint64 limit,
                    Progress *progress)
{
    Replaced result;
    const QByteArrayView text = searcher.text();
    const qint64 size = text.size();
    if (progress)
        progress->start(0, size);
    auto failed = [](Status status) {
        Replaced failure;
        failure.status = status;
        return failure;
    };
    // The new bytes go into room that grows by half as it fills: millions of small pieces
    // are copied in place, not appended one by one.
    QByteArray &bytes = result.bytes;
    qint64 used = 0;
    auto append = [&](const char *data, qint64 n) {
        if (used + n > bytes.size())
            bytes.resize(qMax(used + n, bytes.size() + bytes.size() / 2 + 4096));
        std::memcpy(bytes.data() + used, data, size_t(n));
        used += n;
    };
    const bool plainReplacement = !replacement.contains('\\');
    QByteArray replaced;
    try {
        // How many bytes of the text the pieces so far take the place of.
        qint64 covered = 0;
        for (qint64 from = 0;;) {
            const Match match = searcher.find(from, size, progress);
            if (searcher.status() != Status::Done)
                return failed(searcher.status());
            if (!match.found())
                break;
            if (result.pieces.empty()) {
                // Room for about as much as it replaces, where there is.
                try {
                    bytes.resize(qMin(size - match.start, limit) + replacement.size());
                } catch (const std::bad_alloc &) {
                }
            }
            if (result.pieces.empty() || match.start - result.pieces.back().end > joinedGap) {
                result.pieces.push_back({match.start, match.start, used});
            } else {
                const qint64 end = result.pieces.back().end;
                append(text.data() + end, match.start - end);
                covered += match.start - end;
            }
            if (plainReplacement) {
                append(replacement.constData(), replacement.size());
            } else {
                replaced.resize(0);
                searcher.appendReplacement(replaced, replacement);
                append(replaced.constData(), replaced.size());
            }
            covered += match.length;
            result.pieces.back().end = match.end();
            ++result.count;
            if (size - covered + used > limit)
                return failed(Status::TooLarge);
            // After an empty match the search goes on one character further, so that it is
            // not found again where it was.
            from = match.end();
            if (match.length == 0) {
                if (from >= size)
                    break;
                from = searcher.positionAfter(from);
            }
            if (progress)
                progress->reach(from);
        }
        bytes.resize(used);
    } catch (const std::bad_alloc &) {
        return failed(Status::OutOfMemory);
    }
    // Held to what an open takes, unless the document already holds more (typing may
    // have taken it there) and the replacing adds nothing to it.
    const qint64 weight = longWeightAfter(text, result);
    if (weight > linecolouring::longLinesUpTo) {
        linecolouring::LineShape before;
        before.feed(text);
        if (weight > before.longWeight())
            return failed(Status::LinesTooLong);
    }
    return result;
}

bool put(DocumentBuffer &buffer, const Replaced &replaced)
{
    qint64 removed = 0;
    for (const Replaced::Piece &piece : replaced.pieces)
        removed += piece.end - piece.start;
    const qint64 added = replaced.bytes.size();
    const qint64 length = buffer.length() - removed + added;
    // Room for typing after the text, as a loaded document has.
    const qint64 room = length + length / 64 + 4096;
    const bool styled =
        !(buffer.SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE);
    // The text box cannot give up a change cleanly where memory runs out in the middle of
    // it, nor even the growing of its storage, so all it will claim is tried for first, at
    // once: the new storage for the bytes and their styles, the undo history's copies of
    // the old bytes and the new, and a quarter more for the index of the new lines.
    try {
        const std::unique_ptr<char[]> bytes(new char[size_t(room)]);
        const std::unique_ptr<char[]> styles(new char[styled ? size_t(room) : 1]);
        const std::unique_ptr<char[]> undo(new char[size_t(removed + added + added / 4 + 1)]);
        keepTrial(bytes.get());
        keepTrial(styles.get());
        keepTrial(undo.get());
    } catch (const std::bad_alloc &) {
        return false;
    }
    buffer.SendScintilla(Sci::SCI_ALLOCATE, u(room));
    // From the last piece back, so that each stands where it was found.
    buffer.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    qint64 bytesEnd = added;
    for (auto piece = replaced.pieces.crbegin(); piece != replaced.pieces.crend(); ++piece) {
        buffer.SendScintilla(Sci::SCI_SETTARGETRANGE, u(piece->start), l(piece->end));
        buffer.SendScintilla(Sci::SCI_REPLACETARGET, u(bytesEnd - piece->offset),
                             replaced.bytes.constData() + piece->offset);
        bytesEnd = piece->offset;
    }
    buffer.SendScintilla(Sci::SCI_ENDUNDOACTION);
    return true;
}

Match find(const DocumentBuffer &buffer, const QByteArray &pattern, const Options &options,
           qint64 from, qint64 to)
{
    if (pattern.isEmpty())
        return {};
    Searcher searcher(buffer.textView(), pattern, options, buffer.isUtf8());
    return searcher.find(from, to);
}

qint64 replaceMatch(DocumentBuffer &buffer, const Match &match, const QByteArray &bytes)
{
    buffer.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    buffer.SendScintilla(Sci::SCI_SETTARGETRANGE, u(match.start), l(match.end()));
    buffer.SendScintilla(Sci::SCI_REPLACETARGET, u(bytes.size()), bytes.constData());
    const qint64 end = buffer.SendScintilla(Sci::SCI_GETTARGETEND);
    buffer.SendScintilla(Sci::SCI_ENDUNDOACTION);
    return end;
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
