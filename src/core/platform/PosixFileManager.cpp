#include "core/platform/PosixFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sweepora {

namespace {

// Lexically normal absolute path: no "." or ".." components, no empty components.
bool isPlainAbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part == "." || part == "..")
            return false;
        if (part.empty() && end != path.size())
            return false;
        start = end + 1;
    }
    return true;
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Sum of the allocated sizes below an open folder, in enumeration order, stopping at the
// first error. Returns false when an error stopped the walk.
bool sumBelow(int dirFd, std::int64_t& total)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            ok = (errno == 0);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;  // vanished since the listing
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                if (errno == ENOENT)
                    continue;
                ok = false;
                break;
            }
            if (!sumBelow(child, total)) {
                ok = false;
                break;
            }
        } else {
            total += static_cast<std::int64_t>(st.st_blocks) * 512;
        }
    }
    closedir(dir);
    return ok;
}

// Removes everything inside an open folder; false when something stayed.
bool removeBelow(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    for (const auto& name : names) {
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            ok = false;
            continue;
        }
        const int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            ok = false;
            continue;
        }
        if (!removeBelow(child))
            ok = false;
        if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            ok = false;
    }
    closedir(dir);
    return ok;
}

} // namespace

bool PosixFileManager::fileExistsAtPath(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool PosixFileManager::isDirectory(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileManager::isWritableFileAtPath(const std::string& path)
{
    return access(path.c_str(), W_OK) == 0;
}

std::vector<std::string> PosixFileManager::contentsOfDirectory(const std::string& path)
{
    std::vector<std::string> names;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    for (;;) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry)
            break;  // the end, or the first entry that could not be read
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

std::optional<std::string> PosixFileManager::contentsAtPath(const std::string& path, std::uint64_t maxBytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) {
            close(fd);
            return std::nullopt;  // grew past the limit while being read
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return data;
}

std::int64_t PosixFileManager::allocatedSize(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

std::int64_t PosixFileManager::totalAllocatedSize(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return static_cast<std::int64_t>(st.st_blocks) * 512;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::int64_t total = 0;
    (void)sumBelow(fd, total);
    return total;
}

RemoveResult PosixFileManager::removeItem(const std::string& rawPath)
{
    const std::string path = withoutTrailingSlash(rawPath);
    if (!isPlainAbsolutePath(path) || !isGranted(path))
        return RemoveResult::Refused;
    const std::string parent = parentPath(path);
    const std::string name = lastPathComponent(path);
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    RemoveResult result = RemoveResult::Removed;
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        result = errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    } else if (!S_ISDIR(st.st_mode)) {
        if (unlinkat(parentFd, name.c_str(), 0) != 0)
            result = errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    } else {
        const int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || !removeBelow(fd))
            result = RemoveResult::Failed;
        if (unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            result = RemoveResult::Failed;
    }
    close(parentFd);
    return result;
}

std::optional<std::string> PosixFileManager::trashDirectory(const Volume& volume)
{
    return volume.home(".Trash");
}

void PosixFileManager::addGrant(const std::string& folder)
{
    std::lock_guard lock(grantsMutex_);
    grants_.push_back(withoutTrailingSlash(folder));
}

void PosixFileManager::clearGrants()
{
    std::lock_guard lock(grantsMutex_);
    grants_.clear();
}

bool PosixFileManager::isGranted(const std::string& rawPath) const
{
    const std::string path = withoutTrailingSlash(rawPath);
    if (!isPlainAbsolutePath(path))
        return false;
    std::lock_guard lock(grantsMutex_);
    for (const auto& grant : grants_) {
        if (grant == "/")
            return true;
        if (path == grant || (path.size() > grant.size() && path.compare(0, grant.size(), grant) == 0 &&
                              path[grant.size()] == '/'))
            return true;
    }
    return false;
}

} // namespace sweepora
