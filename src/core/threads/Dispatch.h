#pragma once
// The main queue, the worker queue and delays, as the system uses them.
// The desktop front end runs the main queue on the Qt event loop; the command line and the
// tests run it on a RunLoopDispatch.

#include <chrono>
#include <functional>

namespace sweepora {

class Dispatch {
public:
    using Task = std::function<void()>;
    virtual ~Dispatch() = default;

    // Queues a task on the main thread.
    virtual void async(Task task) = 0;
    // Runs a task on the main thread and waits for it; on the main thread it runs at once.
    virtual void sync(Task task) = 0;
    // Queues a task on the main thread to run after a delay.
    virtual void after(std::chrono::milliseconds delay, Task task) = 0;
    // Hands a task to the default-priority worker queue.
    virtual void global(Task task) = 0;
    [[nodiscard]] virtual bool isMainThread() const = 0;
};

} // namespace sweepora
