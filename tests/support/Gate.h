#pragma once
// A gate a test thread opens and a scan step waits at, to hold a scan in its running state.

#include <condition_variable>
#include <mutex>

namespace sweepora::test {

class Gate {
public:
    explicit Gate(bool open = false) : open_(open) {}
    void open() { set(true); }
    void close() { set(false); }
    void wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    void set(bool open)
    {
        std::lock_guard lock(mutex_);
        open_ = open;
        cv_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_;
};

} // namespace sweepora::test
