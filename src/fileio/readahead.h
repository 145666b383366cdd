// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an open file from its present position to its end in pieces, with the next
// piece read on a second thread while the caller works on this one.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace fileio {

class ReadAhead {
public:
    static constexpr ssize_t pieceSize = 4 << 20;

    // Called with each piece as soon as it is read, in order, on the thread that read it.
    using Inspect = std::function<void(const char *data, ssize_t size)>;

    // With inThread false, or where no thread can start (the process limit reached),
    // every piece is read by next() itself. inspect, when given, sees each piece before
    // next() hands it out: on the second thread, while the caller works on the piece
    // before.
    ReadAhead(int fd, bool inThread, Inspect inspect = {});
    // Stops the second thread, waiting for a read it has begun.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Whether the memory for the pieces could be had; nothing is read without it.
    bool ready() const { return m_buffers[1] != nullptr; }

    // The next piece: its size, with data pointing at its bytes until the next call; 0 at
    // the end of the file; -1 when a read failed, error() telling why.
    ssize_t next(const char **data);
    // The system's error number of the failed read.
    int error() const { return m_error; }

private:
    static constexpr ssize_t vacant = -2;
    // One read() into buffer i, again after an interruption; -1 with the errno in err.
    ssize_t readInto(int i, int &err) const;
    // The second thread: fills each vacant buffer in turn until the end, a failure or stop.
    void fill();

    const int m_fd;
    const Inspect m_inspect;
    std::unique_ptr<char[]> m_buffers[2];
    // The buffer next() hands out next, and the one it handed out last (-1 for none).
    int m_next = 0;
    int m_handedOut = -1;
    int m_error = 0;

    // Shared with the second thread, under the mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    ssize_t m_filled[2] = {vacant, vacant}; // bytes ready, 0 at the end, -1 failed, or vacant
    int m_fillError[2] = {0, 0};
    bool m_stop = false;
    std::thread m_reader;
};

} // namespace fileio
