#include "core/platform/PosixFileManager.h"
#include "core/platform/RunLoopDispatch.h"
#include "core/steps/ScanSteps.h"
#include "core/model/SizeAccounting.h"
#include "support/Gate.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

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
            out.push_back(c->isPromotionRow() ? "<promotion>" : c->name());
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
    driver.resetAndAddavailbleApplications();
    EXPECT_TRUE(driver.isScanRunningForDetails());
    runToEnd(driver);
    EXPECT_EQ(names(driver.availbleApp()),
              (std::vector<std::string>{"Adult History", "Browser Extensions", "System", "<promotion>"}));
    EXPECT_EQ(refreshes, 1 + 9) << "once when emptied, then after every step, appended or not";
    EXPECT_FALSE(driver.isScanRunningForDetails());
}

TEST_F(ScanDriverTest, TheTableOnlyEverSeesWholeSizedCategories)
{
    v.install("/Applications/Safari.app");
    v.writeSized("Library/Safari/History.db", 5000);
    ScanDriver driver(v.volume(), fm, dispatch, defaultScanSteps());
    std::vector<std::size_t> sizes;
    driver.setHeightDetails = [&] {
        sizes.push_back(driver.availbleApp().size());
        for (const auto& c : driver.availbleApp()) {
            if (!c->Size || c->name() == "Browser Extensions")
                continue;
            EXPECT_TRUE(c->isEnabled.has_value()) << c->name();
            for (const auto& item : c->items())
                EXPECT_TRUE(item->sizeText.has_value()) << c->name() << "/" << item->NameText;
        }
    };
    driver.resetAndAddavailbleApplications();
    runToEnd(driver);
    // Safari, Adult History, Browser Extensions, System, promotion: one category at a time.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 1, 1, 2, 3, 4, 4, 4, 5}));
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
    driver.resetAndAddavailbleApplications();
    driver.resetAndAddavailbleApplications();  // refused: running
    driver.refreshBrowserData();               // clears "done", its start is refused
    EXPECT_TRUE(driver.isScanRunningForDetails());
    gate.open();
    runToEnd(driver);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(names(driver.availbleApp()), (std::vector<std::string>{"A", "B"}));
    driver.resetAndAddavailbleApplications();  // refused: done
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
    driver.resetAndAddavailbleApplications();
    runToEnd(driver);
    EXPECT_FALSE(spinning);
    const CategoryList* list = &driver.availbleApp();
    auto safari = driver.availbleApp().front();
    ASSERT_EQ(safari->name(), "Safari");
    // The user's ticks...
    for (auto& item : *safari->List)
        item->isChecked = item->NameText == "Downloads" ? kChecked : kUnchecked;

    driver.refreshBrowserData();
    EXPECT_TRUE(driver.availbleApp().empty()) << "emptied before the scan thread appends anything";
    EXPECT_TRUE(spinning);
    runToEnd(driver);
    EXPECT_EQ(list, &driver.availbleApp()) << "the list is emptied in place, never replaced";
    const auto& fresh = *driver.availbleApp().front();
    EXPECT_NE(&fresh, safari.get());
    // ...are gone: every item starts with its default tick again.
    for (const auto& item : fresh.items())
        EXPECT_EQ(item->isChecked, (item->NameText == "Downloads" || item->NameText == "Bookmarks") ? kUnchecked : kChecked)
            << item->NameText;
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
    driver.resetAndAddavailbleApplications();
    driver.rescanAfterClean();
    EXPECT_LE(runs, 1) << "no second scan runs alongside the first";
    gate.open();
    ASSERT_TRUE(dispatch.runUntil([&] { return runs == 2 && driver.scanningDone(); }, 20s));
    EXPECT_EQ(names(driver.availbleApp()), std::vector<std::string>{"R2"});
}

TEST_F(ScanDriverTest, DestroyingTheDriverDuringAScanDoesNotHang)
{
    Gate gate;
    {
        std::vector<ScanStep> steps = {{"held", [&](const ScanEnv&) { gate.wait(); return categoryOf("A"); }},
                                       {"next", [&](const ScanEnv&) { return categoryOf("B"); }}};
        ScanDriver driver(v.volume(), fm, dispatch, steps);
        driver.resetAndAddavailbleApplications();
        gate.open();
        // The main loop never runs again; the destructor must still return.
    }
    dispatch.runPending();  // queued hand-offs find the driver gone and do nothing
    SUCCEED();
}

} // namespace
} // namespace sweepora
