// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/readahead.h"

#include <cerrno>
#include <new>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fileio {

// Reads a descriptor through two buffers used in turn, so that one can be filled while the caller
// works on the other. With a second thread, fill() reads into a vacant buffer and publishes the
// result in m_filled, where next() waits for it. Without that thread, next() calls readInto()
// itself.
ReadAhead::ReadAhead(int fd, bool inThread, Inspect inspect)
    : m_fd(fd), m_inspect(std::move(inspect))
{
    m_buffers[0].reset(new (std::nothrow) char[pieceSize]);
    // Tried only once the first is there, so ready() can judge both by the second.
    if (m_buffers[0])
        m_buffers[1].reset(new (std::nothrow) char[pieceSize]);
    if (!ready() || !inThread)
        return;
    try {
        m_reader = std::thread([this] { fill(); });
    } catch (const std::system_error &) {
        // No thread could start: next() reads each piece itself.
    }
}

ReadAhead::~ReadAhead()
{
    if (!m_reader.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_reader.join();
}

ssize_t ReadAhead::readInto(int i, int &err) const
{
    ssize_t n;
    do
        n = ::read(m_fd, m_buffers[i].get(), size_t(pieceSize));
    while (n < 0 && errno == EINTR);
    err = n < 0 ? errno : 0;
    if (n > 0 && m_inspect)
        m_inspect(m_buffers[i].get(), n);
    return n < 0 ? -1 : n;
}

void ReadAhead::fill()
{
    // Buffers go 0, 1, 0, the same turn m_next takes, which keeps the pieces in file order.
    for (int i = 0;; i ^= 1) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_filled[i] == vacant || m_stop; });
            if (m_stop)
                return;
        }
        int err = 0;
        // Read without the lock, so next() can hand out the other buffer meanwhile; this one stays
        // vacant until its result is stored.
        const ssize_t n = readInto(i, err);
        {
            std::lock_guard lock(m_mutex);
            m_filled[i] = n;
            m_fillError[i] = err;
        }
        m_changed.notify_all();
        if (n <= 0)
            return;
    }
}

ssize_t ReadAhead::next(const char **data)
{
    if (!ready()) {
        m_error = ENOMEM;
        return -1;
    }
    const int i = m_next;
    m_next ^= 1;
    ssize_t n;
    if (m_reader.joinable()) {
        std::unique_lock lock(m_mutex);
        // The piece handed out last is done with: the second thread may fill it again.
        if (m_handedOut >= 0) {
            m_filled[m_handedOut] = vacant;
            m_changed.notify_all();
        }
        m_changed.wait(lock, [&] { return m_filled[i] != vacant; });
        n = m_filled[i];
        m_error = m_fillError[i];
    } else {
        n = readInto(i, m_error);
    }
    // Remembered so that the following call can release this buffer, and not before.
    m_handedOut = i;
    *data = m_buffers[i].get();
    return n;
}

} // namespace fileio
