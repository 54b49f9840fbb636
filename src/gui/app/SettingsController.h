#pragma once
// The application's side of the three settings: applies the stored settings when the main
// view loads, runs the hourly real-time timer, registers the login item, switches the task
// bar entry (the Dock icon) and keeps the status menu in step.

#include "core/system/LoginItems.h"
#include "core/settings/SettingsModel.h"
#include "gui/app/ShellAlert.h"
#include "gui/app/StatusMenu.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace sweepora::gui {

class SettingsController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> addAdultContents;  // one tick of the hourly sweep
        std::function<QWidget*()> mainWindow;    // the main window, when there is one
        std::function<void()> quit;              // ends the program (default: quit the application)
        AlertRunner alert;                       // default: runShellAlert
        std::function<bool()> trayAvailable;     // default: whether the desktop has a system tray
    };

    SettingsController(UserDefaults& defaults, LoginItems& loginItems, StatusMenu& statusMenu, Hooks hooks,
                       QObject* parent = nullptr);
    ~SettingsController() override;

    // The main view's loading: the settings application, queued on the event loop.
    void makeAppChanges();
    // The settings application itself, now.
    void applySettings();
    // Creates the tray item once, retitles its first item, tells the settings box.
    void makeStatusChanges();

    // Status menu.
    void realTimeScanChange();
    void openMainConsole();
    void quit();
    // Check boxes.
    void realTimeScanChange(bool boxChecked);
    void runAtStartupChange(bool boxChecked);
    void hideDockChange(bool hideBoxChecked);

    void realTimeScanning(bool start);
    void setStartAtLoginEnabled(bool enabled);
    void setIconShown(bool show);
    // The task-bar entry may only go where the tray item is a way back to the window.
    [[nodiscard]] bool canHideTaskbarEntry() const { return hooks_.trayAvailable(); }

    [[nodiscard]] const SettingsModel& model() const { return model_; }
    // The running hourly timer; null while the sweep is off.
    [[nodiscard]] const QTimer* realTimeScanningTimer() const { return timer_.get(); }
    [[nodiscard]] StatusMenu& statusMenu() const { return statusMenu_; }

signals:
    // After every makeStatusChanges (MakeStatusChangesNoti is posted as well).
    void statusChanged();

private:
    void bringMainWindowFront();

    SettingsModel model_;
    LoginItems& loginItems_;
    StatusMenu& statusMenu_;
    Hooks hooks_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace sweepora::gui
