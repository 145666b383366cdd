// SPDX-License-Identifier: GPL-3.0-or-later
// Find, Replace and Replace All over the document buffer: where the next match is, what
// is said about it (wrapped around, not found, how many replaced, a bad expression). A
// search that takes longer than a moment runs beside the window, says how far it has come
// and stops at Escape (see sidework::run); these calls return when it is over.
#pragma once

#include "buffer/documentbuffer.h"
#include "buffer/textsearch.h"

#include <QString>

#include <functional>

namespace finder {

struct Query {
    // As typed; encoded in the buffer's mode when searched for.
    QString text;
    QString replacement;
    textsearch::Options options;
};

enum class Outcome {
    Found,
    // Found after going on from the other end of the document.
    Wrapped,
    NotFound,
    // The text to find is empty or is not a valid regular expression.
    Invalid,
    // Escape stopped it; the document is as it was.
    Stopped,
    // It could not be done: the regular expression took too much work or memory at one
    // place, the document would grow past its limit or memory ran out. The document is as
    // it was.
    Failed,
};

struct Result {
    Outcome outcome = Outcome::NotFound;
    // What the find window shows; empty for a plain match.
    QString message;
    qint64 replaced = 0;
};

// Gets what to show of a long search as it goes ("Searching... 40%").
using ShowProgress = std::function<void(const QString &)>;

// Selects the next match after the selection (or the one before it, going backward),
// going on from the other end of the document when there is none that way.
Result findNext(DocumentBuffer &buffer, const Query &query, bool backward,
                const ShowProgress &show = {});

// When the selection is a match, replaces it; then selects the next match.
Result replace(DocumentBuffer &buffer, const Query &query, bool backward,
               const ShowProgress &show = {});

// Replaces every match in the document as one undo step, unless the document would then
// be larger than limit bytes (by default the largest document the editor opens).
Result replaceAll(DocumentBuffer &buffer, const Query &query, const ShowProgress &show = {},
                  qint64 limit = DocumentBuffer::maximumLength());

} // namespace finder
