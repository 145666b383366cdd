// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/documentloader.h"

#include "buffer/htmlcolouring.h"
#include "buffer/inputblock.h"
#include "buffer/linecolouring.h"
#include "buffer/utf8.h"
#include "fileio/fileio.h"

#include <Qsci/qsciscintillabase.h>
#if __has_include(<Qsci/qscinewloader.h>)
#include <Qsci/qscinewloader.h>
#define TAPESTREL_VIEWLESS_LOADER 1
#endif

#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The loader interface that SCI_CREATELOADER returns, declared as the Scintilla 3.10.1
// bundled in QScintilla 2.13 publishes it in its ILoader.h: in the global namespace,
// these three members in this order, no destructor of its own (the component frees
// itself in Release). Sci_Position is ptrdiff_t there and SCI_METHOD empty off Windows.
// The call goes through the component's own vtable, so its name and namespace must be
// the component's: a type of another name would make every call one on an object of
// another type.
class ILoader {
public:
    virtual int Release() = 0;
    // Returns a status code from SC_STATUS_*.
    virtual int AddData(const char *data, std::ptrdiff_t length) = 0;
    virtual void *ConvertToDocument() = 0;
};

namespace {

// What the component holds for each line beside its bytes (where it starts, and its
// state, markers and levels), about eight bytes: 100 MB of empty lines took 770 MB. A
// document of short lines is held to twice the limit with them counted, so that a file of
// nothing but line ends (a gigabyte of them would take eight) cannot take the memory the
// limit keeps free. CR LF counts twice, so ordinary lines of a CR LF page weigh 16.
constexpr qint64 lineEndCost = 8;

// The CR and LF bytes in [data, data + n), sixteen at a step. Each of the sixteen lanes
// counts its own line ends, up to 255 of them, before the lanes are added up: a count of
// the bits of a mask would be a call per step where the processor has no instruction for it.
qint64 lineEndBytes(const char *data, qint64 n)
{
    qint64 count = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i lanes = zero;
        for (int steps = 0; steps < 255 && i + 16 <= n; ++steps, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            // A line end compares as -1 in its lane.
            lanes = _mm_sub_epi8(
                lanes, _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < n; ++i)
        count += data[i] == '\r' || data[i] == '\n';
    return count;
}

// Takes the text piece by piece into a new document of the component. The document is
// made on the first piece, by the thread that fills it: claiming its room touches every
// page of it, and meanwhile the file is already being read ahead.
//
// A document too large to colour is made without style bytes, unless it has a long line:
// the text box lays such a line out in words only where it has style bytes for them (see
// linecolouring.h). A builder that meets a long line in a document made without them
// lets that document go and reads on only to measure the lines; when they are within the
// limit the text is read again into a document with style bytes.
class Builder {
public:
    // view, when given, makes the document: the system's build of the component can make
    // one only through a text box.
    Builder(const QsciScintillaBase *view, qint64 expected, qint64 limit, bool styleBytes,
            const std::atomic<bool> *stop = nullptr)
        : m_view(view), m_expected(expected), m_limit(limit), m_styleBytes(styleBytes), m_stop(stop)
    {}
    ~Builder()
    {
        if (m_loader)
            m_loader->Release();
    }
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    // Measures each piece before take() has it: the line ends, the long lines and whether
    // it is UTF-8. Reading a file, the thread that reads ahead does this while take() puts
    // the piece before into the document.
    void inspect(const char *data, qint64 n)
    {
        m_lineEnds += lineEndBytes(data, n);
        m_shape.feed(QByteArrayView(data, n));
        m_utf8.feed(data, size_t(n));
        const Measures measures{m_lineEnds, m_shape.longWeight(), m_shape.longBytes()};
        std::lock_guard lock(m_measuredMutex);
        m_measured.push_back(measures);
    }

    // Each piece, once inspect() has seen it.
    bool take(const char *data, qint64 n)
    {
        Measures measures;
        {
            std::lock_guard lock(m_measuredMutex);
            measures = m_measured.front();
            m_measured.pop_front();
        }
        if (m_stop && m_stop->load(std::memory_order_relaxed)) {
            m_status = LoadStatus::ReadFailed;
            return false;
        }
        if (m_size + n > m_limit || m_size + n + lineEndCost * measures.lineEnds > 2 * m_limit) {
            m_status = LoadStatus::TooLarge;
            return false;
        }
        if (measures.longWeight > linecolouring::longLinesUpTo) {
            m_status = LoadStatus::LinesTooLong;
            return false;
        }
        if (measures.longBytes > 0 && !m_styleBytes) {
            // The rest is only measured, with no document held, so that a file with too
            // many bytes in long lines is refused without ever claiming room for it.
            if (m_loader) {
                m_loader->Release();
                m_loader = nullptr;
            }
            m_wantsStyleBytes = true;
            m_size += n;
            return true;
        }
        if (!m_loader && !create())
            return false;
        try {
            if (m_loader->AddData(data, n) != QsciScintillaBase::SC_STATUS_OK) {
                m_status = LoadStatus::OutOfMemory;
                return false;
            }
        } catch (const std::bad_alloc &) {
            m_status = LoadStatus::OutOfMemory;
            return false;
        }
        m_size += n;
        return true;
    }

    // True when the whole text was measured and is within the limits, but has a long line
    // and this document no style bytes for it.
    bool wantsStyleBytes(bool read) const
    {
        return m_wantsStyleBytes && read && m_status == LoadStatus::Loaded;
    }

    // The whole document when everything was read and taken; inspect() is done with by
    // then.
    DocumentLoader::Result finish(bool read)
    {
        DocumentLoader::Result result;
        result.size = m_size;
        result.utf8 = m_utf8.finish();
        if (m_status == LoadStatus::Loaded && !read)
            m_status = LoadStatus::ReadFailed;
        // An empty file never gave a piece.
        if (m_status == LoadStatus::Loaded && !m_loader)
            create();
        result.status = m_status;
        if (m_status == LoadStatus::Loaded) {
            result.document = m_loader->ConvertToDocument();
            m_loader = nullptr;
        }
        return result;
    }

private:
    bool create()
    {
        int options = QsciScintillaBase::SC_DOCUMENTOPTION_DEFAULT;
        if (!m_styleBytes)
            options |= QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE;
        // Room for typing after the text, so the first keystroke does not move all of it.
        const qint64 reserve = m_expected + m_expected / 64 + 4096;
        try {
#if defined(TAPESTREL_VIEWLESS_LOADER)
            if (!m_view)
                m_loader = static_cast<ILoader *>(QsciNewLoader(reserve, options));
            else
#endif
                // Besides making the document, the message gives the view a new contraction
                // state: only a view that no other thread paints may be sent it.
                m_loader = reinterpret_cast<ILoader *>(m_view->SendScintilla(
                    QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(reserve),
                    static_cast<long>(options)));
        } catch (const std::bad_alloc &) {
            m_loader = nullptr;
        }
        if (!m_loader)
            m_status = LoadStatus::OutOfMemory;
        return m_loader != nullptr;
    }

    const QsciScintillaBase *m_view;
    const qint64 m_expected;
    const qint64 m_limit;
    const bool m_styleBytes;
    const std::atomic<bool> *m_stop;
    bool m_wantsStyleBytes = false;
    ILoader *m_loader = nullptr;
    qint64 m_size = 0;

    // What inspect() found up to the end of each piece take() has still to have.
    struct Measures {
        qint64 lineEnds = 0;
        qint64 longWeight = 0;
        qint64 longBytes = 0;
    };
    std::mutex m_measuredMutex;
    std::deque<Measures> m_measured;
    // inspect()'s own, read by take() only through m_measured and by finish() at the end.
    linecolouring::LineShape m_shape;
    Utf8Validator m_utf8;
    qint64 m_lineEnds = 0;
    LoadStatus m_status = LoadStatus::Loaded;
};

// Runs work on a worker thread while this one repaints, or here where no thread can start.
void runBesideTheWindow(const std::function<void()> &work)
{
    QEventLoop wait;
    std::unique_ptr<QThread> thread(QThread::create(work));
    QObject::connect(thread.get(), &QThread::finished, &wait, &QEventLoop::quit);
    thread->start();
    if (thread->isRunning() || thread->isFinished()) {
        // Repaints go on while the text comes in; clicks, keys and drops are dropped.
        const InputBlock noInput;
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        thread->wait();
    } else {
        // The system would start no thread (the process limit reached), and nothing
        // would ever end the wait.
        work();
    }
}

// What makes a loader's document: nothing, where the component makes one without a text
// box; elsewhere a text box of its own, made here and never shown. The message that makes
// the document also gives the box it is sent to a new contraction state, so it never goes
// to the box on show: sent from the reading thread it would race that box's paints, and a
// read that failed after it would leave that box showing one line of its document.
class DocumentMaker {
public:
    const QsciScintillaBase *box() const
    {
#if defined(TAPESTREL_VIEWLESS_LOADER)
        return nullptr;
#else
        return &m_box;
#endif
    }

private:
#if !defined(TAPESTREL_VIEWLESS_LOADER)
    QsciScintillaBase m_box;
#endif
};

// The whole of file, read on this thread with another reading ahead when threaded.
DocumentLoader::Result readAll(const QsciScintillaBase *view, fileio::ReadableFile &file,
                               qint64 limit, bool threaded, const std::atomic<bool> *stop)
{
    // A file that says it is too large is refused before any of it is read; one that
    // grows past the limit while it is read stops there.
    if (file.size() > limit) {
        DocumentLoader::Result result;
        result.status = LoadStatus::TooLarge;
        return result;
    }
    // Made again, with style bytes, when the text turns out to have a long line; the first
    // document goes before the second is made, so that only one is held at a time.
    auto builder = std::make_unique<Builder>(view, file.size(), limit,
                                             HtmlColouring::suits(file.size()), stop);
    bool read = false;
    for (;;) {
        read = file.readPieces(
            [&builder](const char *data, qint64 n) { return builder->take(data, n); }, threaded,
            [&builder](const char *data, qint64 n) { builder->inspect(data, n); });
        if (!builder->wantsStyleBytes(read))
            break;
        builder.reset();
        builder = std::make_unique<Builder>(view, file.size(), limit, true, stop);
    }
    return builder->finish(read);
}

} // namespace

namespace DocumentLoader {

bool canReadWithoutView()
{
#if defined(TAPESTREL_VIEWLESS_LOADER)
    return true;
#else
    return false;
#endif
}

Result read(fileio::ReadableFile &file, qint64 limit, const std::atomic<bool> &stop)
{
    return readAll(nullptr, file, limit, true, &stop);
}

void discard(Result &result)
{
#if defined(TAPESTREL_VIEWLESS_LOADER)
    if (result.document)
        QsciReleaseDocument(result.document);
#endif
    result.document = nullptr;
}

Result load(fileio::ReadableFile &file, qint64 limit)
{
    const bool threaded = file.size() >= threadedFrom;
    const DocumentMaker maker;
    Result result;
    const auto work = [&] { result = readAll(maker.box(), file, limit, threaded, nullptr); };
    if (threaded)
        runBesideTheWindow(work);
    else
        work();
    return result;
}

Result load(QByteArrayView bytes, qint64 limit)
{
    const DocumentMaker maker;
    Builder builder(maker.box(), bytes.size(), limit,
                    HtmlColouring::suits(bytes.size()) || linecolouring::hasLongLine(bytes));
    if (bytes.isEmpty())
        return builder.finish(true);
    builder.inspect(bytes.data(), bytes.size());
    return builder.finish(builder.take(bytes.data(), bytes.size()));
}

} // namespace DocumentLoader
