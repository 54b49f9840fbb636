/*
 * Replaces a file's contents by checking the entry, filling a temporary file in the same folder
 * and renaming it over the name. Names are resolved relative to the caller's folder descriptor. A
 * failure once the temporary exists unlinks it and leaves the old file in place.
 */
#include "core/files/ReplaceEntry.h"

#include "core/files/FileDescriptor.h"

#include "core/files/FileOwnership.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace sweepora {

namespace {

RemoveResult writeFailure(int error)
{
    return error == EACCES || error == EPERM || error == EROFS ? RemoveResult::ReadOnly : RemoveResult::Failed;
}

bool writeAll(int fd, std::string_view bytes)
{
    // write may take only part: of 10 bytes, 4 written leave 6 for the next round. A result of 0
    // counts as failure, so the loop cannot spin.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A fresh name beside `name`, created with O_EXCL so that nothing already there is reused.
int createTemporaryBeside(int folder, const std::string& name, mode_t mode, std::string& temporary)
{
    // Shared by all threads, so calls in one process get different numbers; the pid keeps
    // processes apart, and a leftover of the same name costs one attempt.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = "." + name + ".sweepora-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

RemoveResult failed(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return RemoveResult::Failed;
}

} // namespace

RemoveResult replaceEntryContents(int folder, const std::string& name, std::string_view bytes, std::string* why)
{
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    if (S_ISLNK(st.st_mode))
        return RemoveResult::ThroughLink;
    if (!S_ISREG(st.st_mode))
        return failed(why, "not a regular file");
    if (hasOtherNames(st))
        return failed(why, kHasOtherNamesReason);

    std::string temporary;
    // Private while it is written; it takes the old file's owner and mode before its bytes.
    FileDescriptor fd(createTemporaryBeside(folder, name, 0600, temporary));
    if (!fd.valid())
        return writeFailure(errno);
    const bool owned = takeOwnerAndMode(fd.get(), st);
    // fsync comes before the rename, since a crash could otherwise leave the name on a file
    // without its data.
    bool ok = owned && writeAll(fd.get(), bytes) && fsync(fd.get()) == 0;
    // Saved now, because close and unlinkat can change errno.
    int error = errno;
    // close can report a late write error, which then also stops the rename.
    if (!fd.close() && ok) {
        ok = false;
        error = errno;
    }
    if (ok && renameat(folder, temporary.c_str(), folder, name.c_str()) == 0) {
        // The rename itself lasts once the folder is synced.
        (void)fsync(folder);
        return RemoveResult::Removed;
    }
    if (ok)
        error = errno;
    (void)unlinkat(folder, temporary.c_str(), 0);
    if (!owned)
        return failed(why, "its owner and mode could not be kept; left as it was");
    return writeFailure(error);
}

} // namespace sweepora
