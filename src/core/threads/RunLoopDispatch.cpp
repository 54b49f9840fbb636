/*
 * Tasks queued from any thread wait in one mutex-guarded queue, and delayed ones in a list beside
 * it, until runUntil or runPending drives the loop. Both take one task at a time through runOne,
 * which first moves the delayed tasks now due to the back of the queue. Work given to global goes
 * to the worker pool instead.
 */
#include "core/threads/RunLoopDispatch.h"

#include <algorithm>
#include <future>

namespace sweepora {

RunLoopDispatch::RunLoopDispatch() : mainThread_(std::this_thread::get_id()) {}

void RunLoopDispatch::async(Task task)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void RunLoopDispatch::sync(Task task)
{
    if (isMainThread()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference holds because this frame waits below until the task has run; the main
    // thread must be driving the loop, or the wait does not end.
    async([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

void RunLoopDispatch::after(std::chrono::milliseconds delay, Task task)
{
    {
        std::lock_guard lock(mutex_);
        timed_.push_back({Clock::now() + delay, std::move(task)});
    }
    wake_.notify_all();
}

void RunLoopDispatch::global(Task task)
{
    workers_.submit(std::move(task));
}

bool RunLoopDispatch::isMainThread() const
{
    return std::this_thread::get_id() == mainThread_;
}

// Moves due timed tasks to the queue, then runs the first queued task with the lock released.
bool RunLoopDispatch::runOne(std::unique_lock<std::mutex>& lock)
{
    const auto now = Clock::now();
    // Stable, so tasks due at the same instant keep the order they were added in.
    std::stable_sort(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) { return a.due < b.due; });
    while (!timed_.empty() && timed_.front().due <= now) {
        queue_.push_back(std::move(timed_.front().task));
        timed_.erase(timed_.begin());
    }
    if (queue_.empty())
        return false;
    Task task = std::move(queue_.front());
    queue_.pop_front();
    // The task may itself call async or after, which lock this same mutex.
    lock.unlock();
    task();
    lock.lock();
    return true;
}

bool RunLoopDispatch::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (runOne(lock)) {
            // Asked after each task, so the loop stops at the first one that fulfils it and leaves
            // the rest queued.
            lock.unlock();
            const bool finished = done();
            lock.lock();
            if (finished)
                return true;
        }
        lock.unlock();
        if (done())
            return true;
        lock.lock();
        auto wakeAt = deadline;
        if (!timed_.empty()) {
            const auto first = std::min_element(timed_.begin(), timed_.end(),
                [](const Timed& a, const Timed& b) { return a.due < b.due; });
            wakeAt = std::min(wakeAt, first->due);
        }
        // Tested only once nothing due is left, so a timeout of 0 still runs the waiting tasks and
        // asks done().
        if (Clock::now() >= deadline)
            return false;
        // A condition a worker sets without queuing anything is seen within a short slice.
        wakeAt = std::min(wakeAt, Clock::now() + std::chrono::milliseconds(20));
        wake_.wait_until(lock, wakeAt, [this] { return !queue_.empty(); });
    }
}

void RunLoopDispatch::runPending()
{
    std::unique_lock lock(mutex_);
    // Tasks that these tasks queue run in the same call.
    while (runOne(lock)) {
    }
}

} // namespace sweepora
