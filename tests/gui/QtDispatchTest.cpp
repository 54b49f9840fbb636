// The core's main queue on the Qt event loop.

#include "gui/app/QtDispatch.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace sweepora::gui;

class QtDispatchTest : public QObject {
    Q_OBJECT

private slots:
    void asyncRunsLaterInOrderOnTheMainThread()
    {
        QtDispatch dispatch;
        std::vector<int> order;
        dispatch.async([&] { order.push_back(1); });
        dispatch.async([&] { order.push_back(2); });
        QVERIFY(order.empty());
        QTRY_COMPARE(order.size(), std::size_t(2));
        QCOMPARE(order, (std::vector<int>{1, 2}));
    }

    void syncFromAWorkerWaitsForTheMainThread()
    {
        QtDispatch dispatch;
        std::atomic<bool> ranOnMain{false};
        std::atomic<bool> returned{false};
        dispatch.global([&] {
            QVERIFY(!dispatch.isMainThread());
            dispatch.sync([&] { ranOnMain = dispatch.isMainThread(); });
            returned = true;
        });
        QTRY_VERIFY(returned.load());
        QVERIFY(ranOnMain.load());

        bool inline_ = false;
        dispatch.sync([&] { inline_ = true; });  // on the main thread: at once
        QVERIFY(inline_);
    }

    void afterFromAWorkerFiresOnTheMainThread()
    {
        QtDispatch dispatch;
        std::atomic<bool> fired{false};
        std::atomic<bool> onMain{false};
        dispatch.global([&] {
            dispatch.after(std::chrono::milliseconds(10), [&] {
                onMain = dispatch.isMainThread();
                fired = true;
            });
        });
        QTRY_VERIFY(fired.load());
        QVERIFY(onMain.load());
    }
};

QTEST_MAIN(QtDispatchTest)
#include "QtDispatchTest.moc"
