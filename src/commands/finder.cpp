// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/finder.h"

#include "buffer/documentbuffer.h"

namespace finder {

namespace {

using textsearch::Match;

// The pattern in the buffer's encoding, or the reason it cannot be searched for.
bool prepare(const DocumentBuffer &buffer, const Query &query, QByteArray &pattern, Result &invalid)
{
    invalid.outcome = Outcome::Invalid;
    if (query.text.isEmpty()) {
        invalid.message = QStringLiteral("Type the text to find.");
        return false;
    }
    pattern = buffer.encode(query.text);
    if (query.options.regex) {
        const QString why = textsearch::regexError(pattern);
        if (!why.isEmpty()) {
            invalid.message = QStringLiteral("Not a valid regular expression: %1.").arg(why);
            return false;
        }
    }
    return true;
}

QString notFound(const Query &query)
{
    return QStringLiteral("Cannot find \"%1\".").arg(query.text);
}

Match search(const DocumentBuffer &buffer, const QByteArray &pattern, const Query &query,
             qint64 from, qint64 to)
{
    return textsearch::find(buffer, pattern, query.options, from, to);
}

Result findFrom(DocumentBuffer &buffer, const QByteArray &pattern, const Query &query,
                bool backward, qint64 from)
{
    const qint64 size = buffer.length();
    const qint64 selStart = buffer.selectionStart();
    const qint64 selLength = buffer.selectionLength();
    auto same = [&](const Match &m) { return m.start == selStart && m.length == selLength; };

    Match match = backward ? search(buffer, pattern, query, from, 0)
                           : search(buffer, pattern, query, from, size);
    // An empty match where the caret already stands would be found for ever; the search
    // steps over it.
    if (match.found() && match.length == 0 && same(match)) {
        if (backward)
            match = from > 0 ? search(buffer, pattern, query, from - 1, 0) : Match{};
        else
            match = from < size ? search(buffer, pattern, query, from + 1, size) : Match{};
    }
    Result result;
    if (match.found()) {
        result.outcome = Outcome::Found;
    } else {
        match = backward ? search(buffer, pattern, query, size, 0)
                         : search(buffer, pattern, query, 0, size);
        if (!match.found()) {
            result.outcome = Outcome::NotFound;
            result.message = notFound(query);
            return result;
        }
        result.outcome = Outcome::Wrapped;
        result.message = backward ? QStringLiteral("Passed the start; went on from the end.")
                                  : QStringLiteral("Passed the end; went on from the start.");
    }
    textsearch::showRange(buffer, match.start, match.length);
    return result;
}

} // namespace

Result findNext(DocumentBuffer &buffer, const Query &query, bool backward)
{
    QByteArray pattern;
    Result invalid;
    if (!prepare(buffer, query, pattern, invalid))
        return invalid;
    const qint64 from =
        backward ? buffer.selectionStart() : buffer.selectionStart() + buffer.selectionLength();
    return findFrom(buffer, pattern, query, backward, from);
}

Result replace(DocumentBuffer &buffer, const Query &query, bool backward)
{
    QByteArray pattern;
    Result invalid;
    if (!prepare(buffer, query, pattern, invalid))
        return invalid;
    const qint64 start = buffer.selectionStart();
    const qint64 length = buffer.selectionLength();
    const Match selected = search(buffer, pattern, query, start, start + length);
    // Anything else selected is left alone: the first press finds, the next replaces.
    if (!selected.found() || selected.start != start || selected.length != length)
        return findNext(buffer, query, backward);

    const qint64 end = textsearch::replace(buffer, selected, pattern,
                                           buffer.encode(query.replacement), query.options);
    buffer.setSelectionStart(backward ? start : end);
    Result result = findFrom(buffer, pattern, query, backward, backward ? start : end);
    result.replaced = 1;
    if (result.outcome == Outcome::NotFound)
        result.message = QStringLiteral("Replaced the last match.");
    return result;
}

Result replaceAll(DocumentBuffer &buffer, const Query &query, const std::function<void()> &keepUp)
{
    QByteArray pattern;
    Result invalid;
    if (!prepare(buffer, query, pattern, invalid))
        return invalid;
    const qint64 caret = buffer.selectionStart();
    Result result;
    result.replaced = textsearch::replaceAll(buffer, pattern, buffer.encode(query.replacement),
                                             query.options, keepUp);
    if (result.replaced == 0) {
        result.outcome = Outcome::NotFound;
        result.message = notFound(query);
        return result;
    }
    buffer.setSelectionStart(qMin(caret, buffer.length()));
    result.outcome = Outcome::Found;
    result.message = result.replaced == 1
                         ? QStringLiteral("Replaced 1 match.")
                         : QStringLiteral("Replaced %1 matches.").arg(result.replaced);
    return result;
}

} // namespace finder
