#pragma once
// What a removal has done so far and whether it should stop: counters that the removal
// advances on whichever thread unlinks an entry, and a flag it checks before each entry. A
// front end reads the counters on a timer; a cancel stops the removal after the entries being
// unlinked (what is gone stays gone).
//
// A clean makes its progress current on the thread it runs on (Scope), so that the removal
// finds it without every layer between the clean and the file layer carrying it.

#include <atomic>
#include <cstdint>
#include <functional>

namespace sweepora {

class RemovalProgress {
public:
    RemovalProgress() = default;
    RemovalProgress(const RemovalProgress&) = delete;
    RemovalProgress& operator=(const RemovalProgress&) = delete;

    // Non-folders unlinked, and the bytes they held on disk (st_blocks * 512).
    [[nodiscard]] std::uint64_t files() const { return files_.load(std::memory_order_relaxed); }
    [[nodiscard]] std::uint64_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

    // Asks the removal to stop before its next entry; any thread.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    // Removals that a cancel stopped with something left.
    [[nodiscard]] std::uint64_t interrupted() const { return interrupted_.load(std::memory_order_relaxed); }

    // Called by the removal after each non-folder it unlinked, possibly on several threads at
    // once: the tests stop a removal after a given number of entries with it. Without it, the
    // counters advance a listing or a batch of files at a time.
    std::function<void(RemovalProgress&)> entryRemoved;

    // Whether bytes() is read: the removal then stats each file before it unlinks it (on tmpfs
    // 15 % more time on one thread, on a disk little beside the unlinks' own waits). On by
    // default; a front end that shows no bytes (the command line writing to a pipe) turns it
    // off before the removal starts.
    void setCountsBytes(bool counts) { countsBytes_ = counts; }
    [[nodiscard]] bool countsBytes() const { return countsBytes_; }

    // Starts again from nothing for another removal (not while one runs); resetCounts keeps a
    // cancel that came first.
    void reset();
    void resetCounts();

    // The removal's side.
    void countRemoved(std::uint64_t files, std::uint64_t allocatedBytes);
    void countInterrupted() { interrupted_.fetch_add(1, std::memory_order_relaxed); }

    // The progress of the removals that run on this thread, while the scope lives.
    class Scope {
    public:
        explicit Scope(RemovalProgress* progress);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RemovalProgress* previous_;
    };
    // The progress made current on this thread, or null.
    [[nodiscard]] static RemovalProgress* current();

private:
    std::atomic<std::uint64_t> files_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> interrupted_{0};
    std::atomic<bool> cancelled_{false};
    bool countsBytes_ = true;
};

} // namespace sweepora
