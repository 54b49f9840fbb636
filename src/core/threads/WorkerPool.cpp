#include "core/threads/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace sweepora {

WorkerPool::WorkerPool(unsigned threads)
    : maxThreads_(threads != 0 ? threads : std::max(2u, std::thread::hardware_concurrency()))
{
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_)
        t.join();
}

void WorkerPool::submit(std::function<void()> task)
{
    {
        std::unique_lock lock(mutex_);
        tasks_.push_back(std::move(task));
        // A thread is started for a task that no waiting thread takes: a command that submits
        // nothing starts none.
        if (waiting_ < tasks_.size() && threads_.size() < maxThreads_) {
            try {
                threads_.emplace_back([this] { run(); });
                return;
            } catch (const std::system_error&) {
                if (threads_.empty()) {
                    // No thread to be had at all: the task runs here rather than never.
                    std::function<void()> now = std::move(tasks_.back());
                    tasks_.pop_back();
                    lock.unlock();
                    now();
                    return;
                }
            }
        }
    }
    wake_.notify_one();
}

void WorkerPool::waitIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && busy_ == 0; });
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            while (!stopping_ && tasks_.empty()) {
                ++waiting_;
                wake_.wait(lock);
                --waiting_;
            }
            if (tasks_.empty())
                return;  // stopping, and nothing left to do
            task = std::move(tasks_.front());
            tasks_.pop_front();
            ++busy_;
        }
        task();
        {
            std::lock_guard lock(mutex_);
            --busy_;
            if (tasks_.empty() && busy_ == 0)
                idle_.notify_all();
        }
    }
}

} // namespace sweepora
