#pragma once
// A shared last-in-first-out stack of folder tasks, worked by the calling thread and by up to
// threads-1 helpers that start only once there is more than one task waiting, so that a walk
// or removal of a small folder never pays for starting threads.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sweepora {

template <class Task>
class FolderTaskPool {
public:
    using Work = std::function<void(Task)>;

    explicit FolderTaskPool(unsigned threads) : maxThreads_(threads == 0 ? 1 : threads) {}
    FolderTaskPool(const FolderTaskPool&) = delete;
    FolderTaskPool& operator=(const FolderTaskPool&) = delete;

    // Runs work on first and on everything pushed while it runs; returns when all is done.
    void run(Task first, Work work)
    {
        std::vector<Task> firsts;
        firsts.push_back(std::move(first));
        run(std::move(firsts), std::move(work));
    }

    // The same with several first tasks, taken in their order (the first one first).
    void run(std::vector<Task> firsts, Work work)
    {
        if (firsts.empty())
            return;
        work_ = std::move(work);
        {
            std::lock_guard lock(mutex_);
            for (auto it = firsts.rbegin(); it != firsts.rend(); ++it)
                stack_.push_back(std::move(*it));
            done_ = false;
            // Every task waiting beyond the first is worth a helper, even before any is worked.
            while (stack_.size() > helpers_.size() + 1 && addHelper()) {
            }
        }
        workLoop();
        for (auto& helper : helpers_)
            helper.join();
        helpers_.clear();
    }

    // Called from inside work: queues tasks. The last one pushed is taken first, so pushing
    // a folder's subfolders in reverse order visits them in listing order (depth first),
    // which keeps the number of folders that are open at the same time small.
    void push(std::vector<Task>& tasks)
    {
        if (tasks.empty())
            return;
        std::lock_guard lock(mutex_);
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
            stack_.push_back(std::move(*it));
        tasks.clear();
        if (idle_ > 0)
            wake_.notify_all();
        // A waiting task that no idle thread will take is worth a new helper.
        if (stack_.size() > idle_)
            (void)addHelper();
    }

    void push(Task task)
    {
        std::vector<Task> one;
        one.push_back(std::move(task));
        push(one);
    }

private:
    // Starts one more helper unless all threads run; false when none was started. Called with
    // the mutex held.
    bool addHelper()
    {
        if (helpers_.size() + 1 >= maxThreads_)
            return false;
        try {
            helpers_.emplace_back([this] { workLoop(); });
        } catch (const std::system_error&) {
            return false;  // no thread to be had: the threads already working take the task
        }
        return true;
    }

    void workLoop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (stack_.empty() && !done_) {
                ++idle_;
                wake_.wait(lock);
                --idle_;
            }
            if (stack_.empty())
                return;  // done_
            Task task = std::move(stack_.back());
            stack_.pop_back();
            ++active_;
            lock.unlock();
            work_(std::move(task));
            lock.lock();
            --active_;
            if (active_ == 0 && stack_.empty()) {
                done_ = true;
                wake_.notify_all();
                return;
            }
        }
    }

    const unsigned maxThreads_;
    Work work_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> stack_;
    std::vector<std::thread> helpers_;
    std::size_t idle_ = 0;
    std::size_t active_ = 0;
    bool done_ = false;
};

} // namespace sweepora
