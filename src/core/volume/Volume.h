#pragma once
// What is scanned: a macOS volume (a root folder, "/" for the running system, and the login
// name: every fixed macOS location is read below the root, the home is "Users/<login>"), or the
// home folder of a Linux user (any folder, with its XDG base folders and the command search
// path the browsers are looked for on).

#include "core/volume/HomeFolder.h"
#include "core/volume/Paths.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// Which of the browser entries' layouts the data is read from.
enum class Layout {
    MacVolume,  // Library/... below Users/<login> of a macOS volume
    LinuxHome,  // ~/.config, ~/.cache, ~/.mozilla... of a Linux home folder
};

// The XDG base folders of a Linux home, relative to it, and the folders searched for commands.
struct LinuxFolders {
    std::string config = ".config";     // $XDG_CONFIG_HOME
    std::string cache = ".cache";       // $XDG_CACHE_HOME
    std::string data = ".local/share";  // $XDG_DATA_HOME
    std::string state = ".local/state";  // $XDG_STATE_HOME
    std::vector<std::string> searchPath;  // $PATH: absolute folders
};

class Volume {
public:
    Volume(std::string root, std::string user);
    // A Linux home folder (absolute). System paths ("/snap/...", "/var/lib/flatpak/...") are
    // read below `root` ("/" for this computer).
    static Volume linuxHome(std::string root, std::string home, std::string user, LinuxFolders folders = {});

    // The volume for this process: root "/" and the login name of the real user id.
    static std::string currentLoginName();

    [[nodiscard]] const std::string& root() const { return root_; }
    // The root as a folder to name to the user or on a command line: "/" for the running system.
    [[nodiscard]] std::string rootFolder() const { return root_.empty() ? std::string("/") : root_; }
    [[nodiscard]] const std::string& user() const { return user_; }
    [[nodiscard]] Layout layout() const { return layout_; }
    [[nodiscard]] const LinuxFolders& linuxFolders() const { return linux_; }
    // For the user: "This computer (<home>)" or "macOS volume at <root>".
    [[nodiscard]] std::string description() const;

    // A macOS absolute path ("/Applications/Safari.app") as a real path below the root.
    [[nodiscard]] std::string systemPath(std::string_view macPath) const;
    // Resolves and opens the home folder inside the volume, once for this volume and every copy
    // of it; later calls return the same folder. Called by a front end before its first scan.
    std::shared_ptr<const HomeFolder> openHome() const;
    // The opened home folder, or null before openHome().
    [[nodiscard]] std::shared_ptr<const HomeFolder> homeFolder() const { return state_->home; }

    // The home-folder root "/Users/<login>", root-prefixed, never from a home-directory lookup
    // (a Linux home: the folder named). Once the home is open, the folder it resolved to (which
    // differs when "Users" or the home is a link inside the volume).
    [[nodiscard]] std::string homeUrl() const;
    // homeUrl() joined with a relative path. A path that starts with "$XDG_CONFIG_HOME",
    // "$XDG_CACHE_HOME", "$XDG_DATA_HOME" or "$XDG_STATE_HOME" starts in that base folder instead.
    [[nodiscard]] std::string home(std::string_view relative) const;

private:
    std::string root_;   // without a trailing slash; "" for "/"
    std::string user_;
    Layout layout_ = Layout::MacVolume;
    std::string linuxHome_;  // LinuxHome: the folder named, lexically normal
    LinuxFolders linux_;
    // Shared by every copy, so that a volume copied before openHome() sees the same home.
    struct State {
        std::shared_ptr<const HomeFolder> home;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace sweepora
