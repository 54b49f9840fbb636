/*
 * Reads, measures and changes files by path, going through the home folder's descriptor for what
 * lies below it. A path is first sorted by locate; one below the home is then walked folder by
 * folder from that descriptor, while one elsewhere goes to the kernel by its path. Changes pass
 * through openParentForChange, which demands a place strictly below the home and a grant, and
 * hands back an open parent that the caller closes. Folder sizes go to walker_ and removals to
 * remover_. One mutex guards the home and the grants; with either lacking, no change goes through.
 */
#include "core/files/PosixFileManager.h"

#include "core/files/DirectoryReader.h"
#include "core/files/RegularFile.h"
#include "core/files/ReplaceEntry.h"
#include "core/volume/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>

namespace sweepora {

namespace {

// Lexically normal absolute path: no "." or ".." components, no empty components.
bool isPlainAbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    std::size_t start = 1;
    // The bound is <= so that the empty part after a last slash is still looked at and accepted:
    // "/" and "/a/" pass. In "/a//b" the part at 3 is empty but ends at 3, not at the size 5, so
    // the path is rejected.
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

// Walks the components of `relative` (no leading slash, no "." or ".."; the last one excluded)
// from an open folder, never following a link. Returns the descriptor of the last folder or
// -1 with the outcome in `result`. The descriptor passed in is taken over.
int openParentBelow(int fd, std::string_view relative, std::string& last, RemoveResult& result)
{
    // For "a/b/c" this opens a, then b from a, and returns b's descriptor with `last` set to "c".
    // For a plain "c" the descriptor passed in comes straight back. On return one descriptor is
    // open, or none after a failure.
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
            // Saved at once, because the fstatat below can overwrite errno.
            const int error = errno;
            struct stat st {};
            // With O_DIRECTORY and O_NOFOLLOW together Linux reports a link as ENOTDIR rather than
            // ELOOP, so the entry itself is looked at to tell a link from a plain file on the way.
            if (error == ELOOP || (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)))
                result = RemoveResult::ThroughLink;
            else if (error == ENOENT || error == ENOTDIR)
                result = RemoveResult::NotFound;
            else
                result = RemoveResult::Failed;
            close(fd);
            return -1;
        }
        // The old folder can be closed only now: the openat above is relative to it.
        close(fd);
        fd = next;
    }
}

} // namespace

const char* describe(RemoveResult result)
{
    switch (result) {
    case RemoveResult::Removed:
        return "removed";
    case RemoveResult::NotFound:
        return "already gone";
    case RemoveResult::Refused:
        return "refused: outside the granted home folder";
    case RemoveResult::ThroughLink:
        return "refused as a link";
    case RemoveResult::OtherFileSystem:
        return "on another file system";
    case RemoveResult::ReadOnly:
        return "read-only";
    case RemoveResult::Cancelled:
        return "cancelled; the rest is left as it was";
    case RemoveResult::Failed:
        break;
    }
    // Reached by Failed, and by any value that is none of the enumerators.
    return "could not be removed";
}

PosixFileManager::PosixFileManager(unsigned threads)
    : walker_(TreeWalker::Options{threads, {}}), remover_(TreeRemover::Options{threads, {}})
{
}

void PosixFileManager::useHome(std::shared_ptr<const HomeFolder> home)
{
    std::lock_guard lock(grantsMutex_);
    home_ = std::move(home);
}

// Hands out a shared copy made under the lock. A Place keeps that copy, so a call under way holds
// on to the home it started with even when useHome puts another in its place.
std::shared_ptr<const HomeFolder> PosixFileManager::home() const
{
    std::lock_guard lock(grantsMutex_);
    return home_;
}

namespace {

// The character after the folder's name must be a slash: "/h/ab" is not below "/h/a", though it
// begins with the same text.
bool isAtOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

} // namespace

// Works on the text of the path alone, without asking the disk. The kind stays Elsewhere unless a
// case below changes it.
PosixFileManager::Place PosixFileManager::locate(const std::string& rawPath) const
{
    Place place;
    place.path = withoutTrailingSlash(rawPath);
    place.home = home();
    // Without a home, reads still work by path, but openParentForChange refuses, since it accepts
    // only BelowHome.
    if (!place.home)
        return place;
    if (!place.home->isOpen()) {
        // The named home leads nowhere inside the volume: nothing below it is read by its path,
        // which could lead through a link out of the volume.
        if (isAtOrBelow(place.path, place.home->namedPath()))
            place.kind = Place::Kind::Unreachable;
        return place;
    }
    const std::string& home = place.home->path();
    if (place.path == home) {
        place.kind = Place::Kind::Home;
    } else if (place.path.size() > home.size() + 1 && place.path.compare(0, home.size(), home) == 0 &&
               place.path[home.size()] == '/') {
        // "." or ".." below the home could climb out of it: such a path reaches nothing.
        if (isPlainAbsolutePath(place.path)) {
            place.kind = Place::Kind::BelowHome;
            // With the home "/home/u" (7 characters), "/home/u/a/b" gives "a/b", the text from 8
            // on. The size test above makes sure that at least one character is left.
            place.relative = place.path.substr(home.size() + 1);
        } else {
            place.kind = Place::Kind::Unreachable;
        }
    }
    return place;
}

int PosixFileManager::openParent(const Place& place, std::string& name, RemoveResult& result)
{
    // openParentBelow closes the descriptor it is given, so it gets a fresh one for the same
    // folder; the home's own must stay open for later calls.
    const int homeFd = openat(place.home->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (homeFd < 0) {
        result = RemoveResult::Failed;
        return -1;
    }
    return openParentBelow(homeFd, place.relative, name, result);
}

// Fills `st` for the entry itself, not for a link's target. On failure errno matters to
// sizeWithoutWalk, which reads it to tell a missing path from an unreadable one.
bool PosixFileManager::statAt(const std::string& path, struct stat& st)
{
    const Place place = locate(path);
    switch (place.kind) {
    case Place::Kind::Home:
        return fstat(place.home->fd(), &st) == 0;
    case Place::Kind::BelowHome: {
        std::string name;
        RemoveResult result{};
        const int parent = openParent(place, name, result);
        if (parent < 0)
            return false;
        const bool ok = fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // close may change errno, so the outcome of fstatat is kept across it.
        const int error = errno;
        close(parent);
        errno = error;
        return ok;
    }
    case Place::Kind::Unreachable:
        // No system call was made here, so errno is set by hand to say the path is missing.
        errno = ENOENT;
        return false;
    case Place::Kind::Elsewhere:
        break;
    }
    // By path, only a link in the last component is left unfollowed; links further up are followed
    // by the kernel.
    return lstat(place.path.c_str(), &st) == 0;
}

// Returns a descriptor that the caller must close or hand on, or -1. The added flags make a link
// in the last place fail to open and keep the descriptor from programs started with exec.
int PosixFileManager::openAt(const std::string& path, int flags)
{
    flags |= O_NOFOLLOW | O_CLOEXEC;
    const Place place = locate(path);
    switch (place.kind) {
    case Place::Kind::Home:
        // Opening "." gives the caller a descriptor of its own, with its own reading position,
        // that can be closed without touching the home's.
        return openat(place.home->fd(), ".", flags);
    case Place::Kind::BelowHome: {
        std::string name;
        RemoveResult result{};
        const int parent = openParent(place, name, result);
        if (parent < 0)
            return -1;
        const int fd = openat(parent, name.c_str(), flags);
        const int error = errno;
        close(parent);
        errno = error;
        return fd;
    }
    case Place::Kind::Unreachable:
        errno = ENOENT;
        return -1;
    case Place::Kind::Elsewhere:
        break;
    }
    return open(place.path.c_str(), flags);
}

// A link counts as existing even when its target is gone, because statAt looks at the link.
bool PosixFileManager::fileExistsAtPath(const std::string& path)
{
    struct stat st {};
    return statAt(path, st);
}

// False for a link to a folder, for the same reason.
bool PosixFileManager::isDirectory(const std::string& path)
{
    struct stat st {};
    return statAt(path, st) && S_ISDIR(st.st_mode);
}

std::optional<unsigned> PosixFileManager::ownerOf(const std::string& path)
{
    struct stat st {};
    if (!statAt(path, st))
        return std::nullopt;
    return static_cast<unsigned>(st.st_uid);
}

bool PosixFileManager::isWritableFileAtPath(const std::string& path)
{
    const Place place = locate(path);
    if (place.kind == Place::Kind::Unreachable)
        return false;
    // The home itself and places elsewhere are asked about by path; only a place below the home
    // goes through an opened parent.
    if (place.kind != Place::Kind::BelowHome)
        return access(place.path.c_str(), W_OK) == 0;
    std::string name;
    RemoveResult result{};
    const int parent = openParent(place, name, result);
    if (parent < 0)
        return false;
    // With flags 0 the check uses the real user and group ids, as access does above, so both
    // branches judge by the same user.
    const bool writable = faccessat(parent, name.c_str(), W_OK, 0) == 0;
    close(parent);
    return writable;
}

std::vector<std::string> PosixFileManager::contentsOfDirectory(const std::string& path)
{
    std::vector<std::string> names;
    const int fd = openAt(path, O_RDONLY | O_DIRECTORY);
    // An unreadable or missing folder gives the same empty list as an empty one.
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
    // Without O_NONBLOCK, opening a named pipe for reading would wait until someone opens it for
    // writing.
    return readRegularFile(FileDescriptor(openAt(path, O_RDONLY | O_NONBLOCK)), maxBytes);
}

std::int64_t PosixFileManager::allocatedSize(const std::string& path)
{
    struct stat st {};
    if (!statAt(path, st))
        return 0;
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes. A sparse file thus counts for less than its length, and a folder only for its own
    // blocks.
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// Either a size comes back and `fd` is -1, or nullopt comes back and `fd` is an open folder the
// caller must hand on.
std::optional<SizeResult> PosixFileManager::sizeWithoutWalk(const std::string& path, int& fd)
{
    fd = -1;
    struct stat st {};
    // A missing path is a settled size of 0, marked true; any other error gives 0 marked false.
    if (!statAt(path, st))
        return SizeResult{0, errno == ENOENT || errno == ENOTDIR};
    if (!S_ISDIR(st.st_mode))
        return SizeResult{static_cast<std::int64_t>(st.st_blocks) * 512, true};
    fd = openAt(path, O_RDONLY | O_DIRECTORY);
    // The folder can vanish between the stat and this open, which again counts as a settled 0.
    if (fd < 0)
        return SizeResult{0, errno == ENOENT};
    return std::nullopt;
}

SizeResult PosixFileManager::totalAllocatedSize(const std::string& path)
{
    int fd = -1;
    if (const auto size = sizeWithoutWalk(path, fd))
        return *size;
    return walker_.sizeBelow(fd);
}

void PosixFileManager::totalAllocatedSizes(const std::vector<std::string>& paths,
                                           const std::function<void(std::size_t, SizeResult)>& report)
{
    // The distinct places asked for, each with the indices that asked. A place can hold another
    // only within its group: below the home (reached from its descriptor), or elsewhere (by path).
    struct Asked {
        std::string key;  // group and path
        std::vector<std::size_t> indices;
    };
    // The position in `asked` is the id used from here on. "/x/a", "/x/a/b" and "/x/a/b" again
    // make two ids, the second with indices 1 and 2.
    std::vector<Asked> asked;
    std::map<std::string, std::size_t> byKey;
    std::vector<std::size_t> alone;  // indices of paths measured by themselves
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Place place = locate(paths[i]);
        const bool homeGroup = place.kind == Place::Kind::Home || place.kind == Place::Kind::BelowHome;
        // Nesting is found by comparing text, which holds only for plain absolute paths.
        if ((!homeGroup && place.kind != Place::Kind::Elsewhere) || !isPlainAbsolutePath(place.path)) {
            alone.push_back(i);
            continue;
        }
        // The letter keeps the groups apart: with the home "/home/u", an asked "/home" is "e/home"
        // and does not take in "h/home/u", which is reached by descriptor.
        std::string key = (homeGroup ? "h" : "e") + place.path;
        // asked.size() is the id a new key will get; for a key already there the old id stays and
        // nothing is added.
        const auto [at, added] = byKey.try_emplace(std::move(key), asked.size());
        if (added)
            asked.push_back({at->first, {}});
        asked[at->second].indices.push_back(i);
    }
    const auto reportAsked = [&](std::size_t id, SizeResult size) {
        for (const std::size_t i : asked[id].indices)
            report(i, size);
    };

    for (const std::size_t i : alone)
        report(i, totalAllocatedSize(paths[i]));

    // A place inside other asked places is measured in the walk of the outermost of them.
    std::vector<std::optional<std::size_t>> outermost(asked.size());
    // Outermost id to its inner places, each as the path relative to it and its own id.
    std::map<std::size_t, std::vector<std::pair<std::string, std::size_t>>> innerOf;
    for (std::size_t id = 0; id < asked.size(); ++id) {
        const std::string& key = asked[id].key;
        // Tries the parents from the shortest up, so the first hit is the outermost. For "e/x/a/b"
        // the search from 2 skips the leading slash and tries "e/x", then "e/x/a"; the whole key
        // is not tried.
        for (auto slash = key.find('/', 2); slash != std::string::npos && !outermost[id]; slash = key.find('/', slash + 1))
            if (const auto found = byKey.find(key.substr(0, slash)); found != byKey.end())
                outermost[id] = found->second;
        // Cuts off the outer key and the slash: "e/x/a/b" inside "e/x/a" leaves "b".
        if (outermost[id])
            innerOf[*outermost[id]].emplace_back(key.substr(asked[*outermost[id]].key.size() + 1), id);
    }
    // The outermost places are opened by the walk itself, on its threads; the inner places of
    // one that is no folder to walk come back unreached.
    std::vector<TreeWalker::Root> roots;
    // Each root starts with -1 for its descriptor, to be opened by `open` below.
    for (std::size_t id = 0; id < asked.size(); ++id)
        if (!outermost[id])
            roots.push_back({-1, id, std::move(innerOf[id])});
    // Any index of an id will do, as all of them were located at the same path. When the size is
    // settled at once, `fd` stays -1 and there is no folder to walk.
    const TreeWalker::OpenRoot open = [&](std::size_t id, SizeResult& settled) {
        int fd = -1;
        if (const auto size = sizeWithoutWalk(paths[asked[id].indices.front()], fd))
            settled = *size;
        return fd;
    };
    // The ids that come back were not reported by the walk, so each is reported here and no asked
    // path is left without an answer.
    for (const std::size_t id : walker_.sizesBelow(std::move(roots), reportAsked, open))
        reportAsked(id, totalAllocatedSize(paths[asked[id].indices.front()]));  // measured alone
}

// The gate for each change. On success the caller owns `fd` and must close it; on failure `fd` is
// negative and `result` says why.
OpenedParent PosixFileManager::openParentForChange(const std::string& path)
{
    OpenedParent out;
    const Place place = locate(path);
    if (place.kind == Place::Kind::Unreachable) {
        // Below a home that could not be opened nothing is there; "." or ".." is refused.
        out.result = place.home->isOpen() ? RemoveResult::Refused : RemoveResult::NotFound;
        return out;
    }
    // Only what lies strictly below the home folder can change, and only under a grant.
    if (place.kind != Place::Kind::BelowHome || grantHolding(place.path).empty()) {
        out.result = RemoveResult::Refused;
        return out;
    }
    RemoveResult result = RemoveResult::Removed;
    out.fd = openParent(place, out.name, result);
    // Removed here only means that the way is clear: no entry has been touched, and the last name
    // has not even been looked up.
    out.result = out.fd < 0 ? result : RemoveResult::Removed;
    return out;
}

RemoveResult PosixFileManager::replaceFileContents(const std::string& path, std::string_view bytes)
{
    OpenedParent parent = openParentForChange(path);
    if (parent.fd < 0)
        return parent.result;
    const RemoveResult result = replaceEntryContents(parent.fd, parent.name, bytes);
    close(parent.fd);
    return result;
}

// A dry run: Removed means that the entry is there and the rules allow its removal. Writing is not
// tried, so ReadOnly cannot come from here.
RemoveResult PosixFileManager::checkRemoval(const std::string& path)
{
    OpenedParent parent = openParentForChange(path);
    if (parent.fd < 0)
        return parent.result;
    struct stat st {};
    const bool there = fstatat(parent.fd, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    close(parent.fd);
    return there ? RemoveResult::Removed : RemoveResult::NotFound;
}

RemoveResult PosixFileManager::removeItem(const std::string& path)
{
    OpenedParent parent = openParentForChange(path);
    if (parent.fd < 0)
        return parent.result;
    const RemoveResult result = remover_.removeEntry(parent.fd, parent.name);
    close(parent.fd);
    return result;
}

bool PosixFileManager::removeItems(const std::vector<std::string>& paths, const std::function<bool()>& stopped,
                                   const std::function<void(std::size_t, RemoveResult)>& report)
{
    // Each path starts as soon as it lies apart from those under way, and up to kUnderWay are
    // removed side by side on the remover's threads: one folder's last files no longer keep
    // the other threads waiting, nor does the next path wait for them. A path at, inside or
    // around one under way waits for it, so that every path meets what it would meet one after
    // another.
    constexpr std::size_t kUnderWay = 64;  // parents held open at once
    struct UnderWay {
        std::size_t index;
        std::string path;
        int parentFd;
    };
    std::vector<UnderWay> underWay;
    bool reachedAll = true;
    TreeRemover::Run run(remover_);
    // Takes in one ended removal, whichever it is, then closes its parent and reports it. The
    // parent has to stay open until then, as the removal works relative to it.
    const auto endOne = [&] {
        TreeRemover::Run::Ended ended;
        if (!run.next(ended))
            return;
        const auto it = std::find_if(underWay.begin(), underWay.end(),
                                     [&ended](const UnderWay& u) { return u.index == ended.tag; });
        close(it->parentFd);
        underWay.erase(it);
        if (ended.result)
            report(ended.tag, *ended.result);
        else
            reachedAll = false;  // a cancel came before it began
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Asked only before a new path. Those already under way are still waited for and reported
        // at the end.
        if (stopped()) {
            reachedAll = false;
            break;
        }
        std::string path(withoutTrailingSlash(paths[i]));
        const auto overlaps = [&] {
            return std::any_of(underWay.begin(), underWay.end(), [&path](const UnderWay& u) {
                return isAtOrBelow(path, u.path) || isAtOrBelow(u.path, path);
            });
        };
        // endOne may bring in a removal other than the one that overlaps, so the condition is
        // tested again after each. "/h/a/b" waits for "/h/a", but "/h/ab" does not.
        while (!underWay.empty() && (underWay.size() == kUnderWay || overlaps()))
            endOne();
        // Opened only after the wait, so that it sees what the earlier removal left: once "/h/a"
        // is gone, "/h/a/b" is reported as NotFound.
        OpenedParent parent = openParentForChange(paths[i]);
        if (parent.fd < 0) {
            // A path that is refused or missing is reported and the rest go on; it does not make
            // the result false.
            report(i, parent.result);
            continue;
        }
        // Entered before the start, since endOne looks the ended removal up by its index and
        // relies on finding it.
        underWay.push_back({i, std::move(path), parent.fd});
        run.start(parent.fd, parent.name, i);
    }
    // Needed after a stop as well: the parents are still open and their outcomes not yet reported.
    while (!underWay.empty())
        endOne();
    // True means that each path got a report, not that each was removed.
    return reachedAll;
}

std::optional<std::string> PosixFileManager::trashDirectory(const Volume& volume)
{
    return volume.home(".Trash");
}

void PosixFileManager::addGrant(const std::string& folder)
{
    std::lock_guard lock(grantsMutex_);
    std::string grant(withoutTrailingSlash(folder));
    // Only a plain absolute folder can be a grant: an empty or relative one would match every path.
    if (isPlainAbsolutePath(grant))
        grants_.push_back(std::move(grant));
}

// Does not halt a removal under way: grants are consulted when its parent is opened, not
// afterwards.
void PosixFileManager::clearGrants()
{
    std::lock_guard lock(grantsMutex_);
    grants_.clear();
}

std::string PosixFileManager::grantHolding(const std::string& path) const
{
    std::lock_guard lock(grantsMutex_);
    std::string best;
    for (const auto& grant : grants_) {
        // "/" needs its own case because in "/a" the character after the grant is "a", not a
        // slash. Elsewhere the size must exceed the grant's by two or more: under "/g", "/g/a" is
        // held, while "/g" and "/g/" are not.
        const bool below = grant == "/" ? path.size() > 1
                                        : path.size() > grant.size() + 1 && path.compare(0, grant.size(), grant) == 0 &&
                                              path[grant.size()] == '/';
        if (below && grant.size() > best.size())
            best = grant;
    }
    // A copy, because the list may change as soon as the lock is released.
    return best;
}

// Unlike grantHolding this also accepts the grant folder itself: with "/g" granted, "/g" is true
// here though removing it is refused. Only text is compared, so neither the home nor links play a
// part.
bool PosixFileManager::isGranted(const std::string& rawPath) const
{
    const std::string path(withoutTrailingSlash(rawPath));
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
