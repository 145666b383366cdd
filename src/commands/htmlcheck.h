// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a page with HTML Tidy: the document's bytes as they stand, in the buffer's
// encoding, are parsed and the warnings and errors collected; tidy's own output is
// thrown away, so nothing of the document changes. The Check window runs tidy in a helper
// program of its own (tapestrel-check), which it can stop at any moment; check() runs it
// here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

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
// they are Latin-1, one byte a character. Safe to run on any thread; it runs as long as
// tidy takes, which cannot be cut short.
QList<Finding> check(const QByteArray &bytes, bool utf8);

// The findings in what the helper wrote (see commands/tidyreport.h), in the order of the
// text; nothing when the report is cut short or garbled.
std::optional<QList<Finding>> findingsIn(QByteArrayView report);

// The helper program: lib/tapestrel/tapestrel-check beside the folder of the program, as
// it is installed and as the build tree lays it out. It takes "utf8" or "latin1" as its
// argument and the page on standard input, and writes the report on standard output.
QString helperPath();

} // namespace htmlcheck
