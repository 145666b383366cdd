// SPDX-License-Identifier: GPL-3.0-or-later
// Places in the document marked with a wavy underline, such as the findings of a check.
// Marks are not part of the text: they change no byte and no undo step, and go with the
// document when another one replaces it.
#pragma once

#include <QList>
#include <QPair>

class DocumentBuffer;

namespace textmarks {

// (start, length) in bytes.
using Range = QPair<qint64, qint64>;

// Replaces the marks there were with these.
void setMarks(DocumentBuffer &buffer, const QList<Range> &ranges);
void clearMarks(DocumentBuffer &buffer);
// The marked ranges in the order of the text; touching ones read as one.
QList<Range> marks(const DocumentBuffer &buffer);

} // namespace textmarks
