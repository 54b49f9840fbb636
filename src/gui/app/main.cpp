// The desktop application's entry point: the application object, its delegate, the loop.

#include "core/volume/HomeFolder.h"
#include "core/system/InstanceChannel.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeChoice.h"
#include "gui/app/AppDelegate.h"
#include "gui/app/InstanceServer.h"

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
    // One application per user and volume: a later launch hands its arguments to the running
    // one, which brings its window back, and ends here without opening the display.
    std::vector<std::string> warnings;
    Volume volume = chooseVolume(choice, warnings);
    const std::string socketPath = instanceSocketPath(volume);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (sendInstanceRequest(socketPath, {kInstanceShow, arguments}) == HandOff::Answered)
        return 0;

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("co.quillmere"));
    QCoreApplication::setApplicationName(QStringLiteral("Sweepora"));
    InstanceServer instance;
    switch (instance.claim(socketPath, arguments)) {
    case InstanceServer::Claim::HandedOff:
        return 0;
    case InstanceServer::Claim::Unreachable:
        std::fprintf(stderr, "sweepora: another Sweepora for this volume runs (it holds %s.lock) but does not answer; "
                     "not opening a second window\n", socketPath.c_str());
        return 1;
    case InstanceServer::Claim::FirstWithoutSocket:
        std::fprintf(stderr, "sweepora: cannot listen on %s; a second launch for this volume will not reach this one\n",
                     socketPath.c_str());
        break;
    case InstanceServer::Claim::NoChannel:
        std::fprintf(stderr, "sweepora: no private folder for the single-instance channel ($XDG_RUNTIME_DIR or "
                     "$XDG_STATE_HOME/sweepora, this user's own with mode 0700); a second launch opens a second window\n");
        break;
    case InstanceServer::Claim::First:
        break;
    }

    DesktopOptions options;
    options.root = root;
    options.user = user;
    options.volume = std::move(volume);
    for (const auto& warning : warnings)
        std::fprintf(stderr, "sweepora: %s\n", warning.c_str());
    AppDelegate delegate(std::move(options));
    delegate.installShell();
    QObject::connect(&instance, &InstanceServer::showRequested, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(); });
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace sweepora::gui
