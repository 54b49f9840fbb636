#include "core/files/TreeWalker.h"

#include "core/files/DirectoryReader.h"
#include "core/threads/FolderTaskPool.h"
#include "core/files/WalkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

namespace {

struct Subfolder {
    std::int64_t filesBefore = 0;  // the files listed between the previous subfolder and this one
    std::int64_t bytes = 0;        // its own result, written by its walk
    bool failed = false;
};

// A path whose own size is asked for, and the asked paths below it by their next component.
// Each is reported by the one thread that settles it; `reported` is read after the walk.
struct Target {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t id = kNone;  // kNone: only on the way to paths below it
    bool reported = false;
    std::map<std::string, std::unique_ptr<Target>, std::less<>> below;
};

// One folder while it is pending. Its result is the sum of its files and of its subfolders'
// results, and complete only when every one of them could be read.
struct Node {
    Node* parent = nullptr;
    Target* target = nullptr;  // when this folder, or a path below it, is asked for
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
    const std::function<void(std::size_t, WalkResult)>& report;
    FolderTaskPool<Node*> pool;

    Walk(const TreeWalker::Options& o, unsigned threads, const std::function<void(std::size_t, WalkResult)>& r)
        : options(o), report(r), pool(threads)
    {
    }

    void reportTarget(Target* target, WalkResult result) const
    {
        if (!target || target->id == Target::kNone)
            return;
        target->reported = true;
        report(target->id, result);
    }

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
        // The asked paths below this folder, looked up by name only where there are any.
        auto* const asked = node->target && !node->target->below.empty() ? &node->target->below : nullptr;
        while (reader.next(entry)) {
            if (injected(entry.name)) {
                node->listingFailed = true;
                continue;
            }
            Target* target = nullptr;
            if (asked)
                if (const auto found = asked->find(std::string_view(entry.name)); found != asked->end())
                    target = found->second.get();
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
                if (!isFolder) {
                    const auto bytes = static_cast<std::int64_t>(st.stx_blocks) * 512;
                    run += bytes;
                    reportTarget(target, {bytes, true});
                }
            }
            if (isFolder) {
                auto* child = new Node;
                child->parent = node;
                child->target = target;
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
            reportTarget(node->target, {bytes, !failed});
            Node* parent = node->parent;
            if (!parent) {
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
    WalkResult result;
    std::vector<Root> roots(1);
    roots[0].fd = dirFd;
    (void)sizesBelow(std::move(roots), [&result](std::size_t, WalkResult r) { result = r; });
    return result;
}

std::vector<std::size_t> TreeWalker::sizesBelow(std::vector<Root> roots,
                                                const std::function<void(std::size_t, WalkResult)>& report,
                                                const OpenRoot& openRoot) const
{
    // One tree of asked paths per root; an inner path is a chain of targets by component.
    std::vector<Target> targets(roots.size());
    std::vector<std::pair<Target*, std::size_t>> inner;
    std::vector<std::size_t> again;
    std::vector<Node*> firsts;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        targets[i].id = roots[i].id;
        for (const auto& [relative, id] : roots[i].inner) {
            Target* t = &targets[i];
            std::string_view rest = relative;
            while (!rest.empty()) {
                const auto slash = rest.find('/');
                const std::string_view part = rest.substr(0, slash);
                rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
                auto& next = t->below[std::string(part)];
                if (!next)
                    next = std::make_unique<Target>();
                t = next.get();
            }
            if (t == &targets[i] || t->id != Target::kNone) {
                again.push_back(id);  // the root itself, or a path asked twice: measured alone
                continue;
            }
            t->id = id;
            inner.emplace_back(t, id);
        }
        auto* root = new Node;
        root->fd = roots[i].fd;
        root->target = &targets[i];
        firsts.push_back(root);
    }
    Walk walk(options_, options_.threads, report);
    walk.pool.run(std::move(firsts), [&walk, &openRoot](Node* node) {
        if (node->parent && !walk.open(node))
            return;
        if (!node->parent && node->fd < 0) {
            // A root opened here, so that many roots are opened in parallel as well.
            WalkResult settled{0, false};
            node->fd = openRoot ? openRoot(node->target->id, settled) : -1;
            if (node->fd < 0) {
                walk.finish(node, settled.bytes, !settled.complete);
                return;
            }
        }
        walk.list(node, listingBuffer());
    });
    std::vector<std::size_t> unreached = std::move(again);
    for (const auto& [target, id] : inner)
        if (!target->reported)
            unreached.push_back(id);
    return unreached;
}

} // namespace sweepora
