#pragma once
// The workspace of the desktop front end: running applications from /proc, addresses opened
// through the desktop, and the icons of application bundles and named images.

#include "core/platform/Workspace.h"
#include "core/scan/ScanRecords.h"

#include <QIcon>

#include <string>

namespace sweepora::gui {

class QtWorkspace final : public Workspace {
public:
    [[nodiscard]] std::vector<std::string> launchedApplicationNames() override;
    bool openURL(const std::string& address) override;

    // An application's icon, from its bundle path: an image the bundle carries that Qt can
    // read, else the drawn icon for a known application, else a generic application icon.
    [[nodiscard]] static QIcon iconForFile(const std::string& bundlePath);
    // An image resource compiled into the program ("Browser_ext", "DetatilsButton"...); a
    // null icon when there is none.
    [[nodiscard]] static QIcon imageNamed(const std::string& name);
    // A category icon of either kind.
    [[nodiscard]] static QIcon iconFor(const ImageRef& image);

private:
    [[nodiscard]] static QIcon lookUpIconForFile(const std::string& bundlePath);
    ProcWorkspace proc_;
};

} // namespace sweepora::gui
