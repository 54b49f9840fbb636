#include "core/platform/PosixFileManager.h"

#include "core/platform/DirectoryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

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

// Walks the components of `relative` (no leading slash, no "." or ".."; the last one excluded)
// from an open folder, never following a link. Returns the descriptor of the last folder or
// -1 with the outcome in `result`.
int openParentBelow(int fd, std::string_view relative, std::string& last, RemoveResult& result)
{
    for (;;) {
        const auto slash = relative.find('/');
        if (slash == std::string_view::npos) {
            last = std::string(relative);
            return fd;
        }
        const std::string part(relative.substr(0, slash));
        relative.remove_prefix(slash + 1);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int error = errno;
            struct stat st {};
            if (error == ELOOP || (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                result = RemoveResult::Refused;  // the path goes through a link
            else if (error == ENOENT || error == ENOTDIR)
                result = RemoveResult::NotFound;
            else
                result = RemoveResult::Failed;
            close(fd);
            return -1;
        }
        close(fd);
        fd = next;
    }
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
    std::vector<char> buffer(32 * 1024);
    DirectoryReader reader(fd, buffer.data(), buffer.size());
    DirectoryReader::Entry entry{};
    // A read error ends the listing; what was listed until then stays.
    while (reader.next(entry))
        names.emplace_back(entry.name);
    close(fd);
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
    return walker_.totalAllocatedSize(path).bytes;
}

RemoveResult PosixFileManager::removeItem(const std::string& rawPath)
{
    const std::string path = withoutTrailingSlash(rawPath);
    if (!isPlainAbsolutePath(path))
        return RemoveResult::Refused;
    const std::string grant = grantHolding(path);
    if (grant.empty())
        return RemoveResult::Refused;
    // The grant folder itself may lie below links (/tmp on some systems); below it, nothing is followed.
    const int grantFd = open(grant.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (grantFd < 0)
        return errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    const std::size_t skip = grant == "/" ? 1 : grant.size() + 1;
    std::string name;
    RemoveResult result = RemoveResult::Removed;
    const int parentFd = openParentBelow(grantFd, std::string_view(path).substr(skip), name, result);
    if (parentFd < 0)
        return result;
    result = remover_.removeEntry(parentFd, name);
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
    std::string grant = withoutTrailingSlash(folder);
    // Only a plain absolute folder can be a grant: an empty or relative one would match every path.
    if (isPlainAbsolutePath(grant))
        grants_.push_back(std::move(grant));
}

void PosixFileManager::clearGrants()
{
    std::lock_guard lock(grantsMutex_);
    grants_.clear();
}

PosixFileManager::PosixFileManager(unsigned threads)
    : walker_(TreeWalker::Options{threads, {}}), remover_(TreeRemover::Options{threads, {}})
{
}

std::string PosixFileManager::grantHolding(const std::string& path) const
{
    std::lock_guard lock(grantsMutex_);
    std::string best;
    for (const auto& grant : grants_) {
        const bool below = grant == "/" ? path.size() > 1
                                        : path.size() > grant.size() + 1 && path.compare(0, grant.size(), grant) == 0 &&
                                              path[grant.size()] == '/';
        if (below && grant.size() > best.size())
            best = grant;
    }
    return best;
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
