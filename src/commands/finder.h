// SPDX-License-Identifier: GPL-3.0-or-later
// Find, Replace and Replace All over the document buffer: where the next match is, what
// is said about it (wrapped around, not found, how many replaced, a bad expression).
#pragma once

#include "buffer/textsearch.h"

#include <QString>

#include <functional>

class DocumentBuffer;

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
};

struct Result {
    Outcome outcome = Outcome::NotFound;
    // What the find window shows; empty for a plain match.
    QString message;
    qint64 replaced = 0;
};

// Selects the next match after the selection (or the one before it, going backward),
// going on from the other end of the document when there is none that way.
Result findNext(DocumentBuffer &buffer, const Query &query, bool backward);

// When the selection is a match, replaces it; then selects the next match.
Result replace(DocumentBuffer &buffer, const Query &query, bool backward);

// Replaces every match in the document as one undo step.
Result replaceAll(DocumentBuffer &buffer, const Query &query,
                  const std::function<void()> &keepUp = {});

} // namespace finder
