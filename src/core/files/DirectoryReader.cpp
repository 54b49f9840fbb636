#include "core/files/DirectoryReader.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sweepora {

namespace {

// The kernel's record layout for getdents64.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

} // namespace

bool DirectoryReader::next(Entry& entry)
{
    for (;;) {
        if (offset_ >= filled_) {
            if (ended_)
                return false;
            long n;
            do {
                n = syscall(SYS_getdents64, fd_, buffer_, size_);
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                error_ = errno;
                ended_ = true;
                return false;
            }
            if (n == 0) {
                ended_ = true;
                return false;
            }
            filled_ = static_cast<std::size_t>(n);
            offset_ = 0;
        }
        auto* record = reinterpret_cast<LinuxDirent64*>(buffer_ + offset_);
        offset_ += record->d_reclen;
        const char* name = record->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        entry.name = name;
        entry.type = record->d_type;
        entry.inode = record->d_ino;
        return true;
    }
}

} // namespace sweepora
