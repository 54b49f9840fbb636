#pragma once
// A folder whose entries cannot be added or removed for the life of the object.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace sweepora::test {

// Makes a folder's entries impossible to remove: without write permission for an ordinary
// user, with the immutable attribute for root (where permissions do not bite).
class LockedFolder {
public:
    explicit LockedFolder(std::string path) : path_(std::move(path))
    {
        if (geteuid() != 0) {
            locked_ = chmod(path_.c_str(), 0555) == 0;
            return;
        }
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
    }
    ~LockedFolder()
    {
        const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            (void)ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            close(fd);
        (void)chmod(path_.c_str(), 0755);
    }
    [[nodiscard]] bool locked() const { return locked_; }

private:
    std::string path_;
    bool locked_ = false;
};

} // namespace sweepora::test
