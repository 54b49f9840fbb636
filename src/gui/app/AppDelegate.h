#pragma once
// The application delegate: the launch sequence, the main window, the running-browsers panel
// and the confirmation alert, and help. It is the guard's front end for the window.

#include "core/clean/BrowserGuard.h"
#include "core/system/NotificationCenter.h"
#include "core/files/PosixFileManager.h"
#include "core/system/SystemLog.h"
#include "core/volume/Volume.h"
#include "core/clean/DesktopCleanSink.h"
#include "gui/app/QtDispatch.h"
#include "gui/app/QtWorkspace.h"
#include "gui/ui/BrowserWindow.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sweepora::gui {

class BrowserView;
class BrowserWindow;
class ToolsViewController;

// How the desktop application is started; tests replace the machine-dependent parts.
struct DesktopOptions {
    std::string root = "/";
    std::optional<std::string> user;
    // The volume chosen by the command line's options; default: the macOS volume of root and user.
    std::optional<Volume> volume;
    Workspace* workspace = nullptr;  // default: the running system's
    SystemLog* log = nullptr;        // default: the system log
    // The answer to the Yes/No confirmation; default: the alert.
    std::function<bool(const std::string& informative, const std::string& message)> confirm;
    std::chrono::milliseconds cleanDelay{1000};
    bool cleanOnWorker = true;
    // Whether the desktop has a system tray; default: asked of Qt.
    std::function<bool()> trayAvailable;
};

class AppDelegate final : public QObject, public GuardFrontEnd {
    Q_OBJECT
public:
    static constexpr int kAlertFirstButtonReturn = 1000;
    static constexpr int kAlertSecondButtonReturn = 1001;

    explicit AppDelegate(DesktopOptions options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Plugs in the shell: crash reporting, the access grant and its window, the status menu,
    // the settings with the hourly sweep, the borderless window. The desktop application calls
    // it before launching; the main window's own tests run without it.
    void installShell();

    void applicationDidFinishLaunching();
    // Closes the access window if open and shows a fresh main window.
    void makeUIForApp();
    void openMainWindow() { makeUIForApp(); }
    void getHelp();
    void minimizeTo();
    // A later launch, or a click on the application's launcher: the main window (the access
    // window while there is none) comes back out of the minimised state, to the front.
    void applicationShouldHandleReopen();

    // The Yes/No alert: "Yes" (Return) gives the first-button value, "No" (Escape) the second.
    // Application-modal; the window plays no part.
    static int createAlertForInformativeText(const std::string& informative, const std::string& message,
                                             QWidget* window = nullptr);
    // With a summary, the alert also says what will go (below its question, which stays as
    // it is).
    static int createAlertForInformativeText(const std::string& informative, const std::string& message,
                                             QWidget* window, const std::string& summary);
    // The alert createAlertForInformativeText runs, ready to be shown: a dialog of parent
    // (which must outlive it) when one is given.
    [[nodiscard]] static std::unique_ptr<QMessageBox> makeAlert(const std::string& informative,
                                                                const std::string& message,
                                                                QWidget* parent = nullptr,
                                                                const std::string& summary = {});
    // What the confirmation of a clean says will go, for the selection as it stands.
    [[nodiscard]] std::string confirmationSummary() const;

    // GuardFrontEnd.
    bool confirm(const std::string& informativeText, const std::string& messageText) override;
    void displayPanel(const std::vector<RunningBrowserEntry>& entries) override;
    void reloadPanel(const std::vector<RunningBrowserEntry>& entries) override;
    void dismissPanel() override;

    // Places the shell's own parts plug into; each runs at its step of the launch.
    std::function<void()> startCrashReporting;  // crash handler, started before anything else
    std::function<void()> setupMenu;            // the status menu
    std::function<bool()> isUserDirAccessible;  // the access check; default: grant the home folder
    std::function<void()> makeUIForSelection;   // the access window, when there is no access
    std::function<void()> closeAccessWindow;    // closes it once the main window is shown

    [[nodiscard]] QWidget* window() const { return window_; }
    [[nodiscard]] ToolsViewController* toolsViewController() const { return tools_; }
    [[nodiscard]] BrowserWindow* browserWindow() const { return browserWindow_; }
    [[nodiscard]] BrowserView* browserView() const { return browserView_; }
    [[nodiscard]] PosixFileManager& fileManager() { return fileManager_; }
    [[nodiscard]] const Volume& volume() const { return volume_; }
    // Where the settings are kept: the desktop's settings file with the shell, else in memory.
    [[nodiscard]] UserDefaults& defaults();

    // The main window's close button (and the window manager's close): hidden where the tray
    // brings it back; without a tray minimised to the task bar instead, which is said once.
    // True when the window stays (minimised).
    bool closeMainWindow();
    static constexpr const char* kToldCloseMinimisesKey = "ToldCloseMinimises";

protected:
    // The main window's moves and resizes, to keep its placement.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shell;
    void loadAdultWords();
    [[nodiscard]] bool trayAvailable() const;
    // Opens the window where it was last time, inside the screen, at least as large as its
    // content needs; and keeps its size and place when they change.
    void placeMainWindow(QWidget* window);
    void rememberPlacement();

    DesktopOptions options_;
    Volume volume_;
    PosixFileManager fileManager_;
    QtDispatch dispatch_;
    std::unique_ptr<SyslogLog> syslog_;
    SystemLog* log_;
    QtWorkspace qtWorkspace_;
    Workspace* workspace_;
    // The keep list in use, and where it is kept without the shell (in tests).
    SharedKeepList keepList_;
    InMemoryUserDefaults unsharedDefaults_;
    DesktopCleanSink cleanSink_;
    QPointer<QWidget> window_;
    QTimer placementTimer_;
    ToolsViewController* tools_ = nullptr;
    QPointer<BrowserWindow> browserWindow_;
    BrowserView* browserView_ = nullptr;
    NotificationCenter::Token dismissObserver_ = 0;
    std::unique_ptr<Shell> shell_;
};

} // namespace sweepora::gui
