// The settings as the application applies them: first-start defaults stored through
// QSettings, each check box and its key, the hourly timer's schedule, the autostart entry,
// the login-item error alert and the task bar (Dock icon) switch.

#include "core/system/LoginItems.h"
#include "core/system/NotificationCenter.h"
#include "gui/app/QSettingsUserDefaults.h"
#include "gui/app/SettingsBox.h"
#include "gui/app/SettingsController.h"
#include "gui/app/StatusMenu.h"
#include "gui/ui/TaskbarEntry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

QTemporaryDir* configHome = nullptr;

QString autostartEntry()
{
    return configHome->path() + "/autostart/co.quillmere.SweeporaHelper.desktop";
}

struct Alert {
    QString message, informative;
    QStringList buttons;
};

// One application's settings side, on the real QSettings and autostart folder.
struct Shell {
    explicit Shell(std::string helper = "/opt/sweepora/SweeporaHelper")
        : loginItems(std::move(helper), XdgAutostartLoginItems::defaultAutostartDirectory())
    {
        SettingsController::Hooks hooks;
        hooks.addAdultContents = [this] { ++ticks; };
        hooks.mainWindow = [this] { return window.get(); };
        hooks.trayAvailable = [this] { return trayAvailable; };
        hooks.quit = [this] { ++quits; };
        hooks.alert = [this](const QString& m, const QString& i, const QStringList& b) {
            alerts.push_back({m, i, b});
            return 0;
        };
        menu.setupMenu();
        controller = std::make_unique<SettingsController>(defaults, loginItems, menu, hooks);
        box = std::make_unique<SettingsBox>(*controller);
    }
    QSettingsUserDefaults defaults;
    XdgAutostartLoginItems loginItems;
    StatusMenu menu;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<SettingsController> controller;
    std::unique_ptr<SettingsBox> box;
    bool trayAvailable = true;
    int ticks = 0;
    int quits = 0;
    std::vector<Alert> alerts;
};

void clearSettings()
{
    QSettings("co.quillmere", "Sweepora").clear();
    QSettings("co.quillmere", "Sweepora").sync();
    QFile::remove(autostartEntry());
}

} // namespace

class SettingsControllerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { clearSettings(); }

    void firstStartDefaultsAndWhatTheyStore()
    {
        Shell shell;
        shell.window->show();
        int notes = 0;
        const auto token = NotificationCenter::defaultCenter().addObserver(MakeStatusChangesNoti, [&] { ++notes; });
        shell.controller->makeAppChanges();
        QVERIFY2(!shell.controller->realTimeScanningTimer(), "the settings application is queued");
        QCOMPARE(shell.menu.statusItem(), nullptr);
        QTRY_VERIFY(shell.controller->realTimeScanningTimer());
        NotificationCenter::defaultCenter().removeObserver(token);
        QCOMPARE(notes, 1);

        const SettingsModel& model = shell.controller->model();
        QVERIFY(model.isRealTimeProtectionON());
        QVERIFY(model.runOnStart());
        QVERIFY(!model.dockIcon());

        QSettings stored("co.quillmere", "Sweepora");
        QCOMPARE(stored.fileName(), configHome->path() + "/co.quillmere/Sweepora.conf");
        QCOMPARE(stored.value("kIsRunOnStart").toBool(), true);
        QCOMPARE(stored.value("IsDockIcon").toBool(), false);
        QVERIFY(stored.contains("IsDockIcon"));
        QVERIFY(!stored.contains("RealTimeScanONOFF"));

        QVERIFY(QFile::exists(autostartEntry()));
        QVERIFY(shell.menu.statusItem());
        QCOMPARE(shell.menu.realTimeItem()->text(), QString("Real-time Scan Enabled"));
        QVERIFY(shell.menu.realTimeItem()->isChecked());
        QVERIFY(shell.box->checkRealTimeScan()->isChecked());
        QVERIFY(shell.box->checkRunOnStart()->isChecked());
        QVERIFY(shell.box->checkHideDock()->isChecked());
        QVERIFY(shell.alerts.empty());

        // No Dock icon: out of the task bar and the pager, brought back about 0.2 s later.
        QVERIFY(skipsTaskbar(shell.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(shell.window->isVisible(), 1000);
    }

    void storedDockIconGivesARegularWindow()
    {
        QSettings("co.quillmere", "Sweepora").setValue("IsDockIcon", true);
        QSettings("co.quillmere", "Sweepora").setValue("RealTimeScanONOFF", false);
        Shell shell;
        shell.controller->applySettings();
        QVERIFY(!skipsTaskbar(shell.window.get()));
        QVERIFY(!shell.box->checkHideDock()->isChecked());
        QVERIFY2(!shell.window->isVisible(), "no delayed re-show for a regular window");
        QTest::qWait(300);
        QVERIFY(!shell.window->isVisible());
        QVERIFY(!shell.controller->realTimeScanningTimer());
        QCOMPARE(shell.menu.realTimeItem()->text(), QString("Real-time Scan Disabled"));
        QVERIFY(!shell.menu.realTimeItem()->isChecked());
    }

    void timerSchedule()
    {
        Shell shell;
        shell.controller->realTimeScanning(true);
        QVERIFY2(!shell.controller->realTimeScanningTimer(), "switching on while the setting is off");
        shell.controller->applySettings();
        const QTimer* timer = shell.controller->realTimeScanningTimer();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 3600000);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());

        // Every switch-on drops the running timer and starts a fresh hour.
        QSignalSpy dropped(timer, &QObject::destroyed);
        shell.controller->realTimeScanning(true);
        QCOMPARE(dropped.count(), 1);
        const QTimer* fresh = shell.controller->realTimeScanningTimer();
        QVERIFY(fresh && fresh->isActive());
        QVERIFY(fresh->remainingTime() > 3600000 - 2000);

        // The tick runs the hourly sweep.
        QMetaObject::invokeMethod(const_cast<QTimer*>(fresh), "timeout", Qt::DirectConnection);
        QCOMPARE(shell.ticks, 1);

        shell.box->checkRealTimeScan()->click();
        QVERIFY(!shell.controller->realTimeScanningTimer());
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("RealTimeScanONOFF").toBool(), false);
        QCOMPARE(shell.menu.realTimeItem()->text(), QString("Real-time Scan Disabled"));
        shell.box->checkRealTimeScan()->click();
        QVERIFY(shell.controller->realTimeScanningTimer());
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("RealTimeScanONOFF").toBool(), true);
    }

    void eachBoxAndItsKey()
    {
        Shell shell;
        shell.window->show();
        shell.controller->applySettings();
        QVERIFY(QFile::exists(autostartEntry()));
        QTRY_VERIFY(shell.window->isVisible());

        shell.box->checkRunOnStart()->click();
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("kIsRunOnStart").toBool(), false);
        QVERIFY2(!QFile::exists(autostartEntry()), "the autostart entry is removed");
        shell.box->checkRunOnStart()->click();
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("kIsRunOnStart").toBool(), true);
        QFile entry(autostartEntry());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("\nExec=/opt/sweepora/SweeporaHelper\n"));

        shell.box->checkHideDock()->click();  // unticked: the Dock icon shows
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("IsDockIcon").toBool(), true);
        QVERIFY(!skipsTaskbar(shell.window.get()));
        QVERIFY(shell.window->isVisible());
        shell.box->checkHideDock()->click();
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("IsDockIcon").toBool(), false);
        QVERIFY(skipsTaskbar(shell.window.get()));

        // Toggling the sweep refreshes the boxes; the hide box keeps its tick.
        shell.menu.realTimeItem()->trigger();
        QVERIFY(shell.box->checkHideDock()->isChecked());
        QVERIFY(!shell.box->checkRealTimeScan()->isChecked());
        QVERIFY(!shell.controller->model().dockIcon());
        QTRY_VERIFY(shell.window->isVisible());
    }

    void openMainConsoleAndATrayClickBringAMinimisedWindowBack()
    {
        Shell shell;
        shell.window->show();
        shell.controller->applySettings();
        QVERIFY(shell.menu.statusItem());
        const std::vector<std::function<void()>> ways = {
            [&] { shell.menu.openMainConsoleItem()->trigger(); },
            [&] { emit shell.menu.statusItem()->activated(QSystemTrayIcon::Trigger); },
        };
        for (const auto& bringBack : ways) {
            shell.window->showMinimized();
            QTRY_VERIFY(shell.window->isMinimized());
            bringBack();
            QTRY_VERIFY(!shell.window->isMinimized());
            QVERIFY(shell.window->isVisible());
            QTRY_VERIFY(shell.window->isActiveWindow());
        }
    }

    void withoutATrayTheTaskBarEntryStays()
    {
        Shell shell;
        shell.trayAvailable = false;
        shell.window->show();
        shell.controller->applySettings();
        QVERIFY2(shell.box->checkHideDock()->isChecked(), "the stored choice is kept");
        QVERIFY2(!skipsTaskbar(shell.window.get()), "no tray: the task bar is the only way back");
        QVERIFY(shell.box->checkHideDock()->toolTip().contains("no system tray"));
        shell.box->checkHideDock()->click();
        shell.box->checkHideDock()->click();
        QVERIFY(!skipsTaskbar(shell.window.get()));

        shell.trayAvailable = true;
        shell.controller->applySettings();
        QVERIFY(skipsTaskbar(shell.window.get()));
        QVERIFY(shell.box->checkHideDock()->toolTip().contains("tray icon brings the window back"));
    }

    void loginItemErrors()
    {
        // A file where the autostart folder should be: the entry cannot be written.
        QDir(configHome->path()).rmdir("autostart");
        QFile blocker(configHome->path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Shell shell;
        shell.controller->applySettings();
        QCOMPARE(shell.alerts.size(), std::size_t(1));
        QCOMPARE(shell.alerts[0].message, QString("Error"));
        QCOMPARE(shell.alerts[0].informative, QString("Error in setting at start at login"));
        QCOMPARE(shell.alerts[0].buttons, QStringList{"ok"});
        QVERIFY2(shell.box->checkRunOnStart()->isChecked(), "the user's choice stays");
        QCOMPARE(QSettings("co.quillmere", "Sweepora").value("kIsRunOnStart").toBool(), true);
        QFile::remove(configHome->path() + "/autostart");

        Shell clean;
        clean.controller->setStartAtLoginEnabled(false);
        QVERIFY(clean.alerts.empty());
    }

    void removalErrorText()
    {
        QDir().mkpath(configHome->path() + "/autostart/co.quillmere.SweeporaHelper.desktop/x");
        Shell shell;
        shell.controller->setStartAtLoginEnabled(false);
        QCOMPARE(shell.alerts.size(), std::size_t(1));
        QCOMPARE(shell.alerts[0].informative, QString("Error in removing from start at login"));
        QDir(configHome->path() + "/autostart/co.quillmere.SweeporaHelper.desktop").removeRecursively();
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    configHome = &dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", (dir.path() + "/state").toLocal8Bit());
    QApplication app(argc, argv);
    SettingsControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsControllerTest.moc"
