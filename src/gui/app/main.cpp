// sweepora-window, the desktop application: the application object, its delegate, the loop.
// `sweepora` with no subcommand starts it in its own place with the same arguments, which it
// has checked already; they are read here again.

#include "core/volume/HomeFolder.h"
#include "core/system/InstanceChannel.h"
#include "core/volume/Volume.h"
#include "core/volume/VolumeChoice.h"
#include "gui/app/AppDelegate.h"
#include "gui/app/InstanceServer.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora::gui {

namespace {

// --root DIR, --user NAME, --layout mac|linux, --home DIR, or their --option=value forms, as
// `sweepora` takes them; anything else is refused. A relative root or home is taken from the
// working folder, and an empty login name is none.
std::optional<VolumeChoice> parseVolumeOptions(int argc, char** argv)
{
    std::optional<VolumeChoice> parsed = volumeChoiceFromArguments(argc, argv);
    if (!parsed)
        return std::nullopt;
    VolumeChoice& choice = *parsed;
    if (choice.user && choice.user->empty())
        choice.user.reset();
    std::error_code ec;
    if (auto absolute = std::filesystem::absolute(choice.root, ec); !ec)
        choice.root = absolute.lexically_normal().string();
    if (choice.home && !choice.home->empty())
        if (auto absolute = std::filesystem::absolute(*choice.home, ec); !ec)
            choice.home = absolute.string();
    return choice;
}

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

} // namespace

} // namespace sweepora::gui

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("sweepora-window %s\n", SWEEPORA_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    const auto choice = sweepora::gui::parseVolumeOptions(argc, argv);
    if (!choice) {
        std::fprintf(stderr, "usage: sweepora [--root DIR] [--user NAME] [--layout mac|linux] [--home DIR]\n");
        return 1;
    }
    return sweepora::gui::runDesktop(argc, argv, *choice);
}
