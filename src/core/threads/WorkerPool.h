#pragma once
// A pool of up to a fixed number of worker threads behind the worker queue, each started when
// a task finds no thread waiting; waitIdle() lets the command line wait for what it submitted
// before it exits.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sweepora {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = 0);  // 0: one per core, at least 2
    ~WorkerPool();                              // finishes the queued tasks, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> task);
    // Blocks until every submitted task has finished.
    void waitIdle();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    const unsigned maxThreads_;
    std::vector<std::thread> threads_;
    std::size_t waiting_ = 0;  // threads waiting for a task
    unsigned busy_ = 0;
    bool stopping_ = false;
};

} // namespace sweepora
