#include "core/files/TreeRemover.h"

#include "core/files/DirectoryReader.h"
#include "core/threads/FolderTaskPool.h"
#include "core/files/RemovalProgress.h"
#include "core/files/TreeWalker.h"
#include "core/files/WalkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace sweepora {

namespace {

// A folder that is not empty after it was cleared (entries added meanwhile, or a file system
// that moved entries under the listing) is cleared again this many times.
constexpr int kClearAttempts = 3;

// One folder being cleared. It stays open until its subfolders are gone, because they are
// opened and removed relative to it.
struct Node {
    Node* parent = nullptr;
    int parentFd = -1;  // the parent's descriptor (for the top folder: the caller's)
    std::string name;
    int fd = -1;
    int attempts = 0;
    std::atomic<std::uint32_t> pending{0};
    std::atomic<bool> failed{false};
};

// Which mount an open folder belongs to. A bind mount of a folder of the same file system has
// the same device number, so the mount id is compared where the kernel gives one, and a mount
// root is recognised by its attribute where it does not.
struct Mount {
    std::uint64_t device = 0;
    std::uint64_t id = 0;
    bool hasId = false;
    bool isRoot = false;
};

bool mountOf(int fd, Mount& mount)
{
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &st) != 0)
        return false;
    mount.device = (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor;
    mount.hasId = (st.stx_mask & STATX_MNT_ID) != 0;
    mount.id = mount.hasId ? st.stx_mnt_id : 0;
    mount.isRoot = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

// Whether a folder lies on the same mount as the one the removal started in.
bool sameMount(const Mount& top, const Mount& folder)
{
    if (folder.device != top.device)
        return false;
    if (top.hasId && folder.hasId)
        return folder.id == top.id;
    return !folder.isRoot;
}

struct Removal {
    const TreeRemover::Options& options;
    FolderTaskPool<Node*> pool;
    Mount mount;  // the mount of the folder that holds the removed entry
    RemovalProgress* progress;  // the clean's, or null
    bool failed = false;
    // Why something stayed, beyond "failed": the first reasons met, read after the pool ended.
    std::atomic<bool> otherFileSystem{false};
    std::atomic<bool> readOnly{false};

    Removal(const TreeRemover::Options& o, unsigned threads, Mount m, RemovalProgress* p)
        : options(o), pool(threads), mount(m), progress(p)
    {
    }

    // A cancel is looked at before every entry: the removal stops after the ones being unlinked.
    [[nodiscard]] bool stopped() const { return progress && progress->cancelled(); }

    // Unlinks a non-folder of an open folder, counting what it held; false with errno set when
    // it stays.
    bool unlinkCounted(int dirFd, const char* name)
    {
        struct stat st {};
        const bool sized = progress && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (unlinkat(dirFd, name, 0) != 0)
            return false;
        if (progress)
            progress->countRemoved(sized ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0);
        return true;
    }

    // Notes why an unlink or rmdir that failed with `error` left something.
    void noteError(int error)
    {
        if (error == EBUSY || error == EXDEV)
            otherFileSystem = true;  // a mount point
        else if (error == EROFS || error == EACCES || error == EPERM)
            readOnly = true;
    }

    bool blocked(const char* name) const { return options.failUnlink && options.failUnlink(name); }

    // Unlinks a non-folder; false when it stays.
    bool unlinkEntry(int dirFd, const char* name)
    {
        if (blocked(name))
            return false;
        if (unlinkCounted(dirFd, name) || errno == ENOENT)
            return true;
        noteError(errno);
        return false;
    }

    void clear(Node* node, char* buffer)
    {
        if (stopped()) {
            node->failed = true;
            done(node, false);
            return;
        }
        node->fd = openat(node->parentFd, node->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (node->fd < 0) {
            const int error = errno;
            if (error == ENOENT) {
                done(node, false);
            } else if (error == ELOOP || error == ENOTDIR) {
                // Replaced by a link or a file since it was listed: remove that, not what it points at.
                if (!unlinkEntry(node->parentFd, node->name.c_str()))
                    node->failed = true;
                done(node, false);
            } else {
                // Unreadable: an empty folder can still go, and clearing it again will not help.
                node->attempts = kClearAttempts;
                noteError(error);
                done(node, true);
            }
            return;
        }
        Mount here;
        if (!mountOf(node->fd, here) || !sameMount(mount, here)) {
            // Another file system or mount here (a bind mount, a tmpfs): it is left whole.
            otherFileSystem = true;
            node->failed = true;
            done(node, false);
            return;
        }
        DirectoryReader reader(node->fd, buffer, kListingBufferSize);
        DirectoryReader::Entry entry{};
        std::vector<Node*> children;
        while (reader.next(entry)) {
            if (stopped()) {
                node->failed = true;
                break;
            }
            bool isFolder = entry.type == DT_DIR;
            if (!isFolder) {
                if (blocked(entry.name)) {
                    node->failed = true;
                    continue;
                }
                if (unlinkCounted(node->fd, entry.name) || errno == ENOENT)
                    continue;
                if (errno == EISDIR || (errno == EPERM && entry.type == DT_UNKNOWN)) {
                    isFolder = true;  // the file system did not give the type
                } else {
                    noteError(errno);
                    node->failed = true;
                }
            }
            if (isFolder) {
                auto* child = new Node;
                child->parent = node;
                child->parentFd = node->fd;
                child->name = entry.name;
                children.push_back(child);
            }
        }
        // A folder removed meanwhile by someone else reads as ENOENT: that is not a failure.
        if (reader.error() != 0 && reader.error() != ENOENT)
            node->failed = true;
        if (children.empty()) {
            done(node, true);
            return;
        }
        node->pending.store(static_cast<std::uint32_t>(children.size()), std::memory_order_release);
        pool.push(children);
    }

    // The folder's contents are dealt with: close it and remove it from its parent; then the
    // parent may be complete in turn.
    void done(Node* node, bool removeFolder)
    {
        for (;;) {
            if (node->fd >= 0) {
                close(node->fd);
                node->fd = -1;
            }
            if (removeFolder && unlinkat(node->parentFd, node->name.c_str(), AT_REMOVEDIR) != 0 &&
                errno != ENOENT) {
                if ((errno == ENOTEMPTY || errno == EEXIST) && !node->failed && ++node->attempts < kClearAttempts) {
                    pool.push(node);
                    return;
                }
                if (!node->failed)
                    noteError(errno);
                node->failed = true;
            }
            Node* parent = node->parent;
            if (!parent) {
                failed = node->failed;
                delete node;
                return;
            }
            if (node->failed)
                parent->failed = true;
            delete node;
            if (parent->pending.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            node = parent;
            removeFolder = true;
        }
    }
};

} // namespace

TreeRemover::TreeRemover() : TreeRemover(Options{}) {}

TreeRemover::TreeRemover(Options options) : options_(std::move(options))
{
    options_.threads = walkThreads(options_.threads);
    raiseDescriptorLimit();
}

static RemoveResult resultOfUnlinkError(int error)
{
    switch (error) {
    case ENOENT:
        return RemoveResult::NotFound;
    case EBUSY:
    case EXDEV:
        return RemoveResult::OtherFileSystem;
    case EROFS:
    case EACCES:
    case EPERM:
        return RemoveResult::ReadOnly;
    default:
        return RemoveResult::Failed;
    }
}

RemoveResult TreeRemover::removeEntry(int parentFd, const std::string& name) const
{
    RemovalProgress* progress = RemovalProgress::current();
    if (progress && progress->cancelled()) {
        progress->countInterrupted();
        return RemoveResult::Cancelled;
    }
    Mount parent;
    struct stat st {};
    if (!mountOf(parentFd, parent))
        return RemoveResult::Failed;
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
    if (!S_ISDIR(st.st_mode)) {
        if (options_.failUnlink && options_.failUnlink(name))
            return RemoveResult::Failed;
        if (unlinkat(parentFd, name.c_str(), 0) == 0) {
            if (progress)
                progress->countRemoved(static_cast<std::uint64_t>(st.st_blocks) * 512);
            return RemoveResult::Removed;
        }
        if (errno != EISDIR)
            return resultOfUnlinkError(errno);
        // Became a folder since the stat: clear it below.
    }
    // The removal stays on the file system of the folder that holds the entry.
    Removal removal(options_, options_.threads, parent, progress);
    auto* top = new Node;
    top->parentFd = parentFd;
    top->name = name;
    removal.pool.run(top, [&removal](Node* node) { removal.clear(node, listingBuffer()); });
    if (!removal.failed)
        return RemoveResult::Removed;
    if (removal.stopped()) {
        progress->countInterrupted();
        return RemoveResult::Cancelled;
    }
    if (removal.otherFileSystem)
        return RemoveResult::OtherFileSystem;
    return removal.readOnly ? RemoveResult::ReadOnly : RemoveResult::Failed;
}

} // namespace sweepora
