// The borderless window's chrome: button frames and images, hover through the
// notifications, the red and yellow actions, corner radii and dragging by the background.

#include "core/platform/NotificationCenter.h"
#include "gui/ui/CustomWindow.h"
#include "gui/ui/WindowLightVIew.h"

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

QStringList images(const WindowLightVIew* strip)
{
    return {strip->red()->shownImage(), strip->yello()->shownImage(), strip->green()->shownImage()};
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
        WindowLightVIew strip;
        strip.resize(64, 22);
        strip.show();
        QCOMPARE(strip.red()->geometry(), QRect(4, 5, 13, 12));
        QCOMPARE(strip.yello()->geometry(), QRect(24, 5, 13, 12));
        QCOMPARE(strip.green()->geometry(), QRect(44, 5, 13, 12));
        strip.resize(64, 40);
        QTRY_COMPARE(strip.height(), 40);
        QCOMPARE(strip.red()->geometry(), QRect(4, 40 - 5 - 12, 13, 12));
        QVERIFY(strip.red()->isEnabled());
        QVERIFY(strip.yello()->isEnabled());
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
        QVERIFY(first.windowLights()->yello()->hoverState());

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

        QTest::mouseClick(window.windowLights()->yello(), Qt::LeftButton);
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

    void draggedByBackgroundBoxesAndEmptyTableArea()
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

        pressAndRelease(content, QPoint(10, 10));
        QCOMPARE(moves.count(), 1);  // the plain background
        pressAndRelease(box, QPoint(box->width() - 10, box->height() - 10));
        QCOMPARE(moves.count(), 2);  // the box's background
        pressAndRelease(check, QPoint(5, 5));
        QCOMPARE(moves.count(), 2);  // a control takes its own press

        const QRect row = table->visualRect(table->model()->index(0, 0));
        pressAndRelease(table->viewport(), row.center());
        QCOMPARE(moves.count(), 2);  // a row selects
        QCOMPARE(table->currentRow(), 0);
        pressAndRelease(table->viewport(), QPoint(row.center().x(), table->viewport()->height() - 5));
        QCOMPARE(moves.count(), 3);  // below the rows
        QVERIFY2(!window.isFollowingPointer(), "the release ends the move");
    }
};

QTEST_MAIN(ChromeWindowTest)
#include "ChromeWindowTest.moc"
