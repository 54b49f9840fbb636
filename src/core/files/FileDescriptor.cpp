#include "core/files/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace sweepora {

void FileDescriptor::reset(int fd) noexcept
{
    if (fd_ >= 0 && fd_ != fd) {
        // close(2) may change errno; the caller may still be reading the one that led here.
        const int error = errno;
        ::close(fd_);
        errno = error;
    }
    fd_ = fd;
}

bool FileDescriptor::close() noexcept
{
    return fd_ >= 0 && ::close(release()) == 0;
}

} // namespace sweepora
