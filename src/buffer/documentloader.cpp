// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/documentloader.h"

#include "buffer/documentbuffer.h"
#include "buffer/utf8.h"

#include <QEventLoop>
#include <QThread>

#include <memory>
#include <new>

// The component's loader interface: a document that is filled before any view shows it.
// It must not sit in an unnamed namespace: the compiler would then know that nothing
// derives from it and turn the calls into calls of the pure functions.
namespace scintilla {
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};
} // namespace scintilla

namespace {

using scintilla::ILoader;

ILoader *createLoader(const DocumentBuffer &view, qint64 sizeHint)
{
    int options = QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
    if (sizeHint > DocumentLoader::stylesLimit)
        options |= QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE;
    // Room for typing after the text, so the first keystroke does not move all of it.
    const qint64 reserve = sizeHint + sizeHint / 64 + 4096;
    try {
        return reinterpret_cast<ILoader *>(view.SendScintilla(QsciScintillaBase::SCI_CREATELOADER,
                                                              static_cast<unsigned long>(reserve),
                                                              static_cast<long>(options)));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

} // namespace

DocumentLoader::Result DocumentLoader::load(const DocumentBuffer &view, qint64 sizeHint,
                                            const Producer &produce, bool worker)
{
    Result result;
    if (sizeHint > DocumentBuffer::maximumLength()) {
        result.status = Status::TooLarge;
        return result;
    }
    ILoader *loader = createLoader(view, sizeHint);
    if (!loader) {
        result.status = Status::OutOfMemory;
        return result;
    }

    Utf8Validator utf8;
    qint64 size = 0;
    bool tooLarge = false;
    bool outOfMemory = false;
    bool read = false;
    const Feed feed = [&](const char *data, qint64 n) {
        if (size + n > DocumentBuffer::maximumLength()) {
            tooLarge = true;
            return false;
        }
        utf8.feed(data, size_t(n));
        try {
            if (loader->AddData(data, n) != QsciScintillaBase::SC_STATUS_OK) {
                outOfMemory = true;
                return false;
            }
        } catch (const std::bad_alloc &) {
            outOfMemory = true;
            return false;
        }
        size += n;
        return true;
    };
    auto work = [&] { read = produce(feed); };

    if (!worker || sizeHint < threadedFrom) {
        work();
    } else {
        QEventLoop wait;
        std::unique_ptr<QThread> thread(QThread::create(work));
        QObject::connect(thread.get(), &QThread::finished, &wait, &QEventLoop::quit);
        thread->start();
        if (thread->isRunning() || thread->isFinished()) {
            // Repaints go on while the text comes in; clicks and keys wait until it is done.
            wait.exec(QEventLoop::ExcludeUserInputEvents);
            thread->wait();
        } else {
            // The system would start no thread (the process limit reached), and nothing
            // would ever end the wait: the text is read here instead.
            work();
        }
    }

    result.size = size;
    result.utf8 = utf8.finish();
    if (tooLarge || outOfMemory || !read) {
        loader->Release();
        result.status = tooLarge      ? Status::TooLarge
                        : outOfMemory ? Status::OutOfMemory
                                      : Status::ReadFailed;
        return result;
    }
    result.document = loader->ConvertToDocument();
    result.status = Status::Loaded;
    return result;
}

DocumentLoader::Result DocumentLoader::loadBytes(const DocumentBuffer &view,
                                                 const QByteArray &bytes)
{
    // Bytes in memory are taken in one piece on this thread.
    return load(
        view, bytes.size(),
        [&bytes](const Feed &feed) {
            return bytes.isEmpty() || feed(bytes.constData(), bytes.size());
        },
        false);
}

void DocumentLoader::discard(const DocumentBuffer &view, Result &result)
{
    if (result.document)
        view.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, result.document);
    result.document = nullptr;
}
