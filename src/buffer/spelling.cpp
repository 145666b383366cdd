// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/spelling.h"

#include <enchant.h>

#include <QtGlobal>

namespace spelling {

namespace {

// Finds the words to check in the bytes of a page and asks Enchant about them. textWords makes one
// forward pass that steps over markup and cuts the rest into words given as byte offsets. It takes
// its first byte to be running text, and restartBefore finds an offset where that holds.
// Dictionary keeps its broker and dictionary for its whole life and hands Enchant UTF-8.
bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isWordByte(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '\'' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool startsWithNoCase(QByteArrayView text, qsizetype at, QByteArrayView word)
{
    return at + word.size() <= text.size() &&
           text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Where the element whose content is not text (a script, a style sheet) ends: the "<" of
// its end tag, or the end of the text.
qsizetype rawEnd(QByteArrayView text, qsizetype from, QByteArrayView name)
{
    for (qsizetype at = text.indexOf('<', from); at >= 0; at = text.indexOf('<', at + 1))
        if (at + 1 < text.size() && text[at + 1] == '/' && startsWithNoCase(text, at + 2, name))
            return at;
    return text.size();
}

} // namespace

QList<Word> textWords(QByteArrayView text, qsizetype from)
{
    QList<Word> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '<') {
            if (startsWithNoCase(text, i, "<!--")) {
                const qsizetype close = text.indexOf(QByteArrayView("-->"), i + 4);
                i = close < 0 ? n : close + 3;
                continue;
            }
            const bool tag = i + 1 < n && (isAsciiLetter(text[i + 1]) || text[i + 1] == '/' ||
                                           text[i + 1] == '!' || text[i + 1] == '?');
            if (!tag) {
                ++i;
                continue;
            }
            // The tag to its ">", quoted values included.
            const bool script = startsWithNoCase(text, i, "<script");
            const bool style = startsWithNoCase(text, i, "<style");
            qsizetype j = i + 1;
            char quote = 0;
            // Inside quotes neither a ">" nor the other kind of quote counts, so a tag with
            // title="x>y" ends at the ">" after the value. A quote left open takes the rest of the
            // text.
            while (j < n && (quote || text[j] != '>')) {
                if (quote && text[j] == quote)
                    quote = 0;
                else if (!quote && (text[j] == '"' || text[j] == '\''))
                    quote = text[j];
                ++j;
            }
            i = j < n ? j + 1 : n;
            if (script)
                i = rawEnd(text, i, "script");
            else if (style)
                i = rawEnd(text, i, "style");
            continue;
        }
        if (c == '&') {
            // An entity: the name or number and its ";".
            qsizetype j = i + 1;
            if (j < n && text[j] == '#')
                ++j;
            while (j < n && (isAsciiLetter(text[j]) || (text[j] >= '0' && text[j] <= '9')))
                ++j;
            if (j < n && text[j] == ';')
                ++j;
            i = qMax(j, i + 1);
            continue;
        }
        if (!isWordByte(c)) {
            ++i;
            continue;
        }
        qsizetype j = i;
        bool plain = true;
        // The run is read to its end even once it is spoilt, so "h2o" gives no word at all rather
        // than "h" and "o".
        while (j < n && isWordByte(text[j])) {
            plain = plain && !(text[j] >= '0' && text[j] <= '9') && text[j] != '_';
            ++j;
        }
        // Apostrophes at either end are quotes, not part of the word.
        qsizetype start = i, end = j;
        // For 'don't' in quotes, 7 bytes at 0, this leaves start 1 and length 5. A run of
        // apostrophes alone shrinks to nothing and is dropped below.
        while (start < end && text[start] == '\'')
            ++start;
        while (end > start && text[end - 1] == '\'')
            --end;
        // With from at 5, a word over bytes 0 to 4 is left out, while one over bytes 3 to 7 is
        // kept whole.
        if (plain && end > start && end > from)
            words.append({start, end - start});
        i = j;
    }
    return words;
}

// Starts from the end of the text, the answer when nothing is open, and lets each open construct
// only pull it back. In "<!-- a <b" the open tag gives 7, then the comment around it gives 0.
// Lower-casing goes byte by byte, so offsets in the copy hold for text.
qsizetype restartBefore(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype restart = text.size();
    // Inside a tag: its "<" has no ">" after it.
    const qsizetype open = lower.lastIndexOf('<');
    if (open >= 0 && lower.indexOf('>', open) < 0)
        restart = open;
    const qsizetype comment = lower.lastIndexOf("<!--");
    if (comment >= 0 && lower.indexOf("-->", comment + 4) < 0)
        restart = qMin(restart, comment);
    for (const char *name : {"script", "style"}) {
        const qsizetype start = lower.lastIndexOf(QByteArray("<") + name);
        if (start >= 0 && lower.indexOf(QByteArray("</") + name, start) < 0)
            restart = qMin(restart, start);
    }
    return restart;
}

QString languageFromEnvironment()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // "de_DE.UTF-8@euro" names the dictionary "de_DE".
        value = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        // Ends the search instead of trying the next variable: LC_ALL=C with LANG=de_DE.UTF-8
        // gives "en_US". "C.UTF-8" comes here as "C" too.
        if (value == QLatin1String("C") || value == QLatin1String("POSIX"))
            break;
        return value;
    }
    // The C locale's language is English.
    return QStringLiteral("en_US");
}

struct Dictionary::Broker {
    EnchantBroker *broker = enchant_broker_init();
    ~Broker()
    {
        if (broker)
            enchant_broker_free(broker);
    }
};

// Does not throw when Enchant has nothing to offer: m_dict stays null, which the other methods
// test, and m_reason says why.
Dictionary::Dictionary(const QString &language)
    : m_broker(std::make_unique<Broker>()), m_language(language)
{
    if (!m_broker->broker) {
        m_reason = QStringLiteral("The spelling library Enchant could not be started.");
        return;
    }
    const QByteArray tag = language.toUtf8();
    if (enchant_broker_dict_exists(m_broker->broker, tag.constData()))
        m_dict = enchant_broker_request_dict(m_broker->broker, tag.constData());
    if (!m_dict)
        m_reason = QStringLiteral("No dictionary for %1 is installed (Debian: the hunspell "
                                  "package of the language, such as hunspell-en-us).")
                       .arg(language);
}

// The dictionary is freed in the body because m_broker, which it came from, is destroyed only
// after the body has run.
Dictionary::~Dictionary()
{
    if (m_dict)
        enchant_broker_free_dict(m_broker->broker, static_cast<EnchantDict *>(m_dict));
}

// Enchant answers 0 for a known word, a positive number for an unknown one and a negative one on
// an error, so an error counts as unknown.
bool Dictionary::knows(const QString &word) const
{
    if (!m_dict)
        return true;
    const QByteArray bytes = word.toUtf8();
    return enchant_dict_check(static_cast<EnchantDict *>(m_dict), bytes.constData(),
                              bytes.size()) == 0;
}

// The list is Enchant's to free, so its strings are copied out first.
QStringList Dictionary::suggestions(const QString &word) const
{
    QStringList out;
    if (!m_dict)
        return out;
    const QByteArray bytes = word.toUtf8();
    size_t count = 0;
    char **list = enchant_dict_suggest(static_cast<EnchantDict *>(m_dict), bytes.constData(),
                                       bytes.size(), &count);
    for (size_t i = 0; list && i < count; ++i)
        out << QString::fromUtf8(list[i]);
    if (list)
        enchant_dict_free_string_list(static_cast<EnchantDict *>(m_dict), list);
    return out;
}

void Dictionary::add(const QString &word)
{
    if (!m_dict)
        return;
    const QByteArray bytes = word.toUtf8();
    enchant_dict_add(static_cast<EnchantDict *>(m_dict), bytes.constData(), bytes.size());
}

} // namespace spelling
