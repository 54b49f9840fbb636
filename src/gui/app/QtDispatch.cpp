#include "gui/app/QtDispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace sweepora::gui {

void QtDispatch::async(Task task)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void QtDispatch::sync(Task task)
{
    if (isMainThread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::BlockingQueuedConnection);
}

void QtDispatch::after(std::chrono::milliseconds delay, Task task)
{
    // A timer started on a thread without an event loop never fires: start it on the main one.
    auto start = [delay, task = std::move(task)]() mutable {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(task));
    };
    if (isMainThread())
        start();
    else
        async(std::move(start));
}

void QtDispatch::global(Task task)
{
    workers_.submit(std::move(task));
}

bool QtDispatch::isMainThread() const
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace sweepora::gui
