#pragma once
// The access window's content: it asks for the home folder, runs the folder picker, stores
// the grant and, 0.3 s after a good pick, tells its delegate to open the main window.

#include "core/system/SystemLog.h"
#include "core/settings/AccessGrant.h"
#include "gui/app/ShellAlert.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace sweepora::gui {

class AccessWindow : public QWidget {
    Q_OBJECT
public:
    AccessWindow(AccessGrant& grant, SystemLog& log, QWidget* parent = nullptr);

    // The delegate's openMainWindow, called after a good pick.
    void setDelegate(std::function<void()> openMainWindow) { openMainWindow_ = std::move(openMainWindow); }
    // Ends the program (default: quit the application).
    void setCloseApp(std::function<void()> close) { close_ = std::move(close); }
    void setAlertRunner(AlertRunner alert) { alert_ = std::move(alert); }

    void closeAppAction();
    void confirmAccessAction();
    // What follows the picker: a folder confirmed, or nullopt when it was cancelled.
    void confirmAccessPicked(const std::optional<QString>& folder);

    // panel:shouldEnableURL / panel:validateURL.
    [[nodiscard]] bool shouldEnableURL(const QString& path) const;

    [[nodiscard]] QPushButton* closeApp() const { return closeApp_; }
    [[nodiscard]] QPushButton* confirmAccess() const { return confirmAccess_; }

    static constexpr int openMainWindowDelayMs = 300;

protected:
    // The window manager's close button ends the program, as the Quit button does: without
    // the grant there is no main window and no tray item to come back through.
    void closeEvent(QCloseEvent* event) override;

private:
    AccessGrant& grant_;
    SystemLog& log_;
    std::function<void()> openMainWindow_;
    std::function<void()> close_;
    AlertRunner alert_ = runShellAlert;
    QPushButton* closeApp_ = nullptr;
    QPushButton* confirmAccess_ = nullptr;
};

} // namespace sweepora::gui
