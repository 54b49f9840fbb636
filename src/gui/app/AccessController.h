#pragma once
// The application's whole-disk grant: checkForHDAccess asks, with the "Access Alert",
// whether to grant the volume's "/", and the picker stores it as both grants.

#include "core/system/SystemLog.h"
#include "core/settings/AccessGrant.h"
#include "gui/app/ShellAlert.h"

#include <QObject>

#include <optional>

namespace sweepora::gui {

class AccessController : public QObject {
    Q_OBJECT
public:
    AccessController(AccessGrant& grant, SystemLog& log, QObject* parent = nullptr);

    void setAlertRunner(AlertRunner alert) { alert_ = std::move(alert); }

    // Nothing when the whole-disk grant is active; else the "Access Alert", and its second
    // button ("Confirm Access") opens the picker.
    void checkForHDAccess();
    void confirmAccessAction();
    void confirmAccessPicked(const std::optional<QString>& folder);

    [[nodiscard]] bool shouldEnableURL(const QString& path) const;

private:
    AccessGrant& grant_;
    SystemLog& log_;
    AlertRunner alert_ = runShellAlert;
};

} // namespace sweepora::gui
