/*
 * Exercises a main queue that runs only when its thread pumps it, next to worker threads for
 * background tasks. Tasks from async and after wait until runPending or runUntil is called on the
 * main thread, whereas global hands work to a worker at once. A worker's sync therefore needs the
 * main thread to be pumping, or it would wait for ever.
 */
#include "core/threads/RunLoopDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sweepora {
namespace {

using namespace std::chrono_literals;

TEST(RunLoopDispatch, MainQueueRunsInOrderOnTheMainThread)
{
    RunLoopDispatch dispatch;
    std::vector<int> order;
    bool onMain = true;
    // i is captured by value because the tasks run after the loop has ended.
    for (int i = 0; i < 3; ++i)
        dispatch.async([&, i] {
            order.push_back(i);
            onMain = onMain && dispatch.isMainThread();
        });
    EXPECT_TRUE(order.empty()) << "async does not run at once";
    dispatch.runPending();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

TEST(RunLoopDispatch, SyncFromAWorkerWaitsForTheMainThread)
{
    RunLoopDispatch dispatch;
    // Atomic because the worker and the main thread both touch these flags.
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> workerDone{false};
    dispatch.global([&] {
        EXPECT_FALSE(dispatch.isMainThread());
        dispatch.sync([&] { ranOnMain = dispatch.isMainThread(); });
        // runUntil looks at done() when a main-queue task has run, so the end is a task too.
        dispatch.async([&] { workerDone = true; });
    });
    EXPECT_TRUE(dispatch.runUntil([&] { return workerDone.load(); }, 5s));
    EXPECT_TRUE(ranOnMain);

    bool ranAtOnce = false;
    dispatch.sync([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce) << "sync on the main thread runs at once";
}

TEST(RunLoopDispatch, DelayedTasksRunByDueTime)
{
    RunLoopDispatch dispatch;
    std::vector<int> order;
    dispatch.after(30ms, [&] { order.push_back(2); });
    // Queued second but due first, so running in the order of the calls would give 2, 1.
    dispatch.after(0ms, [&] { order.push_back(1); });
    EXPECT_TRUE(dispatch.runUntil([&] { return order.size() == 2; }, 5s));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(dispatch.runUntil([] { return false; }, 10ms)) << "a timeout gives done()'s last value";
}

TEST(RunLoopDispatch, WaitForWorkers)
{
    RunLoopDispatch dispatch;
    std::atomic<int> done{0};
    for (int i = 0; i < 20; ++i)
        dispatch.global([&] { ++done; });
    // The tasks refer to done on this stack, so they must have finished before the test returns.
    dispatch.waitForWorkers();
    EXPECT_EQ(done.load(), 20);
}

} // namespace
} // namespace sweepora
