// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/finder.h"

#include "buffer/sidework.h"

#include <atomic>
#include <memory>

namespace finder {

namespace {

using textsearch::Match;
using textsearch::Progress;
using textsearch::Searcher;
using textsearch::Status;

// The search for the query over the buffer's text as it stands, or the reason it cannot
// be searched for.
std::unique_ptr<Searcher> prepare(const DocumentBuffer &buffer, const Query &query, Result &invalid)
{
    // Both refusals below share this outcome. The callers read invalid only when no searcher comes
    // back.
    invalid.outcome = Outcome::Invalid;
    if (query.text.isEmpty()) {
        invalid.message = QStringLiteral("Type the text to find.");
        return nullptr;
    }
    // The searcher works on a view of the buffer's text, so after an edit it must be given a new
    // view before it searches again, as replace() does.
    auto searcher = std::make_unique<Searcher>(buffer.textView(), buffer.encode(query.text),
                                               query.options, buffer.isUtf8());
    if (!searcher->error().isEmpty()) {
        invalid.message =
            QStringLiteral("Not a valid regular expression: %1.").arg(searcher->error());
        return nullptr;
    }
    return searcher;
}

QString notFound(const Query &query)
{
    return QStringLiteral("Cannot find \"%1\".").arg(query.text);
}

// What is said when a search ended before its end; the text is then as it was.
Result ended(Status status, bool replacingAll)
{
    // Only Replace All adds this sentence. It starts with a space because it is joined to a
    // message that is already complete.
    const QString unchanged =
        replacingAll ? QStringLiteral(" The document is unchanged.") : QString();
    Result result;
    // Only a stop is told apart here; every other status comes out as Failed, and the message
    // alone carries the reason.
    result.outcome = status == Status::Stopped ? Outcome::Stopped : Outcome::Failed;
    switch (status) {
    case Status::Stopped:
        result.message = replacingAll ? QStringLiteral("Replace All was stopped.") + unchanged
                                      : QStringLiteral("The search was stopped.");
        break;
    case Status::TooMuchWork:
        result.message = QStringLiteral("The regular expression takes too long to match here; "
                                        "make it simpler.") +
                         unchanged;
        break;
    case Status::TooMuchMemory:
        result.message = QStringLiteral("The regular expression needs too much memory to match "
                                        "here; make it simpler.") +
                         unchanged;
        break;
    case Status::TooLarge:
        result.message = QStringLiteral("Replacing every match would make the document larger "
                                        "than the editor can hold.") +
                         unchanged;
        break;
    case Status::LinesTooLong:
        result.message = QStringLiteral("Replacing every match would make lines longer than "
                                        "the editor can show.") +
                         unchanged;
        break;
    // The callers test for Done before they come here, so in practice this branch speaks for
    // OutOfMemory, which replaceAll() also passes itself when put() fails.
    case Status::OutOfMemory:
    case Status::Done:
        result.message = replacingAll
                             ? QStringLiteral("There is not enough memory to replace every "
                                              "match.") +
                                   unchanged
                             : QStringLiteral("There is not enough memory for the search.");
        break;
    }
    return result;
}

// One job beside the window: Escape stops it, and show hears how far it has come.
class Job {
public:
    // Both arguments are kept as references and must outlive the job. Each job here is a local of
    // the call that was given them.
    Job(DocumentBuffer &buffer, const ShowProgress &show) : m_buffer(buffer), m_show(show) {}
    // Shared by the two sides of a job: the work reports to it and is stopped through it, while
    // the callbacks in run() stop it and read the percentage.
    Progress progress;
    // The search has passed one end of the document and goes on from the other.
    std::atomic<bool> wrapped{false};

    // The work fills locals of the caller by reference, so the caller may read them only after
    // run() has returned.
    void run(const std::function<void()> &work, const QString &doing, bool backward)
    {
        sidework::run(
            m_buffer, work, [this] { progress.stop(); },
            [&] {
                // The callers' default is an empty function, and calling that would throw.
                if (!m_show)
                    return;
                const QString what =
                    !wrapped   ? doing
                    : backward ? QStringLiteral("Passed the start; searching from the end...")
                               : QStringLiteral("Passed the end; searching from the start...");
                m_show(QStringLiteral("%1 %2%").arg(what).arg(progress.percent()));
            });
    }

private:
    DocumentBuffer &m_buffer;
    const ShowProgress &m_show;
};

// What the work hands back to the window's side. A match not found means that the document holds
// none only when status is Done; otherwise the search was cut short.
struct Located {
    Match match;
    Status status = Status::Done;
    bool wrapped = false;
};

// The next match from the place from (see findNext), found beside the window.
Located locate(DocumentBuffer &buffer, Searcher &searcher, bool backward, qint64 from,
               const ShowProgress &show)
{
    // Length and selection are read before the job starts, so the work needs nothing from the
    // buffer itself while it runs.
    const qint64 size = buffer.length();
    const qint64 selStart = buffer.selectionStart();
    const qint64 selLength = buffer.selectionLength();
    Job job(buffer, show);
    Located located;
    job.run(
        [&] {
            auto same = [&](const Match &m) {
                return m.start == selStart && m.length == selLength;
            };
            // The order of the bounds gives the direction: search(from, 0) goes backward,
            // search(from, size) forward. Progress is started anew for each stretch.
            auto search = [&](qint64 a, qint64 b) {
                job.progress.start(a, b);
                return searcher.find(a, b, &job.progress);
            };
            Match match = backward ? search(from, 0) : search(from, size);
            // An empty match where the caret already stands would be found for ever; the
            // search steps over it.
            if (searcher.status() == Status::Done && match.found() && match.length == 0 &&
                same(match)) {
                // With the caret at 10 and an expression that matches nothing at all there, the
                // forward search starts again at 11 and the backward one at 9. At the edge of the
                // document there is no place to step to, so the match is set to not found and the
                // search wraps below.
                if (backward)
                    match = from > 0 ? search(from - 1, 0) : Match{};
                else
                    match = from < size ? search(from + 1, size) : Match{};
            }
            // A stopped or failed search must not wrap, hence the test of the status. The second
            // pass covers the whole document and not just the part before from, so a lone match
            // that is already selected is found again: selected at 5 with length 3, it is missed
            // from 8 and met from 0.
            if (searcher.status() == Status::Done && !match.found()) {
                job.wrapped = true;
                match = backward ? search(size, 0) : search(0, size);
                // Set even when the second pass finds nothing, so findFrom() looks at the match
                // first.
                located.wrapped = true;
            }
            located.match = match;
            located.status = searcher.status();
        },
        QStringLiteral("Searching..."), backward);
    return located;
}

// The common end of findNext() and replace(). The searcher must already hold the buffer's present
// text, and the selection is moved only when there is a match.
Result findFrom(DocumentBuffer &buffer, Searcher &searcher, const Query &query, bool backward,
                qint64 from, const ShowProgress &show)
{
    const Located located = locate(buffer, searcher, backward, from, show);
    if (located.status != Status::Done)
        return ended(located.status, false);
    Result result;
    if (!located.match.found()) {
        result.outcome = Outcome::NotFound;
        result.message = notFound(query);
        return result;
    }
    if (located.wrapped) {
        result.outcome = Outcome::Wrapped;
        result.message = backward ? QStringLiteral("Passed the start; went on from the end.")
                                  : QStringLiteral("Passed the end; went on from the start.");
    } else {
        result.outcome = Outcome::Found;
    }
    textsearch::showRange(buffer, located.match.start, located.match.length);
    return result;
}

} // namespace

Result findNext(DocumentBuffer &buffer, const Query &query, bool backward, const ShowProgress &show)
{
    Result invalid;
    const std::unique_ptr<Searcher> searcher = prepare(buffer, query, invalid);
    if (!searcher)
        return invalid;
    // The search starts at the edge of the selection that lies in its direction, so the selected
    // match is not found at once again. With 10 to 15 selected, forward starts at 15 and backward
    // at 10.
    const qint64 from =
        backward ? buffer.selectionStart() : buffer.selectionStart() + buffer.selectionLength();
    return findFrom(buffer, *searcher, query, backward, from, show);
}

Result replace(DocumentBuffer &buffer, const Query &query, bool backward, const ShowProgress &show)
{
    Result invalid;
    const std::unique_ptr<Searcher> searcher = prepare(buffer, query, invalid);
    if (!searcher)
        return invalid;
    const qint64 start = buffer.selectionStart();
    const qint64 length = buffer.selectionLength();
    const QByteArray replacement = buffer.encode(query.replacement);
    Match selected;
    QByteArray bytes;
    Job job(buffer, show);
    job.run(
        [&] {
            // The search is confined to the selection. The replacement is built directly after it,
            // since appendReplacement() is given no match and relies on the one the searcher found
            // last.
            selected = searcher->find(start, start + length, &job.progress);
            if (selected.found())
                searcher->appendReplacement(bytes, replacement);
        },
        QStringLiteral("Searching..."), backward);
    if (searcher->status() != Status::Done)
        return ended(searcher->status(), false);
    // Anything else selected is left alone: the first press finds, the next replaces.
    if (!selected.found() || selected.start != start || selected.length != length)
        return findFrom(buffer, *searcher, query, backward, backward ? start : start + length,
                        show);

    const qint64 end = textsearch::replaceMatch(buffer, selected, bytes);
    // The caret is moved before the next search because locate() reads it to step over an empty
    // match. Going on from the end also keeps the new text out of the forward search until it
    // wraps: "a" at 4 replaced by "aa" goes on from 6.
    buffer.setSelectionStart(backward ? start : end);
    // The edit made the searcher's old view of the text out of date.
    searcher->setText(buffer.textView());
    Result result = findFrom(buffer, *searcher, query, backward, backward ? start : end, show);
    // Set after the search, whose result is a new one with a count of 0. The replacement counts
    // whatever that search came to.
    result.replaced = 1;
    // The search wrapped over the whole document before it gave up, so no match is left anywhere.
    if (result.outcome == Outcome::NotFound)
        result.message = QStringLiteral("Replaced the last match.");
    return result;
}

Result replaceAll(DocumentBuffer &buffer, const Query &query, const ShowProgress &show,
                  qint64 limit)
{
    Result invalid;
    const std::unique_ptr<Searcher> searcher = prepare(buffer, query, invalid);
    if (!searcher)
        return invalid;
    // Taken now, since putting in the new text may move the caret.
    const qint64 caret = buffer.selectionStart();
    const QByteArray replacement = buffer.encode(query.replacement);
    // The new bytes are built beside the window from the document as it is, which stays
    // untouched (and is what an emergency save keeps) until they are whole.
    textsearch::Replaced replaced;
    Job job(buffer, show);
    job.run(
        [&] { replaced = textsearch::replaceAll(*searcher, replacement, limit, &job.progress); },
        QStringLiteral("Replacing..."), false);
    if (replaced.status != Status::Done)
        return ended(replaced.status, true);
    Result result;
    // Returning before put() leaves the buffer untouched when there was nothing to replace.
    if (replaced.count == 0) {
        result.outcome = Outcome::NotFound;
        result.message = notFound(query);
        return result;
    }
    if (!textsearch::put(buffer, replaced))
        return ended(Status::OutOfMemory, true);
    // The text may have become shorter than the old caret position: a caret at 900 in a document
    // that shrank to 700 goes to 700.
    buffer.setSelectionStart(qMin(caret, buffer.length()));
    result.outcome = Outcome::Found;
    result.replaced = replaced.count;
    result.message = replaced.count == 1
                         ? QStringLiteral("Replaced 1 match.")
                         : QStringLiteral("Replaced %1 matches.").arg(replaced.count);
    return result;
}

} // namespace finder
