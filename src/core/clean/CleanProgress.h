#pragma once
// How far a clean has come, as a front end shows it: items done of the ticked ones, files
// removed, bytes done of the ticked items' total, and the item being cleaned. The clean
// advances it on the thread it runs on (the file layer counts files and bytes through the
// RemovalProgress it holds); a front end reads a snapshot on a timer, on any thread, and may
// cancel: the clean stops after the entry being removed and reports that it was cancelled.

#include "core/model/ScanRecords.h"
#include "core/files/RemovalProgress.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace sweepora {

class CleanProgress {
public:
    struct Snapshot {
        std::size_t itemsDone = 0;
        std::size_t itemsTotal = 0;
        std::uint64_t files = 0;       // removed so far
        std::uint64_t bytesDone = 0;   // never more than bytesTotal
        std::uint64_t bytesTotal = 0;  // the ticked items' sizes from the scan
        std::string currentItem;       // "" between items
        bool cancelled = false;
        bool finished = false;
        // From 0 to 1: by bytes when the items have a size, else by items.
        [[nodiscard]] double fraction() const;
    };

    CleanProgress() = default;
    CleanProgress(const CleanProgress&) = delete;
    CleanProgress& operator=(const CleanProgress&) = delete;

    [[nodiscard]] Snapshot snapshot() const;
    // Any thread: stop after the entry being removed.
    void cancel() { removal_.cancel(); }
    [[nodiscard]] bool cancelled() const { return removal_.cancelled(); }

    // Before a clean is handed to its thread: nothing done, not cancelled.
    void reset();
    // The clean's side, on its own thread. begin keeps a cancel that came before it.
    void begin(const ItemList& items);
    void beginItem(const ScanItem& item);
    void endItem(const ScanItem& item);
    void finish();
    // What the file layer advances and checks (made current on the clean's thread).
    [[nodiscard]] RemovalProgress& removal() { return removal_; }

private:
    RemovalProgress removal_;
    std::atomic<std::size_t> itemsDone_{0};
    std::atomic<std::size_t> itemsTotal_{0};
    std::atomic<std::uint64_t> bytesTotal_{0};
    // The items' own sizes of those done, and of the one under way with the removal's bytes
    // when it began: the bar moves with what is unlinked and lands on the item's size.
    std::atomic<std::uint64_t> bytesOfItemsDone_{0};
    std::atomic<std::uint64_t> currentItemBytes_{0};
    std::atomic<std::uint64_t> removedAtItemStart_{0};
    std::atomic<bool> finished_{false};
    mutable std::mutex nameMutex_;
    std::string currentItem_;
};

// One line for a terminal or a status text: "3 of 12 items · 152,340 files · 1.2 GB of 3.4 GB".
[[nodiscard]] std::string progressLine(const CleanProgress::Snapshot& snapshot);
// A count with thousands separators: "152,340".
[[nodiscard]] std::string groupedCount(std::uint64_t count);

} // namespace sweepora
