#pragma once
// An open file descriptor and its one owner: closed once, when the owner goes or takes another.
// Every descriptor the core keeps past the call that opened it is held by one of these.

namespace sweepora {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, -1 when none is held; it stays owned here.
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
    // Hands the descriptor over to a caller that closes it; none is held afterwards.
    [[nodiscard]] int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the one held, if any, and holds `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes it now, for a file just written, whose close must succeed: false when none was held
    // or close(2) failed (errno says why).
    [[nodiscard]] bool close() noexcept;

private:
    int fd_ = -1;
};

} // namespace sweepora
