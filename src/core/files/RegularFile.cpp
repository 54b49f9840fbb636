/*
 * Reads a regular file into a string in two steps: fstat on the open descriptor refuses a wrong
 * type or size, then the read loop applies the same limit to the bytes that really arrive.
 */
#include "core/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sweepora {

std::optional<std::string> readRegularFile(FileDescriptor file, std::uint64_t maxBytes)
{
    if (!file.valid())
        return std::nullopt;
    const int fd = file.get();
    struct stat st {};
    // Asked of the open descriptor, not of a path, so the file checked is the one read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return std::nullopt;
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        // With maxBytes 100 and 90 held, 10 more pass and 11 are refused.
        if (data.size() + static_cast<std::size_t>(n) > maxBytes)
            return std::nullopt;  // grew past the limit while being read
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    // O_NONBLOCK: a FIFO in its place must not hang the open.
    return readRegularFile(FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), maxBytes);
}

} // namespace sweepora
