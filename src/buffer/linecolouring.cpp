// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/linecolouring.h"

#include <Qsci/qscilexerhtml.h>

#include <algorithm>
#include <cstring>
#include <string.h>

namespace linecolouring {

namespace {

// Each part of the markup in the style the HTML colouring gives it; running text and
// comments have a second style of the same look for the gaps between words.
enum Style : char {
    Text = QsciLexerHTML::Default,
    TextGap = QsciLexerHTML::JavaScriptStart,
    Tag = QsciLexerHTML::Tag,
    InTag = QsciLexerHTML::OtherInTag,
    Attribute = QsciLexerHTML::Attribute,
    DoubleQuoted = QsciLexerHTML::HTMLDoubleQuotedString,
    SingleQuoted = QsciLexerHTML::HTMLSingleQuotedString,
    Unquoted = QsciLexerHTML::HTMLValue,
    Entity = QsciLexerHTML::Entity,
    Comment = QsciLexerHTML::HTMLComment,
    CommentGap = QsciLexerHTML::ASPXCComment,
    Declaration = QsciLexerHTML::SGMLDefault,
};

// The longest entity looked for after "&", so that a restart this far back sees every
// entity that an edit may have completed or broken.
constexpr qsizetype longestEntity = 32;

bool isWordByte(unsigned char c)
{
    // Every byte of a multi-byte character counts as a word byte, so a character is never
    // split between two styles.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c >= 0x80 || c == '_' || c == '\'' || c == '-';
}

bool isNameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

class Colourer {
public:
    Colourer(QByteArrayView text, char *styles, bool markup)
        : m_markup(markup), m_text(reinterpret_cast<const unsigned char *>(text.data())),
          m_size(text.size()), m_styles(styles)
    {}

    void run()
    {
        if (!m_markup) {
            words(m_size, Text, TextGap);
            return;
        }
        while (m_at < m_size)
            text();
    }

private:
    void fill(qsizetype end, char style)
    {
        end = std::min(end, m_size);
        std::memset(m_styles + m_at, style, size_t(end - m_at));
        m_at = end;
    }

    // Words in one style, the gaps between them in its twin.
    void words(qsizetype end, char word, char gap)
    {
        end = std::min(end, m_size);
        while (m_at < end) {
            const bool inWord = isWordByte(m_text[m_at]);
            qsizetype stop = m_at + 1;
            while (stop < end && isWordByte(m_text[stop]) == inWord)
                ++stop;
            fill(stop, inWord ? word : gap);
        }
    }

    qsizetype find(qsizetype from, const char *what) const
    {
        const size_t length = std::strlen(what);
        const unsigned char *end = m_text + m_size;
        const unsigned char *hit =
            std::search(m_text + std::min(from, m_size), end, what, what + length);
        return hit == end ? m_size : qsizetype(hit - m_text) + qsizetype(length);
    }

    bool startsWith(qsizetype at, const char *what) const
    {
        const auto length = qsizetype(std::strlen(what));
        return at + length <= m_size && std::memcmp(m_text + at, what, size_t(length)) == 0;
    }

    // Running text up to the next construct, then that construct.
    void text()
    {
        qsizetype stop = m_at;
        while (stop < m_size && m_text[stop] != '<' && m_text[stop] != '&')
            ++stop;
        words(stop, Text, TextGap);
        if (m_at >= m_size)
            return;
        if (m_text[m_at] == '&') {
            entity();
            return;
        }
        const unsigned char next = m_at + 1 < m_size ? m_text[m_at + 1] : 0;
        if (startsWith(m_at, "<!--")) {
            words(find(m_at + 4, "-->"), Comment, CommentGap);
        } else if (next == '!' || next == '?') {
            fill(find(m_at, ">"), Declaration);
        } else if (next == '/' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
            tag();
        } else {
            fill(m_at + 1, TextGap);
        }
    }

    void entity()
    {
        qsizetype stop = m_at + 1;
        while (stop < m_size && stop - m_at < longestEntity &&
               (isNameByte(m_text[stop]) || m_text[stop] == '#'))
            ++stop;
        if (stop > m_at + 1 && stop < m_size && m_text[stop] == ';')
            fill(stop + 1, Entity);
        else
            fill(m_at + 1, TextGap);
    }

    // From "<" to the ">" that closes the tag, or the end of the text.
    void tag()
    {
        qsizetype stop = m_at + 1;
        if (stop < m_size && m_text[stop] == '/')
            ++stop;
        while (stop < m_size && isNameByte(m_text[stop]))
            ++stop;
        fill(stop, Tag);
        bool value = false;
        while (m_at < m_size) {
            const unsigned char c = m_text[m_at];
            if (c == '>') {
                fill(m_at + 1, Tag);
                return;
            }
            if (c == '"' || c == '\'') {
                fill(find(m_at + 1, c == '"' ? "\"" : "'"), c == '"' ? DoubleQuoted : SingleQuoted);
                value = false;
            } else if (c == '=') {
                fill(m_at + 1, InTag);
                value = true;
            } else if (isSpace(c)) {
                fill(m_at + 1, InTag);
            } else if (value) {
                stop = m_at + 1;
                while (stop < m_size && !isSpace(m_text[stop]) && m_text[stop] != '>')
                    ++stop;
                fill(stop, Unquoted);
                value = false;
            } else if (c == '/') {
                fill(m_at + 1, Tag);
            } else {
                stop = m_at + 1;
                while (stop < m_size && !isSpace(m_text[stop]) && m_text[stop] != '=' &&
                       m_text[stop] != '>' && m_text[stop] != '/')
                    ++stop;
                fill(stop, Attribute);
            }
        }
    }

    const bool m_markup;
    const unsigned char *m_text;
    qsizetype m_size;
    char *m_styles;
    qsizetype m_at = 0;
};

} // namespace

namespace {

// The last CR or LF in [from, to), or null.
const char *lastLineEnd(const char *from, const char *to)
{
    const auto *lf = static_cast<const char *>(::memrchr(from, '\n', size_t(to - from)));
    const char *after = lf ? lf + 1 : from;
    const auto *cr = static_cast<const char *>(::memrchr(after, '\r', size_t(to - after)));
    return cr ? cr : lf;
}

// The first CR or LF in [from, to), or to.
const char *firstLineEnd(const char *from, const char *to)
{
    const auto *lf = static_cast<const char *>(std::memchr(from, '\n', size_t(to - from)));
    const char *stop = lf ? lf : to;
    const auto *cr = static_cast<const char *>(std::memchr(from, '\r', size_t(stop - from)));
    return cr ? cr : stop;
}

} // namespace

qint64 LineShape::weigh(const char *from, const char *to)
{
    // Only a word of at least slowWordFrom bytes makes a piece of the layout that the
    // text box neither finds in its cache nor shares with another word; its bytes beyond
    // ASCII are those that cost.
    qint64 extra = 0;
    for (; from < to; ++from) {
        const auto c = static_cast<unsigned char>(*from);
        if (!isWordByte(c)) {
            m_word = 0;
            m_wordHigh = 0;
            continue;
        }
        ++m_word;
        if (c < 0x80 && m_word != slowWordFrom)
            continue;
        if (c >= 0x80)
            ++m_wordHigh;
        if (m_word == slowWordFrom)
            extra += (nonAsciiWeight - 1) * m_wordHigh;
        else if (m_word > slowWordFrom)
            extra += nonAsciiWeight - 1;
    }
    return extra;
}

void LineShape::feed(QByteArrayView piece)
{
    const char *at = piece.data();
    const char *const end = at + piece.size();
    while (at < end) {
        if (m_run >= longLineFrom) {
            // In a long line: every byte up to its end counts.
            const char *lineEnd = firstLineEnd(at, end);
            m_long += lineEnd - at;
            m_longExtra += weigh(at, lineEnd);
            m_run += lineEnd - at;
            if (lineEnd == end)
                return;
            endLine();
            at = lineEnd + 1;
            continue;
        }
        // The bytes that would make the running line long: a line end among them means
        // that every line ending there was short, and the next one begins after the last.
        const char *window = at + qMin<qint64>(longLineFrom - m_run, end - at);
        if (const char *lineEnd = lastLineEnd(at, window)) {
            endLine();
            at = lineEnd + 1;
            continue;
        }
        // No line end: these bytes belong to a line that is long or may become so.
        m_run += window - at;
        m_runExtra += weigh(at, window);
        if (m_run >= longLineFrom) {
            m_long += m_run;
            m_longExtra += m_runExtra;
        }
        at = window;
    }
}

void LineShape::endLine()
{
    m_run = 0;
    m_runExtra = 0;
    m_word = 0;
    m_wordHigh = 0;
}

bool hasLongLine(QByteArrayView text)
{
    LineShape shape;
    shape.feed(text);
    return shape.longBytes() > 0;
}

void forEachLongLine(QByteArrayView text,
                     const std::function<void(qsizetype begin, qsizetype end)> &found)
{
    const char *const start = text.data();
    const char *const end = start + text.size();
    const char *at = start;
    while (end - at >= longLineFrom) {
        if (const char *lineEnd = lastLineEnd(at, at + longLineFrom)) {
            at = lineEnd + 1;
            continue;
        }
        const char *lineEnd = firstLineEnd(at + longLineFrom, end);
        found(at - start, lineEnd - start);
        if (lineEnd == end)
            return;
        at = lineEnd + 1;
    }
}

bool isRunningText(int style)
{
    return style == Text || style == TextGap;
}

void colour(QByteArrayView text, char *styles)
{
    Colourer(text, styles, true).run();
}

void splitWords(QByteArrayView text, char *styles)
{
    Colourer(text, styles, false).run();
}

qsizetype restartDistance()
{
    return longestEntity + 1;
}

} // namespace linecolouring
