// SPDX-License-Identifier: GPL-3.0-or-later
#include "buffer/earlyload.h"

#include "buffer/inputblock.h"
#include "fileio/fileio.h"

#include <QEventLoop>
#include <QMetaObject>

#include <system_error>
#include <utility>

std::unique_ptr<EarlyLoad> EarlyLoad::start(const QString &path, qint64 limit)
{
    if (path.isEmpty() || !DocumentLoader::canReadWithoutView())
        return nullptr;
    std::unique_ptr<EarlyLoad> early(new EarlyLoad(path, limit));
    // Only a regular file is ever opened (see ReadableFile); a small one is left to the open.
    if (early->m_file->status() != fileio::ReadStatus::Ok ||
        early->m_file->size() < DocumentLoader::threadedFrom)
        return nullptr;
    try {
        early->m_thread = std::thread([e = early.get()] { e->run(); });
    } catch (const std::system_error &) {
        return nullptr;
    }
    return early;
}

EarlyLoad::EarlyLoad(const QString &path, qint64 limit)
    : m_path(path), m_limit(limit), m_file(std::make_unique<fileio::ReadableFile>(path))
{}

EarlyLoad::~EarlyLoad()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    DocumentLoader::discard(m_result);
}

void EarlyLoad::run()
{
    DocumentLoader::Result result = DocumentLoader::read(*m_file, m_limit, m_stop);
    // Told under the lock, so that the wait cannot end and go while it is being told.
    std::lock_guard lock(m_mutex);
    m_result = std::move(result);
    m_made = m_result.document;
    m_done = true;
    if (m_whenDone)
        m_whenDone();
}

void EarlyLoad::waitBesideTheWindow()
{
    QEventLoop wait;
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return;
        // Queued, so that a read ending before the loop runs still ends it.
        m_whenDone = [&wait] {
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        };
    }
    {
        // Repaints go on while the text comes in; clicks, keys and drops are dropped.
        const InputBlock noInput;
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The application's end ends every loop: the read is not to tell a loop that is gone.
    std::lock_guard lock(m_mutex);
    m_whenDone = nullptr;
}

const void *EarlyLoad::madeDocument() const
{
    std::lock_guard lock(m_mutex);
    return m_made;
}

std::optional<DocumentLoader::Result> EarlyLoad::take(qint64 limit)
{
    if (!m_thread.joinable())
        return std::nullopt;
    waitBesideTheWindow();
    bool done;
    {
        std::lock_guard lock(m_mutex);
        done = m_done;
    }
    if (!done)
        m_stop = true;
    m_thread.join();
    DocumentLoader::Result result = std::exchange(m_result, {});
    // The open that asks may be held to another limit than the read was.
    if (!done || result.status != LoadStatus::Loaded || limit != m_limit ||
        !m_file->isStillAt(m_path)) {
        DocumentLoader::discard(result);
        return std::nullopt;
    }
    return result;
}
