// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a page with HTML Tidy: the document's bytes as they stand, in the buffer's
// encoding, are parsed and the warnings and errors collected; tidy's own output is
// thrown away, so nothing of the document changes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace htmlcheck {

struct Finding {
    // Counted from 1 as the text box counts lines; the column counts characters from 1,
    // a tab reaching the next multiple of 8.
    qint64 line = 0;
    qint64 column = 0;
    QString severity;
    QString message;
    bool operator==(const Finding &) const = default;
};

// The findings in the order of the text. utf8 says how the bytes are encoded; otherwise
// they are Latin-1, one byte a character. Safe to run on any thread.
QList<Finding> check(const QByteArray &bytes, bool utf8);

} // namespace htmlcheck
