// The tray item's menu: its items, titles and check marks, and what each item does.

#include "core/system/LoginItems.h"
#include "gui/app/SettingsController.h"
#include "gui/app/StatusMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

QStringList titles(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << action->text();
    return out;
}

} // namespace

class StatusMenuTest : public QObject {
    Q_OBJECT
private slots:
    void builtWithoutTrayItem()
    {
        StatusMenu menu;
        menu.setupMenu();
        QCOMPARE(menu.menuStatusBar()->title(), QString("StatusMenu"));
        QCOMPARE(titles(menu.menuStatusBar()), (QStringList{"Real Time Scan", "Open Main Console", "Quit"}));
        QCOMPARE(menu.statusItem(), nullptr);
        QVERIFY(menu.realTimeItem()->isCheckable());
        menu.setupMenu();
        QCOMPARE(menu.menuStatusBar()->actions().size(), 3);
    }

    void makeStatusChangesRetitlesAndChecks()
    {
        StatusMenu menu;
        menu.setupMenu();
        menu.makeStatusChanges(true);
        QSystemTrayIcon* item = menu.statusItem();
        QVERIFY(item);
        QCOMPARE(item->contextMenu(), menu.menuStatusBar());
        QVERIFY(!item->icon().isNull());
        QCOMPARE(menu.realTimeItem()->text(), QString("Real-time Scan Enabled"));
        QVERIFY(menu.realTimeItem()->isChecked());
        menu.makeStatusChanges(false);
        QCOMPARE(menu.statusItem(), item);
        QCOMPARE(menu.realTimeItem()->text(), QString("Real-time Scan Disabled"));
        QVERIFY(!menu.realTimeItem()->isChecked());
    }

    void itemsReachTheSettings()
    {
        QTemporaryDir dir;
        InMemoryUserDefaults defaults;
        XdgAutostartLoginItems loginItems("/usr/bin/SweeporaHelper", dir.path().toStdString());
        StatusMenu menu;
        menu.setupMenu();
        QWidget window;
        int quits = 0;
        SettingsController::Hooks hooks;
        hooks.mainWindow = [&] { return &window; };
        hooks.quit = [&] { ++quits; };
        hooks.alert = [](const QString&, const QString&, const QStringList&) { return 0; };
        SettingsController controller(defaults, loginItems, menu, hooks);
        controller.applySettings();
        QTRY_VERIFY(window.isVisible());

        menu.realTimeItem()->trigger();
        QCOMPARE(menu.realTimeItem()->text(), QString("Real-time Scan Disabled"));
        QVERIFY(!menu.realTimeItem()->isChecked());
        QCOMPARE(defaults.boolForKey("RealTimeScanONOFF"), false);
        QVERIFY(!controller.realTimeScanningTimer());
        menu.realTimeItem()->trigger();
        QCOMPARE(menu.realTimeItem()->text(), QString("Real-time Scan Enabled"));
        QVERIFY(menu.realTimeItem()->isChecked());
        QVERIFY(controller.realTimeScanningTimer());

        window.hide();
        menu.openMainConsoleItem()->trigger();
        QVERIFY(window.isVisible());
        menu.quitItem()->trigger();
        QCOMPARE(quits, 1);
    }
};

QTEST_MAIN(StatusMenuTest)
#include "StatusMenuTest.moc"
