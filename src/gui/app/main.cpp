// The desktop application's entry point: the application object, its delegate, the loop.

#include "core/platform/HomeFolder.h"
#include "core/platform/VolumeChoice.h"
#include "gui/app/AppDelegate.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace sweepora::gui {

int runDesktop(int argc, char** argv, const VolumeChoice& choice)
{
    const std::string& root = choice.root;
    const std::optional<std::string>& user = choice.user;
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
    std::vector<std::string> warnings;
    options.volume = chooseVolume(choice, warnings);
    for (const auto& warning : warnings)
        std::fprintf(stderr, "sweepora: %s\n", warning.c_str());
    AppDelegate delegate(std::move(options));
    delegate.installShell();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace sweepora::gui
