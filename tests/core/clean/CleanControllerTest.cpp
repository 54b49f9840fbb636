/*
 * Follows a clean from the question, through the delayed removal, to the rescan, with a real scan
 * driver and main queue and recording doubles around the controller. The doubles and the spinner
 * hooks share one event log, so each test can compare the order of steps across all of them. The
 * scan step puts the scan's number in the path it lists, which shows the scan that a removal or a
 * result came from. Work left on the main queue waits until a test pumps it with runPending or
 * runUntil.
 */
#include "core/browsers/BrowserTable.h"
#include "core/clean/CleanController.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "support/Gate.h"
#include "support/RecordBuilders.h"
#include "support/RecordLookups.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace sweepora {
namespace {

using namespace std::chrono_literals;

// A driver whose one step lists a ticked "Safari" category with one file item, a window
// front end and a controller over them.
struct Flow {
    // Order of declaration matters: the driver is built from the volume, files and queue, and the
    // controller from nearly everything above it. Destruction runs the other way, so the
    // controller goes first.
    test::TempVolume v;
    PosixFileManager files;
    RunLoopDispatch dispatch;
    test::EventLog events;
    // Open at the start, because the constructor's own scan has to pass through it.
    test::Gate gate{true};
    std::atomic<int> scans{0};
    std::atomic<int> inStep{0};
    std::atomic<int> mostInStep{0};
    ScanDriver driver{v.volume(), files, dispatch,
                      {{"Safari", [this](const ScanEnv&) {
                            // Counted before the gate, so a test can see that a scan has arrived
                            // while it is still held there. The highest value of inStep is kept: 1
                            // means no two scans were in the step together.
                            ++scans;
                            mostInStep = std::max(mostInStep.load(), ++inStep);
                            gate.wait();
                            --inStep;
                            return test::categoryOf(
                                safariBrowser(), CheckState::Ticked,
                                {test::fileItem("History", {"/history-" + std::to_string(scans.load())})});
                        }}}};
    test::RecordingWorkspace workspace;
    CapturingLog log;
    test::RecordingGuardFrontEnd frontEnd{events};
    test::RecordingSink sink{events};
    CleanController controller{driver, dispatch, frontEnd, workspace, log, sink};

    Flow()
    {
        controller.cleanDelay = 5ms;
        controller.startSpinner = [this] { events.add("spinner on"); };
        controller.stopSpinner = [this] { events.add("spinner off"); };
        // The spinner starts before the step has counted itself, hence the + 1: on the first scan
        // the counter is 0 and the event reads "scan 1".
        driver.startSpinner = [this] { events.add("scan " + std::to_string(scans.load() + 1)); };
        driver.resetAndAddAvailableApplications();
        finishScan();
    }
    void closeGate() { gate.close(); }
    bool scanDone() const { return driver.scanningDone() && !driver.isScanRunningForDetails(); }
    // A function of its own because a fatal gtest assertion needs a void function and cannot stand
    // in the constructor.
    void finishScan()
    {
        ASSERT_TRUE(dispatch.runUntil([this] { return scanDone(); }, 10s));
    }
};

TEST(CleanController, DeclinedChangesNothing)
{
    Flow f;
    f.frontEnd.answer = false;
    f.controller.cleanAndReloadData();
    f.dispatch.runPending();
    // No "spinner on" means that a clean was not even scheduled.
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm"}));
    EXPECT_EQ(f.scans, 1);
}

TEST(CleanController, ConfirmedCleansAfterTheDelayThenRescans)
{
    Flow f;
    f.controller.cleanAndReloadData();
    // The action returns at once; the clean waits on the main queue.
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm", "spinner on"}));
    // Waiting for scanDone alone would end at once, since the first scan is still the finished one
    // until the delayed clean has run.
    ASSERT_TRUE(f.dispatch.runUntil([&] { return f.scans == 2 && f.scanDone(); }, 10s));
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm", "spinner on", "remove /history-1",
                                                        "spinner off", "scan 2"}));
    ASSERT_EQ(f.driver.availableApps().size(), 1u);
    EXPECT_EQ(*test::pathsOf(*f.driver.availableApps()[0]->items[0]), std::vector<std::string>{"/history-2"});
}

TEST(CleanController, RunningBrowsersShowThePanelAndCleanNothing)
{
    Flow f;
    f.workspace.running = {"Safari"};
    f.controller.cleanAndReloadData();
    f.dispatch.runPending();
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm", "display Safari"}));

    // Retry while Safari still runs: the panel is refreshed, nothing else.
    f.controller.refreshBrowser();
    EXPECT_EQ(f.events.all().back(), "reload Safari");

    // Safari has quit: the retry cleans at once, rescans and dismisses the panel.
    f.workspace.running = {};
    // The retry does not ask again or turn the spinner on: in the list below "remove /history-1"
    // comes straight after the reload.
    f.controller.refreshBrowser();
    f.finishScan();
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm", "display Safari", "reload Safari",
                                                        "remove /history-1", "scan 2", "dismiss"}));
}

TEST(CleanController, ARescanAskedForDuringAScanWaitsForIt)
{
    Flow f;
    f.closeGate();
    f.driver.refreshBrowserData();  // a scan holds in its step
    // The scan thread reaches the step without a word to the main queue: watch the counter.
    while (f.scans < 2)
        std::this_thread::sleep_for(1ms);
    // No browser is running, so this retry goes on to clean and ask for a rescan while scan 2 is
    // held at the gate.
    f.controller.refreshBrowser();
    EXPECT_TRUE(f.driver.isScanRunningForDetails());
    f.gate.open();
    ASSERT_TRUE(f.dispatch.runUntil([&] { return f.scans == 3 && f.scanDone(); }, 10s));
    EXPECT_EQ(f.mostInStep, 1) << "two scans ran side by side";
    EXPECT_EQ(f.events.all().back(), "scan 3");
}

TEST(CleanController, ACleanRunOnAWorkerRescansOnTheMainThread)
{
    Flow f;
    std::atomic<bool> cleanedOffMain{false};
    // Both callbacks are captured by value because they are parameters that end with this call,
    // while the worker runs them later. The flag is set before done(), which sets off the rescan
    // the test waits for.
    f.controller.runClean = [&](std::function<void()> clean, std::function<void()> done) {
        f.dispatch.global([&, clean, done] {
            clean();
            cleanedOffMain = !f.dispatch.isMainThread();
            done();
        });
    };
    std::thread::id rescanThread;
    f.driver.startSpinner = [&] { rescanThread = std::this_thread::get_id(); };
    f.controller.cleanDelay = 0ms;
    f.controller.cleanAndReloadData();
    ASSERT_TRUE(f.dispatch.runUntil([&] { return f.scans == 2 && f.scanDone(); }, 10s));
    EXPECT_TRUE(cleanedOffMain);
    EXPECT_FALSE(f.sink.calledOnItsOwnThreadOnly());
    // done() was called on the worker, yet the scan's spinner started on the test's thread: the
    // controller went back to the main queue first.
    EXPECT_EQ(rescanThread, std::this_thread::get_id());
    const auto events = f.events.all();
    // The removal must stand directly before "spinner off": with "scan 1", "confirm" and "spinner
    // on" ahead of them, the positions are 3 and 4.
    EXPECT_EQ(std::find(events.begin(), events.end(), "remove /history-1") - events.begin(),
              std::find(events.begin(), events.end(), "spinner off") - events.begin() - 1);
}

TEST(CleanController, ADelayedCleanOfAControllerThatHasGoneDoesNothing)
{
    Flow f;
    {
        CleanController gone(f.driver, f.dispatch, f.frontEnd, f.workspace, f.log, f.sink);
        gone.cleanDelay = 1ms;
        gone.cleanAndReloadData();
    }
    // The condition is never true, so the queue is pumped for the full 20 ms, well past the 1 ms
    // delay. A clean that outlived its controller would show up as "remove /history-1".
    f.dispatch.runUntil([] { return false; }, 20ms);
    EXPECT_EQ(f.events.all(), (std::vector<std::string>{"scan 1", "confirm"}));
}

} // namespace
} // namespace sweepora
