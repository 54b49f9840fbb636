#include "gui/app/SettingsController.h"

#include "core/system/NotificationCenter.h"
#include "gui/ui/TaskbarEntry.h"
#include "gui/ui/WindowFront.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

namespace sweepora::gui {

SettingsController::SettingsController(UserDefaults& defaults, LoginItems& loginItems, StatusMenu& statusMenu,
                                       Hooks hooks, QObject* parent)
    : QObject(parent), model_(defaults), loginItems_(loginItems), statusMenu_(statusMenu), hooks_(std::move(hooks))
{
    if (!hooks_.alert)
        hooks_.alert = runShellAlert;
    if (!hooks_.quit)
        hooks_.quit = [] { QCoreApplication::quit(); };
    if (!hooks_.trayAvailable)
        hooks_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    connect(&statusMenu_, &StatusMenu::realTimeScanChangeRequested, this,
            qOverload<>(&SettingsController::realTimeScanChange));
    connect(&statusMenu_, &StatusMenu::openMainConsoleRequested, this, &SettingsController::openMainConsole);
    connect(&statusMenu_, &StatusMenu::quitRequested, this, &SettingsController::quit);
}

SettingsController::~SettingsController() = default;

void SettingsController::makeAppChanges()
{
    // After the current event, so the main window exists and is shown by then.
    QTimer::singleShot(0, this, &SettingsController::applySettings);
}

void SettingsController::applySettings()
{
    model_.applyStoredSettings();
    setIconShown(model_.dockIcon());
    setStartAtLoginEnabled(model_.runOnStart());
    realTimeScanning(model_.isRealTimeProtectionON());
    makeStatusChanges();
}

void SettingsController::makeStatusChanges()
{
    statusMenu_.makeStatusChanges(model_.isRealTimeProtectionON());
    NotificationCenter::defaultCenter().post(MakeStatusChangesNoti);
    emit statusChanged();
}

void SettingsController::realTimeScanChange()
{
    model_.toggleRealTimeScan();
    realTimeScanning(model_.isRealTimeProtectionON());
    makeStatusChanges();
}

void SettingsController::realTimeScanChange(bool boxChecked)
{
    model_.setRealTimeScan(boxChecked);
    realTimeScanning(model_.isRealTimeProtectionON());
    makeStatusChanges();
}

void SettingsController::runAtStartupChange(bool boxChecked)
{
    model_.setRunOnStart(boxChecked);
    setStartAtLoginEnabled(model_.runOnStart());
}

void SettingsController::hideDockChange(bool hideBoxChecked)
{
    model_.setHideDockBox(hideBoxChecked);
    setIconShown(model_.dockIcon());
}

void SettingsController::realTimeScanning(bool start)
{
    switch (model_.realTimeScanning(start)) {
    case TimerAction::Keep:
        return;
    case TimerAction::Stop:
        timer_.reset();
        return;
    case TimerAction::Restart:
        // A fresh timer: the first tick comes one whole hour after every switch-on.
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(SettingsModel::realTimeInterval));
        timer_->setSingleShot(false);
        connect(timer_.get(), &QTimer::timeout, this, [this] {
            if (hooks_.addAdultContents)
                hooks_.addAdultContents();
        });
        timer_->start();
        return;
    }
}

void SettingsController::setStartAtLoginEnabled(bool enabled)
{
    if (loginItems_.setLoginItemEnabled(LoginHelperIdentifier, enabled))
        return;
    hooks_.alert("Error", QString::fromStdString(SettingsModel::loginItemErrorText(enabled)), {"ok"});
}

void SettingsController::setIconShown(bool show)
{
    // Regular: the window has a task-bar entry. Accessory: it skips the task bar and the
    // pager, but only where the tray item can bring it back; without a tray it stays listed.
    if (QWidget* window = hooks_.mainWindow ? hooks_.mainWindow() : nullptr)
        setSkipsTaskbar(window, !show && canHideTaskbarEntry());
    if (!show)
        QTimer::singleShot(200, this, &SettingsController::bringMainWindowFront);
}

void SettingsController::bringMainWindowFront()
{
    bringToFront(hooks_.mainWindow ? hooks_.mainWindow() : nullptr);
}

void SettingsController::openMainConsole()
{
    bringMainWindowFront();
}

void SettingsController::quit()
{
    hooks_.quit();
}

} // namespace sweepora::gui
