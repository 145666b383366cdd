// SPDX-License-Identifier: GPL-3.0-or-later
// tapestrel-check: the helper program the Check HTML window runs. It reads a page on
// standard input, runs tidy over it and writes tidy's messages on standard output (see
// commands/tidyreport.h); "utf8" or "latin1", its one argument, says how the page is
// encoded. The editor ends it whenever the check is no longer wanted, so however long
// tidy takes over a page, the editor never waits for it.
#include "commands/tidyreport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool readAll(int fd, std::string &out)
{
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(chunk, size_t(got));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string_view encoding = argc == 2 ? argv[1] : "";
    if (encoding != "utf8" && encoding != "latin1") {
        static constexpr std::string_view usage =
            "usage: tapestrel-check utf8|latin1 <page\n"
            "Checks the page with tidy for the Tapestrel editor.\n";
        writeAll(STDERR_FILENO, usage);
        return 2;
    }
    std::string page;
    if (!readAll(STDIN_FILENO, page))
        return 1;
    return writeAll(STDOUT_FILENO, tidyreport::run(page, encoding == "utf8")) ? 0 : 1;
}
