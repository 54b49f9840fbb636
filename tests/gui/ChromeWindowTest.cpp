// The borderless window's chrome: button frames and images, hover through the
// notifications, the red and yellow actions, corner radii and dragging by the background.

#include "core/system/NotificationCenter.h"
#include "gui/ui/CustomWindow.h"
#include "gui/ui/WindowLightView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

QStringList images(const WindowLightView* strip)
{
    return {strip->red()->shownImage(), strip->yellow()->shownImage(), strip->green()->shownImage()};
}

const QStringList dead{"window-button-dead.png", "window-button-dead.png", "window-button-dead.png"};
const QStringList active{"window-button-red-inactive.png", "window-button-yellow-inactive.png",
                         "window-button-dead.png"};
const QStringList hover{"window-button-red-hover.png", "window-button-yellow-hover.png", "window-button-dead.png"};

void pressAndRelease(QWidget* widget, QPoint pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

} // namespace

class ChromeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The pointer away from every strip, and no hover left over from a test before.
        QCursor::setPos(790, 590);
        NotificationCenter::defaultCenter().post("MouseExit");
    }

    void buttonFramesFromTheLowerLeftCorner()
    {
        WindowLightView strip;
        strip.resize(64, 22);
        strip.show();
        QCOMPARE(strip.red()->geometry(), QRect(4, 5, 13, 12));
        QCOMPARE(strip.yellow()->geometry(), QRect(24, 5, 13, 12));
        QCOMPARE(strip.green()->geometry(), QRect(44, 5, 13, 12));
        strip.resize(64, 40);
        QTRY_COMPARE(strip.height(), 40);
        QCOMPARE(strip.red()->geometry(), QRect(4, 40 - 5 - 12, 13, 12));
        QVERIFY(strip.red()->isEnabled());
        QVERIFY(strip.yellow()->isEnabled());
        QVERIFY(!strip.green()->isEnabled());
    }

    void inactiveAtCreationActiveOnActivation()
    {
        CustomWindow window;
        window.setGeometry(100, 100, 400, 300);
        QCOMPARE(images(window.windowLights()), dead);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(images(window.windowLights()), active);
        QVERIFY(window.windowLights()->red()->activeState());
    }

    void hoverFollowsTheNotificationsFromAnyStrip()
    {
        CustomWindow first;
        CustomWindow second;
        first.setGeometry(100, 100, 200, 150);
        second.setGeometry(350, 100, 200, 150);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        second.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&second));
        QTRY_COMPARE(images(first.windowLights()), active);

        // The pointer entering one strip: both windows show hover images.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(second.windowLights(), &enter);
        QCOMPARE(images(first.windowLights()), hover);
        QCOMPARE(images(second.windowLights()), hover);
        QVERIFY(first.windowLights()->yellow()->hoverState());

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(second.windowLights(), &leave);
        QCOMPARE(images(first.windowLights()), active);
        QCOMPARE(images(second.windowLights()), active);

        // Hover wins over inactive; leaving an inactive button shows the dead image again.
        first.windowLights()->red()->setInactiveState();
        NotificationCenter::defaultCenter().post("MouseEnter");
        QCOMPARE(first.windowLights()->red()->shownImage(), QString("window-button-red-hover.png"));
        NotificationCenter::defaultCenter().post("MouseExit");
        QCOMPARE(first.windowLights()->red()->shownImage(), QString("window-button-dead.png"));
        // Becoming active while hovered shows the hover image.
        NotificationCenter::defaultCenter().post("MouseEnter");
        first.windowLights()->red()->setActiveState();
        QCOMPARE(first.windowLights()->red()->shownImage(), QString("window-button-red-hover.png"));
        NotificationCenter::defaultCenter().post("MouseExit");
    }

    void aDestroyedButtonStopsObserving()
    {
        {
            CustomWindow gone;
        }
        NotificationCenter::defaultCenter().post("MouseEnter");
        NotificationCenter::defaultCenter().post("MouseExit");
    }

    void redHidesYellowMinimisesGreenDoesNothing()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        CustomWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);

        QTest::mouseClick(window.windowLights()->green(), Qt::LeftButton);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());

        QTest::mouseClick(window.windowLights()->yellow(), Qt::LeftButton);
        QTRY_VERIFY(window.isMinimized());
        window.showNormal();

        QTest::mouseClick(window.windowLights()->red(), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QCOMPARE(lastClosed.count(), 0);
        window.show();
        QVERIFY2(window.isVisible(), "the window comes back as it was");
    }

    void cornerRadii()
    {
        CustomWindow window(new QWidget);
        QCOMPARE(window.contentCornerRadius(), 6.0);
        auto* later = new QWidget;
        window.setContentView(later);
        QCOMPARE(window.contentCornerRadius(), 20.0);
        QCOMPARE(window.contentView(), later);
        QCOMPARE(CustomWindow::contentColor(), QColor(236, 236, 236));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(!window.mask().contains(QPoint(0, 0)), "a rounded corner is cut off");
        QVERIFY(window.mask().contains(QPoint(100, 50)));
    }

    // A press becomes a move only once the pointer has gone the drag distance with the button
    // held: a click or a short tap on the background leaves the window where it is.
    void draggedByBackgroundBoxesAndEmptyTableAreaPastTheDragDistance()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(40, 40, 40, 40);
        auto* box = new QGroupBox("Box");
        auto* check = new QCheckBox("a control", box);
        check->move(10, 25);
        box->setMinimumHeight(80);
        auto* table = new QTableWidget(2, 2);
        table->setMinimumHeight(200);
        layout->addWidget(box);
        layout->addWidget(table);
        CustomWindow window(content);
        window.resize(500, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy moves(&window, &CustomWindow::windowMoveStarted);
        const int distance = QApplication::startDragDistance();
        QWindow* handle = window.windowHandle();
        // Through the window, as the pointer does: the widget pressed on gets what follows.
        auto drag = [&](QWidget* on, QPoint pos, int by) {
            const QPoint at = on->mapTo(&window, pos);
            QTest::mousePress(handle, Qt::LeftButton, {}, at);
            QTest::mouseMove(handle, at + QPoint(by / 2, 0));
            QTest::mouseMove(handle, at + QPoint(by, 0));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(by, 0));
        };

        struct Case {
            const char* name;
            QWidget* on;
            QPoint at;
            bool moves;
        };
        const QRect row = table->visualRect(table->model()->index(0, 0));
        const Case cases[] = {
            {"the plain background (beside the window buttons)", content, {120, 15}, true},
            {"the box's background", box, {box->width() - 10, box->height() - 10}, true},
            {"a control takes its own press", check, {5, 5}, false},
            {"a row selects", table->viewport(), row.center(), false},
            {"below the rows", table->viewport(), {row.center().x(), table->viewport()->height() - 5}, true},
        };
        for (const Case& c : cases) {
            const int before = moves.count();
            pressAndRelease(c.on, c.at);
            QCOMPARE(moves.count(), before);  // a click
            drag(c.on, c.at, distance - 1);
            QVERIFY2(moves.count() == before, c.name);  // a short slip of the finger
            drag(c.on, c.at, distance + 2);
            QVERIFY2(moves.count() == before + (c.moves ? 1 : 0), c.name);
            QVERIFY2(!window.isFollowingPointer(), "the release ends the move");
            QVERIFY(!window.hasPendingPress());
        }
        QCOMPARE(table->currentRow(), 0);
    }

    void resizedByItsEdgesUnlessItsSizeIsFixed()
    {
        auto* content = new QWidget;
        content->setMinimumSize(100, 100);
        CustomWindow window(content);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy resizes(&window, &CustomWindow::windowResizeStarted);
        QSignalSpy moves(&window, &CustomWindow::windowMoveStarted);
        QWindow* handle = window.windowHandle();
        const int distance = QApplication::startDragDistance() + 2;
        auto drag = [&](QPoint at) {
            QTest::mousePress(handle, Qt::LeftButton, {}, at);
            QTest::mouseMove(handle, at + QPoint(distance, distance));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(distance, distance));
        };
        const int m = CustomWindow::kResizeMargin;
        struct Case {
            QPoint at;
            Qt::Edges edges;
        };
        for (const Case& c : {Case{{1, 150}, Qt::LeftEdge}, Case{{399, 150}, Qt::RightEdge},
                              Case{{200, 299}, Qt::BottomEdge}, Case{{200, m - 1}, Qt::TopEdge},
                              Case{{398, 298}, Qt::RightEdge | Qt::BottomEdge}, Case{{200, m}, Qt::Edges()}}) {
            QCOMPARE(window.resizeEdgesAt(window.mapToGlobal(c.at)), c.edges);
            const int before = resizes.count();
            drag(c.at);
            QCOMPARE(resizes.count(), before + (c.edges ? 1 : 0));
        }
        QCOMPARE(resizes.last().at(0).value<Qt::Edges>(), Qt::Edges(Qt::RightEdge | Qt::BottomEdge));
        // An edge cursor shows where a press resizes.
        window.showCursorFor(window.mapToGlobal(QPoint(399, 150)));
        QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
        window.showCursorFor(window.mapToGlobal(QPoint(200, 150)));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

        // A fixed size has no edges: the press there moves the window.
        window.setFixedSize(400, 300);
        QCOMPARE(window.resizeEdgesAt(window.mapToGlobal(QPoint(1, 150))), Qt::Edges());
        const int movesBefore = moves.count();
        const int resizesBefore = resizes.count();
        drag({1, 150});
        QCOMPARE(resizes.count(), resizesBefore);
        QCOMPARE(moves.count(), movesBefore + 1);
    }

    // The window manager's close and the red button ask the window's owner first.
    void closingAsksTheOwner()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        CustomWindow window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int asked = 0;
        window.closeRequested = [&asked] {
            ++asked;
            return true;
        };
        QTest::mouseClick(window.windowLights()->red(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY2(window.isVisible(), "the owner dealt with it");
        window.closeRequested = [&asked] {
            ++asked;
            return false;
        };
        window.close();
        QCOMPARE(asked, 2);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(ChromeWindowTest)
#include "ChromeWindowTest.moc"
