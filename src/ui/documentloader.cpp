/*
 * Fills a Scintilla loader with text and turns it into a document that the caller then owns. Both
 * entry points refuse a size above the buffer's maximum, get a loader from the view, add the bytes
 * and check them as UTF-8. Both end in finish(), the one place where the loader is used up. Files
 * under 1 MiB are read on the calling thread, larger ones on a worker while a local event loop
 * runs.
 */
#include "documentloader.h"

#include "documentbuffer.h"
#include "utf8.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The component's loader interface: a document that is filled before any view shows it.
class ILoader {
public:
    // Calls go through the component's own virtual table, so the order and signatures of these
    // three must match Scintilla's interface.
    virtual int Release() = 0;
    virtual int AddData(const char *data, ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

// Documents too large to colour keep no style bytes, which halves their memory.
int optionsFor(qint64 size)
{
    int options = QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
    if (size > DocumentLoader::stylesLimit)
        options |= QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE;
    return options;
}

ILoader *createLoader(const DocumentBuffer &view, qint64 size)
{
    // Room for typing after the text, so the first keystroke does not move all of it.
    const qint64 reserve = size + size / 64 + 4096;
    // A text of 1 MiB reserves 1048576 + 16384 + 4096 = 1069056 bytes. Callers test the result for
    // null before using it.
    return reinterpret_cast<ILoader *>(view.SendScintilla(QsciScintillaBase::SCI_CREATELOADER,
                                                          static_cast<unsigned long>(reserve),
                                                          static_cast<long>(optionsFor(size))));
}

// Uses up the loader on both paths, so it must not be touched afterwards. A read error takes
// precedence over a bad loader status.
DocumentLoader::Result finish(ILoader *loader, int status, bool utf8, qint64 size, int error)
{
    DocumentLoader::Result result;
    result.size = size;
    result.utf8 = utf8;
    result.error = error;
    if (error != 0 || status != QsciScintillaBase::SC_STATUS_OK) {
        loader->Release();
        result.status =
            error != 0 ? DocumentLoader::Status::ReadFailed : DocumentLoader::Status::OutOfMemory;
        return result;
    }
    result.document = loader->ConvertToDocument();
    result.status = DocumentLoader::Status::Loaded;
    return result;
}

} // namespace

DocumentLoader::Result DocumentLoader::loadBytes(const DocumentBuffer &view,
                                                 const QByteArray &bytes)
{
    if (bytes.size() > DocumentBuffer::maximumLength()) {
        Result result;
        result.status = Status::TooLarge;
        return result;
    }
    ILoader *loader = createLoader(view, bytes.size());
    if (!loader) {
        Result result;
        result.status = Status::OutOfMemory;
        return result;
    }
    const int status = bytes.isEmpty() ? 0 : loader->AddData(bytes.constData(), bytes.size());
    return finish(loader, status, isValidUtf8(bytes.constData(), size_t(bytes.size())),
                  bytes.size(), 0);
}

DocumentLoader::Result DocumentLoader::loadFile(const DocumentBuffer &view, int fd, qint64 size)
{
    if (size > DocumentBuffer::maximumLength()) {
        Result result;
        result.status = Status::TooLarge;
        return result;
    }
    ILoader *loader = createLoader(view, size);
    if (!loader) {
        Result result;
        result.status = Status::OutOfMemory;
        return result;
    }

    int status = QsciScintillaBase::SC_STATUS_OK;
    int error = 0;
    Utf8Validator utf8;
    auto work = [&] {
        constexpr qint64 chunk = 4 << 20;
        std::vector<char> buffer(size_t(qMin(size, chunk)) + 1);
        qint64 done = 0;
        while (done < size) {
            // Reads at an explicit offset, so the descriptor's own position neither matters nor
            // moves. A 10 MiB file asks for 4, 4 and 2 MiB; a short read just continues from the
            // new offset.
            const ssize_t n = ::pread(fd, buffer.data(), size_t(qMin(chunk, size - done)), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A file that shrank while it was read is not read in full either.
                error = n < 0 ? errno : EIO;
                return;
            }
            utf8.feed(buffer.data(), size_t(n));
            status = loader->AddData(buffer.data(), n);
            if (status != QsciScintillaBase::SC_STATUS_OK)
                return;
            done += n;
        }
    };

    if (size < (1 << 20)) {
        work();
    } else {
        QEventLoop wait;
        std::unique_ptr<QThread> worker(QThread::create(work));
        // The signal comes from the worker thread and is queued to this one, so a worker that ends
        // before exec() starts still ends the loop.
        QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
        worker->start();
        // Repaints go on while the file comes in; clicks and keys wait until it is done.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The lambda writes this function's locals by reference; only after this join may status,
        // error and utf8 be read and the thread object destroyed.
        worker->wait();
    }
    return finish(loader, status, utf8.finish(), size, error);
}

void DocumentLoader::discard(const DocumentBuffer &view, Result &result)
{
    if (result.document)
        view.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, result.document);
    // Cleared so that discarding the same result again releases nothing.
    result.document = nullptr;
}
