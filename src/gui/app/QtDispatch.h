#pragma once
// The core's main queue on the Qt event loop: tasks queued on the application object,
// delays as single-shot timers, the worker queue as a WorkerPool.

#include "core/threads/Dispatch.h"
#include "core/threads/WorkerPool.h"

namespace sweepora::gui {

class QtDispatch final : public Dispatch {
public:
    QtDispatch() = default;

    void async(Task task) override;
    void sync(Task task) override;
    void after(std::chrono::milliseconds delay, Task task) override;
    void global(Task task) override;
    [[nodiscard]] bool isMainThread() const override;

private:
    WorkerPool workers_;
};

} // namespace sweepora::gui
