// SPDX-License-Identifier: GPL-3.0-or-later
// Builds a new document for the text box without touching the one on show: the text is fed
// piece by piece (from a file, on a worker thread for large ones, while the window keeps
// repainting) straight into the component's own storage, and the finished document is
// swapped in only when whole. A failed load leaves the document on show as it was.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class DocumentBuffer;

class DocumentLoader {
public:
    enum class Status { Loaded, TooLarge, ReadFailed, OutOfMemory };

    struct Result {
        Status status = Status::ReadFailed;
        // The loaded document, owned by the caller until DocumentBuffer::adopt() takes it;
        // null on failure.
        void *document = nullptr;
        bool utf8 = true;
        qint64 size = 0;
    };

    // Documents larger than this keep no style bytes (they are never coloured).
    static constexpr qint64 stylesLimit = 4 << 20;
    // Loads of this size and more run on a worker thread.
    static constexpr qint64 threadedFrom = 1 << 20;

    // Hands each piece of the text to feed, in order; false when the text could not be
    // had in full. feed returns false when the component cannot take more.
    using Feed = std::function<bool(const char *data, qint64 size)>;
    using Producer = std::function<bool(const Feed &feed)>;

    // sizeHint is the expected size, used to reserve room and to decide on a worker
    // thread. While a worker runs, the application goes on painting but takes no input.
    // worker false keeps the load on the calling thread whatever its size.
    static Result load(const DocumentBuffer &view, qint64 sizeHint, const Producer &produce,
                       bool worker = true);
    static Result loadBytes(const DocumentBuffer &view, const QByteArray &bytes);
    // Frees a document that was loaded but not adopted.
    static void discard(const DocumentBuffer &view, Result &result);
};
