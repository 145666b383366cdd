// Builds a new document for the text box from a file or from bytes, without touching the
// document on show: the file is read on a worker thread straight into the component's own
// storage while the window keeps repainting, and the result is swapped in only when whole.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class DocumentBuffer;

class DocumentLoader {
public:
    enum class Status { Loaded, TooLarge, ReadFailed, OutOfMemory };

    struct Result {
        Status status = Status::ReadFailed;
        // The loaded document, owned by the caller until handed to adopt(); null on failure.
        void *document = nullptr;
        bool utf8 = true;
        qint64 size = 0;
        // errno of a failed read, 0 otherwise.
        int error = 0;
    };

    // Documents larger than this keep no style bytes (they are never coloured).
    static constexpr qint64 stylesLimit = 4 << 20;

    // Reads exactly size bytes from fd, an open regular file. Waits for the worker, while
    // the application goes on painting but takes no user input.
    static Result loadFile(const DocumentBuffer &view, int fd, qint64 size);
    // The same for bytes already in memory, on the calling thread.
    static Result loadBytes(const DocumentBuffer &view, const QByteArray &bytes);
    // Frees a document that was loaded but not adopted.
    static void discard(const DocumentBuffer &view, Result &result);
};
