#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "core/steps/ScanSteps.h"
#include "core/model/SizeAccounting.h"
#include "support/Gate.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace sweepora {
namespace {

using namespace std::chrono_literals;

using test::Gate;
using test::categoryOf;

class ScanDriverTest : public ::testing::Test {
protected:
    test::TempVolume v;
    PosixFileManager fm;
    RunLoopDispatch dispatch;

    static std::vector<std::string> names(const CategoryList& list)
    {
        std::vector<std::string> out;
        for (const auto& c : list)
            out.push_back(c->isPromotionRow() ? "<promotion>" : c->name);
        return out;
    }
    void runToEnd(ScanDriver& driver)
    {
        ASSERT_TRUE(dispatch.runUntil([&] { return driver.scanningDone(); }, 20s));
    }
};

TEST_F(ScanDriverTest, WithNoApplicationsFourRecordsInOrder)
{
    ScanDriver driver(v.volume(), fm, dispatch, defaultScanSteps());
    int refreshes = 0;
    driver.setHeightDetails = [&] { ++refreshes; };
    driver.resetAndAddAvailableApplications();
    EXPECT_TRUE(driver.isScanRunningForDetails());
    runToEnd(driver);
    EXPECT_EQ(names(driver.availableApps()),
              (std::vector<std::string>{"Adult History", "Browser Extensions", "System", "<promotion>"}));
    EXPECT_EQ(refreshes, 1 + static_cast<int>(defaultScanSteps().size()))
        << "once when emptied, then after every step, appended or not";
    EXPECT_FALSE(driver.isScanRunningForDetails());
}

TEST_F(ScanDriverTest, TheTableOnlyEverSeesWholeSizedCategories)
{
    v.install("/Applications/Safari.app");
    v.writeSized("Library/Safari/History.db", 5000);
    ScanDriver driver(v.volume(), fm, dispatch, defaultScanSteps());
    std::vector<std::size_t> sizes;
    driver.setHeightDetails = [&] {
        sizes.push_back(driver.availableApps().size());
        for (const auto& c : driver.availableApps()) {
            if (!c->size || c->name == "Browser Extensions")
                continue;
            for (const auto& item : c->items)
                EXPECT_TRUE(item->sizeText.has_value()) << c->name << "/" << item->name;
        }
    };
    driver.resetAndAddAvailableApplications();
    runToEnd(driver);
    // Safari, the other browsers' steps (none installed), Adult History, Browser Extensions,
    // System, Mail and Flash (not installed), promotion: one category at a time.
    std::vector<std::size_t> expected{0, 1};
    expected.resize(defaultScanSteps().size() - 5, 1);
    expected.insert(expected.end(), {2, 3, 4, 4, 4, 5});
    EXPECT_EQ(sizes, expected);
}

// The real file layer, recording how sizes are asked for.
class SizeRecorder final : public FileManager {
public:
    explicit SizeRecorder(FileManager& inner) : inner_(inner) {}
    bool fileExistsAtPath(const std::string& p) override { return inner_.fileExistsAtPath(p); }
    bool isDirectory(const std::string& p) override { return inner_.isDirectory(p); }
    std::optional<unsigned> ownerOf(const std::string& p) override { return inner_.ownerOf(p); }
    bool isWritableFileAtPath(const std::string& p) override { return inner_.isWritableFileAtPath(p); }
    std::vector<std::string> contentsOfDirectory(const std::string& p) override { return inner_.contentsOfDirectory(p); }
    std::optional<std::string> contentsAtPath(const std::string& p, std::uint64_t m) override
    {
        return inner_.contentsAtPath(p, m);
    }
    std::int64_t allocatedSize(const std::string& p) override { return inner_.allocatedSize(p); }
    SizeResult totalAllocatedSize(const std::string& p) override
    {
        std::lock_guard lock(mutex_);
        alone.push_back(p);
        return inner_.totalAllocatedSize(p);
    }
    void totalAllocatedSizes(const std::vector<std::string>& paths,
                             const std::function<void(std::size_t, SizeResult)>& report) override
    {
        {
            std::lock_guard lock(mutex_);
            together.push_back(paths);
        }
        inner_.totalAllocatedSizes(paths, report);
    }
    RemoveResult removeItem(const std::string& p) override { return inner_.removeItem(p); }
    RemoveResult checkRemoval(const std::string& p) override { return inner_.checkRemoval(p); }
    OpenedParent openParentForChange(const std::string& p) override { return inner_.openParentForChange(p); }
    RemoveResult replaceFileContents(const std::string& p, std::string_view b) override
    {
        return inner_.replaceFileContents(p, b);
    }
    void useHome(std::shared_ptr<const HomeFolder> home) override { inner_.useHome(std::move(home)); }
    std::optional<std::string> trashDirectory(const Volume& v) override { return inner_.trashDirectory(v); }
    void addGrant(const std::string& f) override { inner_.addGrant(f); }
    void clearGrants() override { inner_.clearGrants(); }
    bool isGranted(const std::string& p) const override { return inner_.isGranted(p); }

    std::vector<std::string> alone;
    std::vector<std::vector<std::string>> together;

private:
    FileManager& inner_;
    std::mutex mutex_;
};

// Every file category's paths are measured in one walk, started before the first step: Safari's
// cache folder inside "System Cache Files" and the Trash entries alike. Each item still has
// the sizes of its paths measured one by one, and the categories come in their order.
TEST_F(ScanDriverTest, EveryFileCategorysPathsAreMeasuredInOneWalk)
{
    v.install("/Applications/Safari.app");
    v.writeSized("Library/Safari/History.db", 5000);
    v.writeSized("Library/Caches/com.apple.Safari/Cache.db", 40000);
    v.writeSized("Library/Caches/com.apple.Safari/fsCachedData/x", 9000);
    v.writeSized("Library/Caches/other/y", 3000);
    v.writeSized(".Trash/old", 7000);
    v.writeSized("Library/Logs/z", 1000);
    SizeRecorder recorder(fm);
    ScanDriver driver(v.volume(), recorder, dispatch, defaultScanSteps());
    driver.resetAndAddAvailableApplications();
    runToEnd(driver);

    EXPECT_EQ(names(driver.availableApps()),
              (std::vector<std::string>{"Safari", "Adult History", "Browser Extensions", "System", "<promotion>"}));
    ASSERT_EQ(recorder.together.size(), 1u);
    const auto& walked = recorder.together.front();
    std::size_t sizedPaths = 0;
    for (const auto& category : driver.availableApps()) {
        if (!category->bytes)
            continue;
        std::int64_t categoryTotal = 0;
        for (const auto& item : category->items) {
            std::int64_t itemTotal = 0;
            for (const auto& path : sizedPathsOf(*item)) {
                ++sizedPaths;
                EXPECT_NE(std::find(walked.begin(), walked.end(), path), walked.end()) << path;
                EXPECT_EQ(std::find(recorder.alone.begin(), recorder.alone.end(), path), recorder.alone.end())
                    << path << " measured on its own";
                itemTotal += fm.totalAllocatedSize(path).bytes;
            }
            EXPECT_EQ(item->bytes, itemTotal) << category->name << "/" << item->name;
            categoryTotal += itemTotal;
        }
        EXPECT_EQ(category->bytes, categoryTotal) << category->name;
    }
    EXPECT_GT(sizedPaths, 10u);
    const auto& system = *driver.availableApps()[3];
    EXPECT_EQ(*system.items.front()->bytes, fm.totalAllocatedSize(v.home("Library/Caches/other")).bytes)
        << "Safari's caches count in Safari's item alone, the System's caches are the rest";
}

TEST_F(ScanDriverTest, StartRefusedWhileRunningOrDoneAndRefreshDuringScanDropped)
{
    Gate gate;
    std::atomic<int> runs{0};
    std::vector<ScanStep> steps = {
        {"first", [&](const ScanEnv&) { ++runs; gate.wait(); return categoryOf("A"); }},
        {"second", [&](const ScanEnv&) { return categoryOf("B"); }},
    };
    ScanDriver driver(v.volume(), fm, dispatch, steps);
    driver.resetAndAddAvailableApplications();
    driver.resetAndAddAvailableApplications();  // refused: running
    driver.refreshBrowserData();               // clears "done", its start is refused
    EXPECT_TRUE(driver.isScanRunningForDetails());
    gate.open();
    runToEnd(driver);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(names(driver.availableApps()), (std::vector<std::string>{"A", "B"}));
    driver.resetAndAddAvailableApplications();  // refused: done
    dispatch.runPending();
    EXPECT_FALSE(driver.isScanRunningForDetails());
    EXPECT_EQ(runs, 1);
}

TEST_F(ScanDriverTest, RefreshAfterAScanEmptiesTheListAtOnceAndRescans)
{
    v.install("/Applications/Safari.app");
    ScanDriver driver(v.volume(), fm, dispatch, defaultScanSteps());
    bool spinning = false;
    driver.startSpinner = [&] { spinning = true; };
    driver.stopSpinner = [&] { spinning = false; };
    driver.resetAndAddAvailableApplications();
    runToEnd(driver);
    EXPECT_FALSE(spinning);
    const CategoryList* list = &driver.availableApps();
    auto safari = driver.availableApps().front();
    ASSERT_EQ(safari->name, "Safari");
    // The user's ticks...
    for (auto& item : safari->items)
        item->check = item->name == "Downloads" ? CheckState::Ticked : CheckState::Unticked;

    driver.refreshBrowserData();
    EXPECT_TRUE(driver.availableApps().empty()) << "emptied before the scan thread appends anything";
    EXPECT_TRUE(spinning);
    runToEnd(driver);
    EXPECT_EQ(list, &driver.availableApps()) << "the list is emptied in place, never replaced";
    const auto& fresh = *driver.availableApps().front();
    EXPECT_NE(&fresh, safari.get());
    // ...are gone: every item starts with its default tick again.
    for (const auto& item : fresh.items)
        EXPECT_EQ(item->check, (item->name == "Downloads" || item->name == "Bookmarks") ? CheckState::Unticked : CheckState::Ticked)
            << item->name;
}

TEST_F(ScanDriverTest, RescanAskedForDuringAScanStartsAfterIt)
{
    Gate gate;
    std::atomic<int> runs{0};
    std::vector<ScanStep> steps = {{"only", [&](const ScanEnv&) {
                                        if (++runs == 1)
                                            gate.wait();
                                        return categoryOf("R" + std::to_string(runs.load()));
                                    }}};
    ScanDriver driver(v.volume(), fm, dispatch, steps);
    driver.resetAndAddAvailableApplications();
    driver.rescanAfterClean();
    EXPECT_LE(runs, 1) << "no second scan runs alongside the first";
    gate.open();
    ASSERT_TRUE(dispatch.runUntil([&] { return runs == 2 && driver.scanningDone(); }, 20s));
    EXPECT_EQ(names(driver.availableApps()), std::vector<std::string>{"R2"});
}

TEST_F(ScanDriverTest, DestroyingTheDriverDuringAScanDoesNotHang)
{
    Gate gate;
    {
        std::vector<ScanStep> steps = {{"held", [&](const ScanEnv&) { gate.wait(); return categoryOf("A"); }},
                                       {"next", [&](const ScanEnv&) { return categoryOf("B"); }}};
        ScanDriver driver(v.volume(), fm, dispatch, steps);
        driver.resetAndAddAvailableApplications();
        gate.open();
        // The main loop never runs again; the destructor must still return.
    }
    dispatch.runPending();  // queued hand-offs find the driver gone and do nothing
    SUCCEED();
}

} // namespace
} // namespace sweepora
