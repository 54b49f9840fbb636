// The desktop application's entry point: the application object, its delegate, the loop.

#include "core/platform/HomeFolder.h"
#include "gui/app/AppDelegate.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace sweepora::gui {

int runDesktop(int argc, char** argv, const std::string& root, const std::optional<std::string>& user)
{
    // Without a display Qt would abort the process; say what to do instead.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "sweepora: no display to open the window on; 'sweepora scan' prints the scan instead\n");
        return 1;
    }
    if (user && !HomeFolder::isPlainLogin(*user)) {
        std::fprintf(stderr, "sweepora: the login name \"%s\" is not a plain name (no \"/\", not \".\" or \"..\")\n",
                     user->c_str());
        return 1;
    }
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
