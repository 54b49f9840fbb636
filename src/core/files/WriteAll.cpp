/*
 * Tries send first so that MSG_NOSIGNAL applies, and falls back to write once ENOTSOCK shows that
 * the descriptor is no socket.
 */
#include "core/files/WriteAll.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sweepora {

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure, since trying again might never advance.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace sweepora
