#pragma once
// The main queue as a small run loop on the thread that created it, for the command line
// and the tests. The worker queue is a WorkerPool.

#include "core/threads/Dispatch.h"
#include "core/threads/WorkerPool.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sweepora {

class RunLoopDispatch final : public Dispatch {
public:
    RunLoopDispatch();

    void async(Task task) override;
    void sync(Task task) override;
    void after(std::chrono::milliseconds delay, Task task) override;
    void global(Task task) override;
    [[nodiscard]] bool isMainThread() const override;

    // Runs main-queue tasks on the calling (main) thread until done() holds or the timeout
    // passes; returns done()'s last value.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::hours(24));
    // Runs the tasks that are due now, without waiting.
    void runPending();
    // Waits until every task handed to the worker queue has finished.
    void waitForWorkers() { workers_.waitIdle(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Timed {
        Clock::time_point due;
        Task task;
    };
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    std::vector<Timed> timed_;
    WorkerPool workers_;
};

} // namespace sweepora
