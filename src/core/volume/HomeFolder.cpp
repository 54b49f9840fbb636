/*
 * Finds a home folder and keeps a descriptor on it. For a login on a volume, the path is walked
 * one component at a time from the root descriptor, and link targets are put back into the queue
 * of components still to walk, so no lookup leaves the root. For a home named by its path, the
 * system resolves the parent and only the last component is opened without following links. Both
 * ways return an object even on failure, with the status and the problem text filled in; the
 * descriptor is set only on success.
 */
#include "core/volume/HomeFolder.h"

#include "core/volume/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace sweepora {

namespace {

// As the kernel's own limit on links met in one lookup.
constexpr int kMaxLinks = 40;

// Empty pieces are dropped, so "/a//b/" gives "a" and "b", and "/" gives nothing. "." and ".." are
// kept, because the callers treat them differently.
std::deque<std::string> componentsOf(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path, start, end - start);
        // After the last piece this becomes size() + 1, which ends the loop.
        start = end + 1;
    }
    return parts;
}

// The folders walked so far, each open; the first is the root.
class FolderStack {
public:
    explicit FolderStack(int rootFd) { fds_.push_back(rootFd); }
    ~FolderStack()
    {
        for (int fd : fds_)
            close(fd);
    }
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;

    [[nodiscard]] int top() const { return fds_.back(); }
    // Takes over the descriptor: from here the stack closes it, in pop() or in the destructor.
    void push(int fd, std::string name)
    {
        fds_.push_back(fd);
        names_.push_back(std::move(name));
    }
    // ".." : never above the root.
    void pop()
    {
        // The root has no name, so names_ is one shorter than fds_, and no names means that only
        // the root is left.
        if (names_.empty())
            return;
        close(fds_.back());
        fds_.pop_back();
        names_.pop_back();
    }
    void toRoot()
    {
        while (!names_.empty())
            pop();
    }
    // Hands the top descriptor over to the caller.
    int release()
    {
        // Once it is off the stack, the destructor closes only the folders above it. names_ keeps
        // its last entry, so the two lists no longer match and the walk must not go on after this.
        const int fd = fds_.back();
        fds_.pop_back();
        return fd;
    }
    // The root "" with the names "Users" and "anna" gives "/Users/anna"; the root "/mnt/mac" gives
    // "/mnt/mac/Users/anna".
    [[nodiscard]] std::string pathBelow(const std::string& root) const
    {
        std::string path = root;
        for (const auto& name : names_)
            path += "/" + name;
        return path.empty() ? "/" : path;
    }

private:
    std::vector<int> fds_;
    std::vector<std::string> names_;
};

} // namespace

bool HomeFolder::isPlainLogin(const std::string& login)
{
    return !login.empty() && login != "." && login != ".." && login.find('/') == std::string::npos &&
           login.find('\0') == std::string::npos;
}

HomeFolder::~HomeFolder()
{
    if (fd_ >= 0)
        close(fd_);
}

std::shared_ptr<const HomeFolder> HomeFolder::open(const std::string& rawRoot, const std::string& login)
{
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<HomeFolder> home(new HomeFolder);
    const std::string root = rootPrefix(rawRoot);
    home->namedPath_ = root + "/Users/" + login;
    home->path_ = home->namedPath_;
    // This must come before the walk: a login such as "../x" would otherwise be looked up as a
    // path of several components.
    if (!isPlainLogin(login)) {
        home->status_ = Status::BadLogin;
        home->problem_ = "the login name \"" + login + "\" is not a plain name (no \"/\", not \".\" or \"..\")";
        return home;
    }
    // The root is the folder the user named: it may itself be reached through links.
    const int rootFd = ::open(root.empty() ? "/" : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        home->status_ = errno == ENOENT || errno == ENOTDIR ? Status::NotFound : Status::Unreadable;
        home->problem_ = "the volume root " + rawRoot + " cannot be opened: " + std::strerror(errno);
        return home;
    }
    FolderStack stack(rootFd);
    // The components still to walk, next one first. The login was checked above, so "." and ".."
    // can only come from link targets.
    std::deque<std::string> todo = {"Users", login};
    int links = 0;
    while (!todo.empty()) {
        const std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            stack.pop();
            continue;
        }
        struct stat st {};
        // Looks at the entry itself, so that a link is seen here and resolved by this loop instead
        // of by the kernel, which would read an absolute target from the machine's root.
        if (fstatat(stack.top(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            home->status_ = errno == ENOENT || errno == ENOTDIR ? Status::NotFound : Status::Unreadable;
            home->problem_ = "no home folder at " + home->namedPath_;
            return home;
        }
        if (S_ISLNK(st.st_mode)) {
            // The count covers the whole walk, so links that point at each other end here: 40 are
            // followed, the 41st gives up.
            if (++links > kMaxLinks) {
                home->status_ = Status::NotFound;
                home->problem_ = "too many links on the way to " + home->namedPath_;
                return home;
            }
            // Some file systems report a link size of 0, hence the fallback of 255.
            std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
            const ssize_t n = readlinkat(stack.top(), part.c_str(), target.data(), target.size() - 1);
            if (n < 0) {
                // This link has already been counted, so repeated failures still run into the
                // limit.
                todo.push_front(part);  // replaced meanwhile: look again
                continue;
            }
            // readlinkat() writes no terminating NUL; the length comes from its result alone.
            const std::string text(target.data(), static_cast<std::size_t>(n));
            // An absolute target names a path of the volume, not of this machine.
            if (!text.empty() && text.front() == '/')
                stack.toRoot();
            auto parts = componentsOf(text);
            // The target's parts go before what is left. With "Users" linked to "data/people", the
            // queue becomes "data", "people", "anna". The link itself was never pushed, so a
            // relative target continues from the folder that holds it.
            todo.insert(todo.begin(), parts.begin(), parts.end());
            continue;
        }
        // O_NOFOLLOW makes the open fail if the component was replaced by a link after the check
        // above.
        const int fd = openat(stack.top(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP && links < kMaxLinks) {
                todo.push_front(part);  // swapped for a link since the stat
                ++links;
                continue;
            }
            home->status_ = errno == ENOENT || errno == ENOTDIR ? Status::NotFound : Status::Unreadable;
            home->problem_ = (home->status_ == Status::NotFound ? "no home folder at " : "cannot open the home folder ") +
                             home->namedPath_;
            return home;
        }
        stack.push(fd, part);
    }
    home->path_ = stack.pathBelow(root);
    // Taken off the stack before the stack is destroyed; from here the HomeFolder destructor
    // closes it.
    home->fd_ = stack.release();
    home->throughLink_ = links > 0;
    home->status_ = Status::Open;
    return home;
}

namespace {

bool isPlainAbsolute(const std::string& path)
{
    // The length test turns away "" and "/", so at least one character follows the leading slash.
    if (path.size() < 2 || path.front() != '/' || path.find('\0') != std::string::npos)
        return false;
    for (const auto& part : componentsOf(path))
        if (part == "." || part == "..")
            return false;
    return true;
}

} // namespace

// Splits the path into parent and last component. The parent may be reached through links, but the
// last component is opened relative to the parent's descriptor and must be a folder itself.
std::shared_ptr<const HomeFolder> HomeFolder::openFolder(const std::string& named)
{
    std::shared_ptr<HomeFolder> home(new HomeFolder);
    // Trailing slashes go first, so that "/home/anna/" passes as "/home/anna" and "//" is
    // recognised as the root folder.
    home->namedPath_ = std::string(withoutTrailingSlash(named));
    home->path_ = home->namedPath_;
    if (!isPlainAbsolute(home->namedPath_)) {
        home->status_ = Status::BadLogin;
        home->problem_ = home->namedPath_ == "/" || home->namedPath_.empty()
                             ? "the home folder cannot be the root folder \"/\""
                             : "the home folder \"" + named + "\" is not an absolute path without \".\" or \"..\"";
        return home;
    }
    // The check above guarantees a slash with a name after it: "/home/anna" splits into "/home"
    // and "anna", "/anna" into "/" and "anna".
    const auto slash = home->namedPath_.rfind('/');
    const std::string parent = slash == 0 ? "/" : home->namedPath_.substr(0, slash);
    const std::string name = home->namedPath_.substr(slash + 1);
    char resolved[PATH_MAX];
    // `resolved` is filled only when realpath() succeeds; the code below reads it only after
    // parentFd has proved valid.
    const int parentFd = realpath(parent.c_str(), resolved) ? ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (parentFd < 0) {
        home->status_ = Status::NotFound;
        home->problem_ = "no home folder at " + home->namedPath_;
        return home;
    }
    struct stat st {};
    const bool isLink = fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    const int fd = isLink ? -1 : openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before close(), which may change errno. For a link no open was tried and the value
    // means nothing, so isLink is tested first below.
    const int error = errno;
    close(parentFd);
    if (fd < 0) {
        // A home that is a link could name any folder of the system: it is not followed.
        home->status_ = isLink || error == ELOOP ? Status::Unreadable
                        : error == ENOENT || error == ENOTDIR ? Status::NotFound
                                                              : Status::Unreadable;
        home->problem_ = isLink || error == ELOOP ? "the home folder " + home->namedPath_ + " is a link"
                         : home->status_ == Status::NotFound ? "no home folder at " + home->namedPath_
                                                             : "cannot open the home folder " + home->namedPath_;
        return home;
    }
    const std::string real = resolved;
    // A parent of "/" is dropped here, so the result is "/anna" and not "//anna".
    home->path_ = (real == "/" ? "" : real) + "/" + name;
    home->fd_ = fd;
    // With /home linked to /srv/home, "/home/anna" becomes "/srv/home/anna", and the difference
    // sets the flag.
    home->throughLink_ = home->path_ != home->namedPath_;
    home->status_ = Status::Open;
    return home;
}

} // namespace sweepora
