#include "gui/app/AccessController.h"

#include "gui/app/AccessPanel.h"
#include "gui/ui/DialogWindow.h"

namespace sweepora::gui {

AccessController::AccessController(AccessGrant& grant, SystemLog& log, QObject* parent)
    : QObject(parent), grant_(grant), log_(log)
{
}

bool AccessController::shouldEnableURL(const QString& path) const
{
    return grant_.isAllowedDiskGrantFolder(path.toStdString());
}

void AccessController::checkForHDAccess()
{
    if (grant_.isHDAccessible())
        return;
    const int answer = alert_("Access Alert",
                              "Grimeguard does not have permission to scan your entire mac. Please grant root "
                              "access or continue to only scan your user directory.",
                              {"Continue", "Confirm Access"});
    // The second button; an alert closed without a button asks for nothing.
    if (answer == 1)
        confirmAccessAction();
}

void AccessController::confirmAccessAction()
{
    AccessPanel panel([this](const QString& path) { return shouldEnableURL(path); }, "Confirm Access",
                      "Give access for scanning in your HardDisk", QString::fromStdString(grant_.diskPath()),
                      dialogParent());
    confirmAccessPicked(panel.runModal());
}

void AccessController::confirmAccessPicked(const std::optional<QString>& folder)
{
    if (!folder)
        return;
    if (const auto error = grant_.grantWholeDisk(folder->toStdString())) {
        log_.log("Error bookmarking selected URL: " + *error);
        alert_("Access Denied", "Access Denied", {"OK"});
    }
}

} // namespace sweepora::gui
