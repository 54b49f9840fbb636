#pragma once
// Reads a folder's entries straight from getdents64 into a caller-owned buffer, in the file
// system's own order, without the allocation and locking of readdir(3).

#include <cstddef>
#include <cstdint>

namespace sweepora {

class DirectoryReader {
public:
    struct Entry {
        const char* name;
        unsigned char type;  // DT_DIR, DT_REG, DT_LNK, ... or DT_UNKNOWN when the file system does not say
        std::uint64_t inode;
    };

    // The buffer must outlive the reader; 32 KiB and up keeps the number of system calls low.
    DirectoryReader(int dirFd, char* buffer, std::size_t size) : fd_(dirFd), buffer_(buffer), size_(size) {}

    // The next entry other than "." and ".."; false at the end or at an error (see error()).
    [[nodiscard]] bool next(Entry& entry);
    // 0 after the end was reached normally, else the errno of the failed read.
    [[nodiscard]] int error() const { return error_; }

private:
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
    int error_ = 0;
    bool ended_ = false;
};

} // namespace sweepora
