#include "core/platform/TreeWalker.h"

#include "core/platform/DirectoryReader.h"
#include "core/platform/FolderTaskPool.h"
#include "core/platform/WalkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <vector>

namespace sweepora {

namespace {

struct Subfolder {
    std::int64_t filesBefore = 0;  // the files listed between the previous subfolder and this one
    std::int64_t bytes = 0;        // its own result, written by its walk
    bool failed = false;
};

// One folder while it is pending. Its result is the sum of its files and of its subfolders'
// results, and complete only when every one of them could be read.
struct Node {
    Node* parent = nullptr;
    std::uint32_t slot = 0;  // index among the parent's subfolders
    std::string name;        // relative to the parent, needed until it is opened
    int fd = -1;
    std::atomic<std::uint32_t> fdUsers{0};  // subfolders that still have to open themselves from fd
    std::atomic<std::uint32_t> pending{0};  // subfolders whose result has not arrived
    std::vector<Subfolder> subfolders;
    std::int64_t tail = 0;  // files after the last subfolder
    bool listingFailed = false;
};

std::int64_t allocatedBytes(const struct stat& st)
{
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

struct Walk {
    const TreeWalker::Options& options;
    FolderTaskPool<Node*> pool;
    WalkResult result;

    Walk(const TreeWalker::Options& o, unsigned threads) : options(o), pool(threads) {}

    static void releaseParentFd(Node* node)
    {
        Node* parent = node->parent;
        if (parent && parent->fdUsers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            close(parent->fd);
            parent->fd = -1;
        }
    }

    bool injected(const char* name) const { return options.failEntry && options.failEntry(name); }

    // Opens a subfolder from its parent's descriptor, never following a link. Returns false
    // when the node is already settled (gone, replaced by a file, or unreadable).
    bool open(Node* node)
    {
        Node* parent = node->parent;
        node->fd = openat(parent->fd, node->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (node->fd >= 0) {
            releaseParentFd(node);
            return true;
        }
        const int error = errno;
        std::int64_t bytes = 0;
        bool failed = false;
        if (error == ELOOP || error == ENOTDIR) {
            // Swapped for a link or a file since the listing: measure what is there now.
            struct stat st {};
            if (fstatat(parent->fd, node->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                failed = errno != ENOENT;
            else if (S_ISDIR(st.st_mode))
                failed = true;
            else
                bytes = allocatedBytes(st);
        } else if (error != ENOENT) {
            failed = true;  // unreadable (EACCES), out of descriptors, ...
        }
        releaseParentFd(node);
        finish(node, bytes, failed);
        return false;
    }

    // Lists an open folder: sizes its files, queues its subfolders.
    void list(Node* node, char* buffer)
    {
        DirectoryReader reader(node->fd, buffer, kListingBufferSize);
        DirectoryReader::Entry entry{};
        std::int64_t run = 0;
        std::vector<Node*> children;
        while (reader.next(entry)) {
            if (injected(entry.name)) {
                node->listingFailed = true;
                continue;
            }
            bool isFolder = entry.type == DT_DIR;
            if (!isFolder) {
                // Only the type and the block count are asked for, which spares the file
                // system filling in the rest.
                struct statx st {};
                if (statx(node->fd, entry.name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_BLOCKS,
                          &st) != 0) {
                    if (errno != ENOENT)  // else vanished since the listing
                        node->listingFailed = true;
                    continue;
                }
                isFolder = S_ISDIR(st.stx_mode);
                if (!isFolder)
                    run += static_cast<std::int64_t>(st.stx_blocks) * 512;
            }
            if (isFolder) {
                auto* child = new Node;
                child->parent = node;
                child->slot = static_cast<std::uint32_t>(node->subfolders.size());
                child->name = entry.name;
                node->subfolders.push_back({run, 0, false});
                run = 0;
                children.push_back(child);
            }
        }
        // A folder removed while it was listed reads as ENOENT: nothing is missing from the sum.
        if (reader.error() != 0 && reader.error() != ENOENT)
            node->listingFailed = true;
        node->tail = run;
        const auto count = static_cast<std::uint32_t>(children.size());
        if (count == 0) {
            close(node->fd);
            node->fd = -1;
            settle(node);
            return;
        }
        node->fdUsers.store(count, std::memory_order_relaxed);
        node->pending.store(count, std::memory_order_release);
        pool.push(children);
    }

    // Folds a folder whose subfolders have all reported: what could not be read is left out
    // of the sum and marks it incomplete.
    static WalkResult fold(const Node* node)
    {
        std::int64_t bytes = node->tail;
        bool complete = !node->listingFailed;
        for (const auto& sub : node->subfolders) {
            bytes += sub.filesBefore + sub.bytes;
            complete = complete && !sub.failed;
        }
        return {bytes, complete};
    }

    void settle(Node* node)
    {
        const WalkResult r = fold(node);
        finish(node, r.bytes, !r.complete);
    }

    void finish(Node* node, std::int64_t bytes, bool failed)
    {
        for (;;) {
            Node* parent = node->parent;
            if (!parent) {
                result = {bytes, !failed};
                delete node;
                return;
            }
            auto& sub = parent->subfolders[node->slot];
            sub.bytes = bytes;
            sub.failed = failed;
            delete node;
            if (parent->pending.fetch_sub(1, std::memory_order_acq_rel) != 1)
                return;
            // The last subfolder to report folds its parent, and so on upwards.
            node = parent;
            const WalkResult r = fold(node);
            bytes = r.bytes;
            failed = !r.complete;
        }
    }
};

} // namespace

void raiseDescriptorLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            (void)setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

TreeWalker::TreeWalker() : TreeWalker(Options{}) {}

TreeWalker::TreeWalker(Options options) : options_(std::move(options))
{
    options_.threads = walkThreads(options_.threads);
    raiseDescriptorLimit();
}

WalkResult TreeWalker::totalAllocatedSize(const std::string& path) const
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return {0, errno == ENOENT};
    if (!S_ISDIR(st.st_mode))
        return {allocatedBytes(st), true};
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {0, false};
    return sizeBelow(fd);
}

WalkResult TreeWalker::sizeBelow(int dirFd) const
{
    Walk walk(options_, options_.threads);
    auto* root = new Node;
    root->fd = dirFd;
    walk.pool.run(root, [&walk](Node* node) {
        if (node->parent && !walk.open(node))
            return;
        walk.list(node, listingBuffer());
    });
    return walk.result;
}

} // namespace sweepora
