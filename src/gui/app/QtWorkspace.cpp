#include "gui/app/QtWorkspace.h"

#include "gui/ui/Images.h"

#include <QDesktopServices>
#include <QUrl>

namespace sweepora::gui {

std::vector<std::string> QtWorkspace::launchedApplicationNames()
{
    return proc_.launchedApplicationNames();
}

bool QtWorkspace::openURL(const std::string& address)
{
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

QIcon QtWorkspace::iconForFile(const std::string& bundlePath)
{
    return gui::iconForFile(bundlePath);
}

} // namespace sweepora::gui
