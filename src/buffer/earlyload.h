// SPDX-License-Identifier: GPL-3.0-or-later
// The file named on the command line, read into a new document on a thread of its own
// from the first moment of the program, while the toolkit starts and the window is built.
// The open that follows takes that document instead of reading the file again, as long as
// it asks for the same path and the file is still the one that was read; anything else
// (another file, an error, a file changed since, recovered text shown instead) lets it go,
// and the open reads as it always does.
#pragma once

#include "buffer/documentloader.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace fileio {
class ReadableFile;
}

class EarlyLoad {
public:
    // Starts reading path into a document of at most limit bytes, when the path names a
    // regular file of DocumentLoader::threadedFrom bytes or more (a smaller one is read in
    // less time than the wait would cost); null otherwise, or where no thread can start.
    static std::unique_ptr<EarlyLoad> start(const QString &path, qint64 limit);
    // Stops a read still going and waits for its thread; the document, if any, goes.
    ~EarlyLoad();
    EarlyLoad(const EarlyLoad &) = delete;
    EarlyLoad &operator=(const EarlyLoad &) = delete;

    QString path() const { return m_path; }
    // The document read, once the read is over, for an open of path with this limit: while
    // the read goes on, the application goes on painting but takes no input. Nothing when
    // the read failed or was refused, or when the file has changed since it was opened.
    // Only the first call can give it.
    std::optional<DocumentLoader::Result> take(qint64 limit);
    // The document the read made, once it is over (null before, and when it made none),
    // still given after take() has handed it on: for telling which document is on show.
    const void *madeDocument() const;

private:
    EarlyLoad(const QString &path, qint64 limit);
    void run();
    void waitBesideTheWindow();

    const QString m_path;
    const qint64 m_limit;
    std::unique_ptr<fileio::ReadableFile> m_file;
    std::atomic<bool> m_stop{false};
    DocumentLoader::Result m_result;
    mutable std::mutex m_mutex;
    bool m_done = false;
    const void *m_made = nullptr;
    std::function<void()> m_whenDone;
    std::thread m_thread;
};
