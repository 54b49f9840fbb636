// The desktop application's entry point: the application object, its delegate, the loop.

#include "gui/app/AppDelegate.h"

#include <QApplication>

#include <optional>
#include <string>

namespace sweepora::gui {

int runDesktop(int argc, char** argv, const std::string& root, const std::optional<std::string>& user)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("co.quillmere"));
    QCoreApplication::setApplicationName(QStringLiteral("Sweepora"));
    DesktopOptions options;
    options.root = root;
    options.user = user;
    AppDelegate delegate(std::move(options));
    delegate.installShell();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace sweepora::gui
