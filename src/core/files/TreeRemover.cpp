#include "core/files/TreeRemover.h"

#include "core/files/DirectoryReader.h"
#include "core/threads/FolderTaskPool.h"
#include "core/files/RemovalProgress.h"
#include "core/files/TreeWalker.h"
#include "core/files/WalkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sweepora {

namespace {

// A folder that is not empty after it was cleared (entries added meanwhile, or a file system
// that moved entries under the listing) is cleared again this many times.
constexpr int kClearAttempts = 3;

// The thread that lists a folder unlinks its first files itself: waking another thread for
// them would cost about as much as unlinking them. Past these, while a thread has nothing to
// do, the files go to it this many at a time: few enough that the end of a large folder is
// shared out, enough that handing them over costs little beside their unlinks.
constexpr std::size_t kListerFiles = 128;
constexpr std::size_t kBatchFiles = 32;
// Batches of one folder under way at once, besides its lister. Every unlink in a folder takes
// the folder's lock: past three or four threads a folder goes no faster (tmpfs, 40,000 files:
// 0.33 s on one thread, 0.16 s on four, 0.16 s on fifteen at three times the processor time of
// four), and the threads are better spent on other folders.
constexpr std::uint32_t kFolderBatches = 3;
// Threads of a removal on a file system whose unlinks wait for the device (the journal, a
// discard of the freed blocks), at least: while some wait, the others go on. On ext4 over a
// virtio disk mounted with discard, 40,000 files on two cores took 5.4 s with two threads,
// 2.6 s with eight and 2.2 s with 32 (`rm -rf` 4.4 s); on tmpfs 32 threads cost what one per
// core costs.
constexpr unsigned kDiskThreads = 32;

// One folder being cleared. It stays open until its subfolders and the batches of its files
// are done, because they are opened and unlinked relative to it.
struct Node {
    Node* parent = nullptr;
    int parentFd = -1;  // the parent's descriptor (for the top folder: the caller's)
    std::string name;
    int fd = -1;
    int attempts = 0;
    // The listing itself while it runs, and each subfolder and batch handed out.
    std::atomic<std::uint32_t> pending{0};
    // Its batches handed out and not yet done.
    std::atomic<std::uint32_t> batches{0};
    std::atomic<bool> failed{false};
};

// Files of one folder to unlink on another thread: each a type byte, the name and a NUL.
struct Batch {
    Node* folder = nullptr;
    std::string entries;
};

// A folder's listing one getdents64 read at a time, so that the entries of a read can be gone
// over twice. "." and ".." are left out.
class ListingParts {
public:
    ListingParts(int fd, char* buffer, std::size_t size) : fd_(fd), buffer_(buffer), size_(size) {}

    // The next part; false at the end or at an error (error()).
    [[nodiscard]] bool read()
    {
        long n;
        do {
            n = syscall(SYS_getdents64, fd_, buffer_, size_);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            error_ = errno;
        filled_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return filled_ > 0;
    }

    // Calls visit(name, type) for each entry of the part read until it returns false; false then.
    template <typename Visit>
    bool forEach(Visit&& visit) const
    {
        for (std::size_t at = 0; at < filled_;) {
            const auto* record = reinterpret_cast<const Record*>(buffer_ + at);
            at += record->d_reclen;
            const char* name = record->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (!visit(name, record->d_type))
                return false;
        }
        return true;
    }

    // Whether the part read may not be the last: it filled the buffer as far as the longest
    // record could.
    [[nodiscard]] bool goesOn() const { return filled_ + kLongestRecord > size_; }

    // 0 when the listing ended normally, else the errno of the failed read.
    [[nodiscard]] int error() const { return error_; }

private:
    // The kernel's record layout for getdents64.
    struct Record {
        std::uint64_t d_ino;
        std::int64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };
    static constexpr std::size_t kLongestRecord = (sizeof(Record) + 256 + 7) / 8 * 8;
    int fd_;
    char* buffer_;
    std::size_t size_;
    std::size_t filled_ = 0;
    int error_ = 0;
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

struct Removal;

// A folder to clear or a batch of files to unlink of one removal, or (neither) its beginning.
struct Task {
    Removal* removal = nullptr;
    Node* node = nullptr;
    Batch* batch = nullptr;
};

} // namespace

// The removals of one run that have ended and are not yet told; under the workers' lock.
struct TreeRemover::Run::Group {
    std::deque<Removal*> ended;
};

// The threads of the removals: the thread of each run and up to threads-1 helpers, started only
// when a task waits that no thread takes, and kept until the remover goes. Every removal's
// folders and batches are on one last-in-first-out stack, so that one removal's end, worked by
// few threads, leaves the others to a removal that runs beside it; a removal begins when the
// stack is empty, the first started first.
class TreeRemover::Workers {
public:
    explicit Workers(unsigned threads) : maxHelpers_(threads == 0 ? 0 : threads - 1) {}
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    ~Workers()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& helper : helpers_)
            helper.join();
    }

    // Queues a folder or a batch; any thread. The last one pushed is taken first: a folder's
    // subfolders are cleared before the next folder of its parent, which keeps few folders
    // open at a time.
    void push(Task task);
    // Queues the beginning of a removal, after those queued before it.
    void begin(Task task);

    // Works tasks on the calling thread until one of the run's removals has ended; there must
    // be one under way.
    [[nodiscard]] Removal* nextEnded(TreeRemover::Run::Group& group);

    // Whether a thread would take a task of a removal that runs on up to `threads` threads now:
    // one waits for work, or one can still be started.
    [[nodiscard]] bool wantsWork(unsigned threads) const
    {
        return idle_.load(std::memory_order_relaxed) > waiting_.load(std::memory_order_relaxed) ||
               started_.load(std::memory_order_relaxed) + 1 < threads;
    }

private:
    void helperLoop();
    // Queues a task and wakes or starts a thread for it; with the lock held.
    void queued(const Task& task);
    [[nodiscard]] bool haveWork() const { return !stack_.empty() || !beginnings_.empty(); }
    // Runs a waiting task; called with the lock held, returns with it held.
    void work(std::unique_lock<std::mutex>& lock);

    const unsigned maxHelpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> stack_;
    std::deque<Task> beginnings_;
    std::vector<std::thread> helpers_;
    std::atomic<std::size_t> idle_{0};
    std::atomic<std::size_t> waiting_{0};  // tasks of the stack and beginnings, read without the lock
    std::atomic<unsigned> started_{0};  // helpers_.size(), read without the lock
    bool stopping_ = false;
};

namespace {

RemoveResult resultOfUnlinkError(int error)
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

struct Removal {
    const TreeRemover::Options& options;
    TreeRemover::Workers& workers;
    TreeRemover::Run::Group& group;
    const int parentFd;
    const std::string name;
    const std::size_t tag;
    // The threads it may run on: memoryThreads on a file system held in memory, else more.
    const unsigned memoryThreads;
    unsigned threads;
    RemovalProgress* progress;  // the clean's, or null
    // One fstatat per file for the progress's bytes, only when someone reads them.
    const bool sizeFiles;
    Mount mount;  // the mount of the folder that holds the removed entry
    std::size_t tasks = 0;  // queued or running; under the workers' lock
    bool began = false;
    std::optional<RemoveResult> settled;  // decided before any folder was cleared
    bool failed = false;
    // Why something stayed, beyond "failed": the first reasons met, read after the removal ended.
    std::atomic<bool> otherFileSystem{false};
    std::atomic<bool> readOnly{false};

    Removal(const TreeRemover::Options& o, TreeRemover::Workers& w, TreeRemover::Run::Group& g, int fd,
            std::string n, std::size_t t, unsigned memory, unsigned disk, RemovalProgress* p)
        : options(o), workers(w), group(g), parentFd(fd), name(std::move(n)), tag(t), memoryThreads(memory),
          threads(disk), progress(p), sizeFiles(p && p->countsBytes())
    {
    }

    // A cancel is looked at before every entry: the removal stops after the ones being unlinked.
    [[nodiscard]] bool stopped() const { return progress && progress->cancelled(); }

    void run(const Task& task)
    {
        if (task.batch)
            unlinkBatch(task.batch);
        else if (task.node)
            clear(task.node, listingBuffer());
        else
            begin();
    }

    // The entry itself: a non-folder is unlinked here, a folder cleared. It stays on the file
    // system of the folder that holds it.
    void begin()
    {
        if (stopped())
            return;
        began = true;
        struct stat st {};
        if (!mountOf(parentFd, mount)) {
            settled = RemoveResult::Failed;
            return;
        }
        if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            settled = errno == ENOENT ? RemoveResult::NotFound : RemoveResult::Failed;
            return;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (blocked(name.c_str())) {
                settled = RemoveResult::Failed;
                return;
            }
            if (unlinkat(parentFd, name.c_str(), 0) == 0) {
                Counted counted;
                add(counted, static_cast<std::uint64_t>(st.st_blocks) * 512);
                tell(counted);
                settled = RemoveResult::Removed;
                return;
            }
            if (errno != EISDIR) {
                settled = resultOfUnlinkError(errno);
                return;
            }
            // Became a folder since the stat: clear it.
        }
        if (struct statfs fs {}; fstatfs(parentFd, &fs) == 0 && (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC))
            threads = memoryThreads;
        auto* top = new Node;
        top->parentFd = parentFd;
        top->name = name;
        clear(top, listingBuffer());
    }

    // Once it has ended: none when a cancel came before it began.
    [[nodiscard]] std::optional<RemoveResult> result() const
    {
        if (!began)
            return std::nullopt;
        if (settled)
            return settled;
        if (!failed)
            return RemoveResult::Removed;
        if (stopped()) {
            progress->countInterrupted();
            return RemoveResult::Cancelled;
        }
        if (otherFileSystem)
            return RemoveResult::OtherFileSystem;
        return readOnly ? RemoveResult::ReadOnly : RemoveResult::Failed;
    }

    // What one thread unlinked and has not told the progress yet: told in one go at the end of
    // a listing or batch, or after each entry for a progress that watches every one.
    struct Counted {
        std::uint64_t files = 0;
        std::uint64_t bytes = 0;
    };
    void add(Counted& counted, std::uint64_t bytes)
    {
        if (!progress)
            return;
        ++counted.files;
        counted.bytes += bytes;
        if (progress->entryRemoved)
            tell(counted);
    }
    void tell(Counted& counted)
    {
        if (progress && counted.files > 0)
            progress->countRemoved(counted.files, counted.bytes);
        counted = {};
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

    // Unlinks a non-folder of an open folder; false with errno set when it stays.
    bool unlinkCounted(int dirFd, const char* name, Counted& counted)
    {
        struct stat st {};
        const bool sized = sizeFiles && fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (unlinkat(dirFd, name, 0) != 0)
            return false;
        add(counted, sized ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0);
        return true;
    }

    // Unlinks a non-folder; false when it stays.
    bool unlinkEntry(int dirFd, const char* name, Counted& counted)
    {
        if (blocked(name))
            return false;
        if (unlinkCounted(dirFd, name, counted) || errno == ENOENT)
            return true;
        noteError(errno);
        return false;
    }

    // A subfolder of an open folder, to be cleared once handed to the threads (handOut).
    void addFolder(Node* node, const char* name, std::vector<Node*>& subfolders)
    {
        auto* child = new Node;
        child->parent = node;
        child->parentFd = node->fd;
        child->name = name;
        node->pending.fetch_add(1, std::memory_order_relaxed);
        subfolders.push_back(child);
    }

    // Queues the subfolders listed so far, the first listed on top.
    void handOut(std::vector<Node*>& subfolders)
    {
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            workers.push({this, *it, nullptr});
        subfolders.clear();
    }

    // An entry of a folder that is not (as far as the listing says) a folder.
    void unlinkListed(Node* node, const char* name, unsigned char type, Counted& counted,
                      std::vector<Node*>& subfolders)
    {
        if (blocked(name)) {
            node->failed = true;
            return;
        }
        if (unlinkCounted(node->fd, name, counted) || errno == ENOENT)
            return;
        if (errno == EISDIR || (errno == EPERM && type == DT_UNKNOWN)) {
            addFolder(node, name, subfolders);  // the file system did not give the type
            return;
        }
        noteError(errno);
        node->failed = true;
    }

    void unlinkBatch(Batch* batch)
    {
        Node* node = batch->folder;
        Counted counted;
        std::vector<Node*> subfolders;
        for (std::size_t at = 0; at < batch->entries.size();) {
            if (stopped()) {
                node->failed = true;
                break;
            }
            const auto type = static_cast<unsigned char>(batch->entries[at]);
            const char* name = batch->entries.data() + at + 1;
            at += 2 + std::char_traits<char>::length(name);
            unlinkListed(node, name, type, counted, subfolders);
        }
        tell(counted);
        handOut(subfolders);
        delete batch;
        node->batches.fetch_sub(1, std::memory_order_relaxed);
        release(node);
    }

    // Every subfolder of an open folder, by a listing of its own. One that cannot be read in
    // full leaves some out: the folder is then not empty and is cleared again.
    void addEverySubfolder(Node* node, std::vector<Node*>& subfolders)
    {
        const int fd = openat(node->fd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        char buffer[32 * 1024];
        ListingParts listing(fd, buffer, sizeof buffer);
        while (listing.read())
            (void)listing.forEach([&](const char* name, unsigned char type) {
                if (type == DT_DIR)
                    addFolder(node, name, subfolders);
                return true;
            });
        close(fd);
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
            Counted counted;
            if (error == ENOENT) {
                done(node, false);
            } else if (error == ELOOP || error == ENOTDIR) {
                // Replaced by a link or a file since it was listed: remove that, not what it points at.
                if (!unlinkEntry(node->parentFd, node->name.c_str(), counted))
                    node->failed = true;
                tell(counted);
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
        // The listing holds the folder open until it ends. While a thread has nothing to do,
        // the subfolders go to the threads before the files are unlinked: a subfolder listed
        // last would otherwise wait for its parent's files, and its own subfolders for it. Those
        // of a part of the listing are found in it; when the listing goes on past its first
        // part, a second reading of the folder finds them all first. Else they are handed out
        // at the end, or with the first batch of files that goes to another thread: a folder of
        // few files is cleared by one thread before its subfolders, entry after entry.
        node->pending.store(1, std::memory_order_relaxed);
        std::vector<Node*> subfolders;
        ListingParts listing(node->fd, buffer, kListingBufferSize);
        Counted counted;
        Batch* batch = nullptr;
        std::size_t batched = 0;
        std::size_t files = 0;
        const auto file = [&](const char* name, unsigned char type) {
            if (++files <= kListerFiles ||
                (!batch && (node->batches.load(std::memory_order_relaxed) >= kFolderBatches || !workers.wantsWork(threads)))) {
                unlinkListed(node, name, type, counted, subfolders);
                return;
            }
            // A thread is free: the files go to it in batches.
            if (!batch) {
                batch = new Batch;
                batch->folder = node;
                batched = 0;
            }
            batch->entries.push_back(static_cast<char>(type));
            batch->entries.append(name);
            batch->entries.push_back('\0');
            if (++batched == kBatchFiles) {
                node->pending.fetch_add(1, std::memory_order_relaxed);
                node->batches.fetch_add(1, std::memory_order_relaxed);
                workers.push({this, nullptr, batch});
                batch = nullptr;
                handOut(subfolders);
            }
        };
        bool allFolders = false;  // every subfolder added already
        while (listing.read()) {
            if (!allFolders && listing.goesOn() && workers.wantsWork(threads)) {
                addEverySubfolder(node, subfolders);
                handOut(subfolders);
                allFolders = true;
            }
            const bool foldersFirst = allFolders || workers.wantsWork(threads);
            if (foldersFirst && !allFolders) {
                listing.forEach([&](const char* name, unsigned char type) {
                    if (type == DT_DIR)
                        addFolder(node, name, subfolders);
                    return true;
                });
                handOut(subfolders);
            }
            const bool whole = listing.forEach([&](const char* name, unsigned char type) {
                if (stopped()) {
                    node->failed = true;
                    return false;
                }
                if (type != DT_DIR)
                    file(name, type);
                else if (!foldersFirst)
                    addFolder(node, name, subfolders);
                return true;
            });
            if (!whole)
                break;
        }
        // A folder removed meanwhile by someone else reads as ENOENT: that is not a failure.
        if (listing.error() != 0 && listing.error() != ENOENT)
            node->failed = true;
        handOut(subfolders);
        if (batch) {
            // The last few, on this thread: they would wait for another as long as they take.
            node->pending.fetch_add(1, std::memory_order_relaxed);
            node->batches.fetch_add(1, std::memory_order_relaxed);
            tell(counted);
            unlinkBatch(batch);
        }
        tell(counted);
        release(node);
    }

    // One of what a folder waits for is done: the last one completes it.
    void release(Node* node)
    {
        if (node->pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            done(node, true);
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
                    workers.push({this, node, nullptr});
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

void TreeRemover::Workers::queued(const Task& task)
{
    ++task.removal->tasks;
    waiting_.store(stack_.size() + beginnings_.size(), std::memory_order_relaxed);
    if (idle_.load(std::memory_order_relaxed) > 0) {
        wake_.notify_one();
        return;
    }
    // A removal runs on as many threads as it may (the run's own one and helpers).
    if (helpers_.size() >= maxHelpers_ || helpers_.size() + 1 >= task.removal->threads)
        return;
    try {
        helpers_.emplace_back([this] { helperLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had: the threads already working take the task.
    }
    started_.store(static_cast<unsigned>(helpers_.size()), std::memory_order_relaxed);
}

void TreeRemover::Workers::push(Task task)
{
    std::lock_guard lock(mutex_);
    stack_.push_back(task);
    queued(task);
}

void TreeRemover::Workers::begin(Task task)
{
    std::lock_guard lock(mutex_);
    beginnings_.push_back(task);
    queued(task);
}

void TreeRemover::Workers::work(std::unique_lock<std::mutex>& lock)
{
    Task task;
    if (!stack_.empty()) {
        task = stack_.back();
        stack_.pop_back();
    } else {
        task = beginnings_.front();
        beginnings_.pop_front();
    }
    waiting_.store(stack_.size() + beginnings_.size(), std::memory_order_relaxed);
    lock.unlock();
    task.removal->run(task);
    lock.lock();
    // Its last task done, the removal has ended: its run's thread may be waiting for it. Past
    // this point nothing here touches it.
    Removal* removal = task.removal;
    if (--removal->tasks == 0) {
        removal->group.ended.push_back(removal);
        wake_.notify_all();
    }
}

Removal* TreeRemover::Workers::nextEnded(TreeRemover::Run::Group& group)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!group.ended.empty()) {
            Removal* removal = group.ended.front();
            group.ended.pop_front();
            return removal;
        }
        if (haveWork()) {
            work(lock);
            continue;
        }
        idle_.fetch_add(1, std::memory_order_relaxed);
        wake_.wait(lock);
        idle_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void TreeRemover::Workers::helperLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (haveWork()) {
            work(lock);
            continue;
        }
        if (stopping_)
            return;
        idle_.fetch_add(1, std::memory_order_relaxed);
        wake_.wait(lock);
        idle_.fetch_sub(1, std::memory_order_relaxed);
    }
}

TreeRemover::TreeRemover() : TreeRemover(Options{}) {}

TreeRemover::TreeRemover(Options options) : options_(std::move(options))
{
    // Threads asked for are used on every file system.
    memoryThreads_ = walkThreads(options_.threads);
    diskThreads_ = options_.threads != 0 ? options_.threads : std::max(memoryThreads_, kDiskThreads);
    workers_ = std::make_unique<Workers>(diskThreads_);
    raiseDescriptorLimit();
}

TreeRemover::~TreeRemover() = default;

RemoveResult TreeRemover::removeEntry(int parentFd, const std::string& name) const
{
    Run run(*this);
    run.start(parentFd, name, 0);
    Run::Ended ended;
    (void)run.next(ended);
    if (ended.result)
        return *ended.result;
    // A cancel came first.
    RemovalProgress::current()->countInterrupted();
    return RemoveResult::Cancelled;
}

TreeRemover::Run::Run(const TreeRemover& remover) : remover_(remover), group_(std::make_unique<Group>()) {}

TreeRemover::Run::~Run()
{
    Ended ended;
    while (next(ended)) {
    }
}

void TreeRemover::Run::start(int parentFd, const std::string& name, std::size_t tag)
{
    // The progress of the thread that holds the run, for every thread that works on it.
    auto* removal = new Removal(remover_.options_, *remover_.workers_, *group_, parentFd, name, tag,
                                remover_.memoryThreads_, remover_.diskThreads_, RemovalProgress::current());
    ++underWay_;
    remover_.workers_->begin({removal, nullptr, nullptr});
}

bool TreeRemover::Run::next(Ended& ended)
{
    if (underWay_ == 0)
        return false;
    const std::unique_ptr<Removal> removal(remover_.workers_->nextEnded(*group_));
    --underWay_;
    ended.tag = removal->tag;
    ended.result = removal->result();
    return true;
}

} // namespace sweepora
