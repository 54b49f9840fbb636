// The clean's progress and Cancel through the real file layer: the counters the removal
// advances, and a cancel given after a number of entries, which stops the removal between
// entries and leaves the rest as it was.

#include "core/history/HistoryRemoval.h"
#include "core/clean/CleanController.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/CleanProgress.h"
#include "core/clean/FileCleanSink.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "core/system/SystemLog.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts regular files at any depth and skips folders, so a result of zero says that no file is
// left, not that the folder itself is gone.
std::size_t filesBelow(const std::string& folder)
{
    // The recursive iterator throws on a path that does not exist, and a folder the clean has
    // taken away has to count as zero here.
    if (!fs::exists(folder))
        return 0;
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

// A home with three items: a cache folder of 10 files (in two levels), a log file and a
// thumbnails folder of 5; each item sized as a scan sizes it.
struct Home {
    // Members are built from top to bottom and torn down in reverse. The history and the sink are
    // given the file manager declared above them, so that order has to stay.
    test::TempVolume v;
    PosixFileManager files{1};  // one thread: entries go in a fixed order
    CapturingLog log;
    HistoryRemoval history{nullptr, files, log};
    FileCleanSink sink{files, history};
    ItemList items;
    std::int64_t oneFile = 0;  // what one file of 100 bytes holds on disk

    // The constructor's initialiser wins over the member's own {1}, so Home(8) really gets eight
    // threads. Without an argument it is one, which the tests that expect an exact entry order
    // rely on.
    explicit Home(unsigned threads = 1) : files(threads)
    {
        for (int i = 0; i < 6; ++i)
            v.writeSized("Caches/app/f" + std::to_string(i), 100);
        for (int i = 0; i < 4; ++i)
            v.writeSized("Caches/app/deeper/g" + std::to_string(i), 100);
        v.writeSized("Logs/b.log", 100);
        for (int i = 0; i < 5; ++i)
            v.writeSized("Thumbnails/t" + std::to_string(i), 100);
        // Measured on a real file instead of taken as 100, because the space a small file occupies
        // depends on the file system's block size.
        oneFile = test::TempVolume::allocated(v.home("Logs/b.log"));
        v.grantHome(files);
        for (const char* path : {"Caches", "Logs/b.log", "Thumbnails"}) {
            auto item = test::fileItem(path, {v.home(path)});
            // The sizes are taken while the files still exist. The expected total of 16 times
            // oneFile is their sum, 10 + 1 + 5 files, which holds only as long as the folders
            // themselves add nothing.
            item->bytes = files.totalAllocatedSize(v.home(path)).bytes;
            items.push_back(item);
        }
    }
};

TEST(CleanProgress, CountsItemsFilesAndBytesToTheTotal)
{
    Home h;
    CleanProgress progress;
    std::vector<CleanProgress::Snapshot> seen;
    // Each call stores a whole snapshot. The entry just removed is already counted in it, so the
    // first one shows files == 1. The plain vector needs no lock because this Home works on one
    // thread.
    progress.removal().entryRemoved = [&](RemovalProgress&) { seen.push_back(progress.snapshot()); };
    cleanItems(h.items, h.sink, &progress);

    const auto end = progress.snapshot();
    EXPECT_EQ(end.itemsDone, 3u);
    EXPECT_EQ(end.itemsTotal, 3u);
    EXPECT_EQ(end.files, 16u);
    EXPECT_EQ(end.bytesTotal, static_cast<std::uint64_t>(16 * h.oneFile));
    EXPECT_EQ(end.bytesDone, end.bytesTotal);
    EXPECT_TRUE(end.finished);
    EXPECT_FALSE(end.cancelled);
    EXPECT_EQ(end.fraction(), 1.0);
    EXPECT_TRUE(end.currentItem.empty());
    EXPECT_EQ(filesBelow(h.v.home()), 0u);

    // Entry by entry the bar rises, never past the item under way, which it names.
    ASSERT_EQ(seen.size(), 16u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].files, i + 1);
        EXPECT_EQ(seen[i].bytesDone, (i + 1) * static_cast<std::uint64_t>(h.oneFile));
        if (i > 0) {
            EXPECT_GT(seen[i].fraction(), seen[i - 1].fraction());
        }
    }
    // Indexes start at zero: 0 to 9 are the ten cache files, 10 is the log and 11 the first
    // thumbnail. Entry 3 therefore still falls in the first item, while at 11 two items are
    // already done.
    EXPECT_EQ(seen[3].currentItem, "Caches");
    EXPECT_EQ(seen[3].itemsDone, 0u);
    EXPECT_EQ(seen[10].currentItem, "Logs/b.log");
    EXPECT_EQ(seen[11].currentItem, "Thumbnails");
    EXPECT_EQ(seen[11].itemsDone, 2u);
}

TEST(CleanProgress, CancelAfterNEntriesStopsBetweenEntriesAndSaysWhatWent)
{
    // The cancel comes from the progress itself after the Nth entry: no clock, no thread.
    for (const std::uint64_t n : {1u, 4u, 10u, 11u, 13u}) {
        // The values cover each kind of stopping place: 1 and 4 inside the cache folder, 10 on its
        // last file, 11 on the log, which is an item of one file, and 13 on the second thumbnail.
        SCOPED_TRACE(n);
        // Built anew in each round, since the round before has deleted part of its files.
        Home h;
        CleanProgress progress;
        // An exact comparison is enough here, because on one thread the count passes through each
        // value in turn.
        progress.removal().entryRemoved = [n](RemovalProgress& p) {
            if (p.files() == n)
                p.cancel();
        };
        cleanItems(h.items, h.sink, &progress);

        const auto s = progress.snapshot();
        EXPECT_TRUE(s.cancelled);
        EXPECT_EQ(s.files, n) << "stopped after the entry being removed";
        EXPECT_EQ(s.bytesDone, n * static_cast<std::uint64_t>(h.oneFile));
        // What went stays gone, what was not reached is there, in clean order.
        EXPECT_EQ(filesBelow(h.v.home()), 16u - n);
        // With n = 4 the cache folder keeps 10 - 4 = 6 files; from n = 10 on it is empty.
        EXPECT_EQ(filesBelow(h.v.home("Caches")), n < 10 ? 10u - n : 0u);
        EXPECT_EQ(fs::exists(h.v.home("Logs/b.log")), n < 11);
        // Thumbnails come last, after 10 + 1 entries, so they are whole up to n = 11. With n = 13
        // two of them went and 16 - 13 = 3 remain.
        EXPECT_EQ(filesBelow(h.v.home("Thumbnails")), n <= 11 ? 5u : 16u - n);
        // The items wholly done before the cancel, and the one it stopped in.
        EXPECT_EQ(s.itemsDone, n < 10 ? 0u : n < 11 ? 1u : 2u);
        // For n = 1, 4 and 13 the cancel lands inside a folder that still holds files, which gives
        // one entry. On 10 and 11 the item is already complete, so there is nothing to report.
        const auto stayed = h.sink.takeNotCleaned();
        if (n == 10 || n == 11) {
            // Stopped right after an item's last entry: nothing of it stayed.
            EXPECT_TRUE(stayed.empty());
        } else {
            ASSERT_EQ(stayed.size(), 1u);
            EXPECT_EQ(stayed[0].reason, describe(RemoveResult::Cancelled));
        }
    }
}

TEST(CleanProgress, ACancelInAnItemOfSeveralPathsNamesOnlyThePathItStopped)
{
    test::TempVolume v;
    PosixFileManager files{1};
    CapturingLog log;
    HistoryRemoval history{nullptr, files, log};
    FileCleanSink sink{files, history};
    for (int i = 0; i < 10; ++i)
        v.writeSized("Caches/a/f" + std::to_string(i), 100);
    for (int i = 0; i < 3; ++i)
        v.writeSized("Caches/b/f" + std::to_string(i), 100);
    v.writeSized("Caches/c.log", 100);
    v.writeSized("Logs/d.log", 100);
    v.grantHome(files);
    // The first item spans three paths with 10, 3 and 1 files, so a cancel at the fourth file
    // falls inside its first path and leaves 10 - 4 = 6 files there.
    const ItemList items = {test::fileItem("Caches", {v.home("Caches/a"), v.home("Caches/b"), v.home("Caches/c.log")}),
                            test::fileItem("Logs", {v.home("Logs/d.log")})};
    CleanProgress progress;
    progress.removal().entryRemoved = [](RemovalProgress& p) {
        if (p.files() == 4)
            p.cancel();
    };
    cleanItems(items, sink, &progress);
    const auto stayed = sink.takeNotCleaned();
    ASSERT_EQ(stayed.size(), 1u) << "the paths after the cancel were not reached: nothing to say of them";
    // The entry carries the path that was interrupted and not the item's name.
    EXPECT_EQ(stayed[0], (NotCleaned{v.home("Caches/a"), describe(RemoveResult::Cancelled)}));
    EXPECT_EQ(filesBelow(v.home("Caches/a")), 6u);
    EXPECT_EQ(filesBelow(v.home("Caches/b")), 3u);
    EXPECT_TRUE(fs::exists(v.home("Caches/c.log")));
    EXPECT_TRUE(fs::exists(v.home("Logs/d.log")));
    // An item counts as done only when its last path is finished, so a cancel in the first of
    // three leaves the count at zero.
    EXPECT_EQ(progress.snapshot().itemsDone, 0u);
}

TEST(CleanProgress, ACancelBeforeTheCleanRemovesNothing)
{
    Home h;
    CleanProgress progress;
    progress.reset();
    // The cancel comes after the reset and before the clean. It must survive the start of
    // cleanItems, which therefore may not clear the flag itself; resetting is up to the caller.
    progress.cancel();
    cleanItems(h.items, h.sink, &progress);
    EXPECT_EQ(filesBelow(h.v.home()), 16u);
    EXPECT_EQ(progress.snapshot().files, 0u);
    EXPECT_TRUE(progress.snapshot().cancelled);
    // The next clean starts afresh.
    progress.reset();
    // Works on the same Home, whose 16 files are all still there. Without the reset just before,
    // the old cancel would still stand and stop this run too.
    cleanItems(h.items, h.sink, &progress);
    EXPECT_EQ(filesBelow(h.v.home()), 0u);
}

TEST(CleanProgress, OnSeveralThreadsTheCountsAreWhatWent)
{
    Home h(8);
    CleanProgress progress;
    // With eight threads the count can move past 3 before the check reads it, so the condition is
    // "at least" and cancel() may be called more than once.
    progress.removal().entryRemoved = [](RemovalProgress& p) {
        if (p.files() >= 3)
            p.cancel();
    };
    cleanItems(h.items, h.sink, &progress);
    const auto s = progress.snapshot();
    EXPECT_TRUE(s.cancelled);
    EXPECT_GE(s.files, 3u);
    // How many entries finish after the cancel depends on timing, so no fixed number is expected.
    // What must hold is the balance: the files missing from disk are exactly the files counted.
    EXPECT_EQ(16u - filesBelow(h.v.home()), s.files);
    // The threads share the work inside one item, while the items still go one after another. The
    // third entry belongs to the ten cache files, so the later items are not touched.
    EXPECT_TRUE(fs::exists(h.v.home("Logs/b.log")));
    EXPECT_EQ(filesBelow(h.v.home("Thumbnails")), 5u);
}

TEST(CleanProgress, WithoutSizesTheBarGoesByItems)
{
    CleanProgress progress;
    const ItemList items = {test::fileItem("a", {}), test::fileItem("b", {}), test::unknownHistoryItem("c", "/h")};
    // Drives the progress by hand, with no sink and no files. None of the items brings a size, so
    // there is no byte total to divide by and the fraction falls back to items done over items in
    // all, here 1 of 3.
    progress.begin(items);
    EXPECT_EQ(progress.snapshot().fraction(), 0.0);
    progress.beginItem(*items[0]);
    progress.endItem(*items[0]);
    EXPECT_DOUBLE_EQ(progress.snapshot().fraction(), 1.0 / 3);
    EXPECT_EQ(progressLine(progress.snapshot()), "1 of 3 items \u00b7 0 files");
}

TEST(CleanProgress, LineAndGroupedCounts)
{
    struct Case {
        std::uint64_t n;
        const char* text;
    };
    // The cases sit on both sides of the first separator (999 and 1,000) and go up to a number
    // that needs two.
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"}, Case{152340, "152,340"},
                          Case{1234567, "1,234,567"}})
        EXPECT_EQ(groupedCount(c.n), c.text);

    CleanProgress::Snapshot s;
    s.itemsDone = 3;
    s.itemsTotal = 12;
    s.files = 152340;
    // The units are decimal: 1'200'000'000 bytes read as 1.2 GB, where steps of 1024 would give
    // 1.1.
    s.bytesDone = 1'200'000'000;
    s.bytesTotal = 3'400'000'000;
    EXPECT_EQ(progressLine(s), "3 of 12 items \u00b7 152,340 files \u00b7 1.2 GB of 3.4 GB");
    // "3 of 1" cannot come from a real clean; it shows that singular or plural follows the total
    // and not the number done. A byte total of zero drops the size part, even though bytesDone is
    // still set.
    s.itemsTotal = 1;
    s.files = 1;
    s.bytesTotal = 0;
    EXPECT_EQ(progressLine(s), "3 of 1 item \u00b7 1 file");
}

// The controller's Cancel: the clean stops, the rescan follows, and what the cancel left is
// not reported as something that could not be removed.
struct CancellingSink final : CleanSink {
    // Held by reference, so the wrapped sink has to outlive this one.
    CleanSink& inner;
    std::string cancelAfter;
    std::function<void()> cancel;
    CancellingSink(CleanSink& s, std::string path, std::function<void()> c)
        : inner(s), cancelAfter(std::move(path)), cancel(std::move(c))
    {
    }
    void removePath(const std::string& path) override
    {
        // The path is removed in full before the cancel is given, so the cancel falls between two
        // items and never inside one.
        inner.removePath(path);
        if (path == cancelAfter)
            cancel();
    }
    void removeHistory(const ScanItem& item, const HistoryItem& history) override
    {
        inner.removeHistory(item, history);
    }
    std::vector<NotCleaned> takeNotCleaned() override { return inner.takeNotCleaned(); }
};

TEST(CleanProgress, ControllerCancelIsReportedAsCancelled)
{
    test::TempVolume v;
    PosixFileManager files(1);
    v.writeSized("Caches/f", 100);
    v.writeSized("Thumbnails/t", 100);
    v.grantHome(files);
    RunLoopDispatch dispatch;
    test::EventLog events;
    // The scan function below captures both strings by reference and runs again for each rescan,
    // so they have to live as long as the driver.
    const std::string caches = v.home("Caches");
    const std::string thumbnails = v.home("Thumbnails");
    ScanDriver driver{v.volume(), files, dispatch,
                      {{"System", [&](const ScanEnv&) {
                            return test::categoryOf("System", CheckState::Ticked,
                                                    {test::fileItem("Caches", {caches}),
                                                     test::fileItem("Thumbnails", {thumbnails})});
                        }}}};
    test::RecordingWorkspace workspace;
    CapturingLog log;
    test::RecordingGuardFrontEnd frontEnd{events};
    HistoryRemoval history{nullptr, files, log};
    FileCleanSink fileSink{files, history};
    // The sink's callback needs the controller, and the controller needs the sink when it is
    // built. The pointer breaks this circle: the callback captures it by reference, and it is
    // filled in before any clean starts.
    CleanController* controllerOf = nullptr;
    CancellingSink sink{fileSink, caches, [&] { controllerOf->cancelClean(); }};
    CleanController controller{driver, dispatch, frontEnd, workspace, log, sink};
    controllerOf = &controller;
    controller.cleanDelay = 0ms;
    // The optional tells a clean that has not finished from one that finished with an empty list.
    std::optional<std::vector<NotCleaned>> stayed;
    controller.cleanFinished = [&](std::vector<NotCleaned> list) { stayed = std::move(list); };
    driver.resetAndAddAvailableApplications();
    ASSERT_TRUE(dispatch.runUntil([&] { return driver.scanningDone(); }, 10s));

    controller.cleanAndReloadData();
    // Both conditions are needed. The driver may still report the first scan as done, so
    // scanningDone() alone could end the wait before the clean has run.
    ASSERT_TRUE(dispatch.runUntil([&] { return stayed.has_value() && driver.scanningDone(); }, 10s));
    EXPECT_TRUE(controller.lastCleanCancelled());
    EXPECT_TRUE(stayed->empty());
    EXPECT_FALSE(fs::exists(caches));
    EXPECT_TRUE(fs::exists(thumbnails + "/t"));
    EXPECT_EQ(controller.progress().snapshot().itemsDone, 1u);

    // The next clean is not stopped by the last one's cancel.
    stayed.reset();
    // Disarms the sink, so that the second run goes through to its end.
    sink.cancelAfter.clear();
    controller.cleanAndReloadData();
    ASSERT_TRUE(dispatch.runUntil([&] { return stayed.has_value() && driver.scanningDone(); }, 10s));
    // Nothing here resets the progress between the two runs, so the controller has to drop the old
    // cancel itself when a clean starts.
    EXPECT_FALSE(controller.lastCleanCancelled());
    EXPECT_FALSE(fs::exists(thumbnails));
}

} // namespace
} // namespace sweepora
