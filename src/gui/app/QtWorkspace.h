#pragma once
// The workspace of the desktop front end: running applications from /proc, addresses opened
// through the desktop, and the icons of application bundles (looked up in gui/ui/Images.h).

#include "core/browsers/BrowserRegistry.h"
#include "core/system/Workspace.h"

#include <QIcon>

#include <string>

namespace sweepora::gui {

class QtWorkspace final : public Workspace {
public:
    [[nodiscard]] std::vector<std::string> launchedApplicationNames() override;
    bool openURL(const std::string& address) override;

    // An application's icon, from its bundle path (gui::iconForFile).
    [[nodiscard]] static QIcon iconForFile(const std::string& bundlePath);

private:
    ProcWorkspace proc_{browserApplicationNames()};
};

} // namespace sweepora::gui
