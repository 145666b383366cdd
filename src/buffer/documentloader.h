// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a new document for the text box without touching the one on show: the text goes
// piece by piece straight into the component's own storage (from a large file on a worker
// thread, while the window keeps repainting), and only a whole document comes back. The
// document buffer swaps it in; a failed load hands back nothing.
#pragma once

#include "buffer/loadstatus.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>

class QsciScintillaBase;

namespace fileio {
class ReadableFile;
}

namespace DocumentLoader {

// Files of this size and more are read on a worker thread, with a second one reading ahead.
constexpr qint64 threadedFrom = 1 << 20;

struct Result {
    LoadStatus status = LoadStatus::ReadFailed;
    // The new document with one reference, for SCI_SETDOCPOINTER; null unless Loaded.
    void *document = nullptr;
    bool utf8 = true;
    qint64 size = 0;
};

// Reads file to its end into a new document of at most limit bytes, from the application's
// thread. While a worker runs, the application goes on painting but takes no input.
Result load(fileio::ReadableFile &file, qint64 limit);
// The same for bytes in memory, taken in one piece on this thread.
Result load(QByteArrayView bytes, qint64 limit);

// Whether a document can be made with no text box at all, so that read() may be used (the
// system's build of the component can make one only through a text box).
bool canReadWithoutView();
// The whole of file into a new document, as load() makes it, on the calling thread (which
// may be any thread) with a second one reading ahead. It ends early, with ReadFailed and no
// document, once stop is set.
Result read(fileio::ReadableFile &file, qint64 limit, const std::atomic<bool> &stop);
// Frees the document of a result that read() gave and no text box took.
void discard(Result &result);

} // namespace DocumentLoader
