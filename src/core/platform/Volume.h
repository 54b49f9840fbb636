#pragma once
// The scanned macOS volume: a root folder ("/" for the running system) and the login name.
// Every fixed macOS location of the system is read below the root.

#include "core/platform/HomeFolder.h"

#include <memory>
#include <string>
#include <string_view>

namespace sweepora {

class Volume {
public:
    Volume(std::string root, std::string user);

    // The volume for this process: root "/" and the login name of the real user id.
    static std::string currentLoginName();

    [[nodiscard]] const std::string& root() const { return root_; }
    [[nodiscard]] const std::string& user() const { return user_; }

    // A macOS absolute path ("/Applications/Safari.app") as a real path below the root.
    [[nodiscard]] std::string systemPath(std::string_view macPath) const;
    // Resolves and opens the home folder inside the volume, once for this volume and every copy
    // of it; later calls return the same folder. Called by a front end before its first scan.
    std::shared_ptr<const HomeFolder> openHome() const;
    // The opened home folder, or null before openHome().
    [[nodiscard]] std::shared_ptr<const HomeFolder> homeFolder() const { return state_->home; }

    // The home-folder root "/Users/<login>", root-prefixed, never from a home-directory lookup.
    // Once the home is open, the folder it resolved to (which differs when "Users" or the home
    // is a link inside the volume).
    [[nodiscard]] std::string homeUrl() const;
    // homeUrl() joined with a relative path.
    [[nodiscard]] std::string home(std::string_view relative) const;

private:
    std::string root_;   // without a trailing slash; "" for "/"
    std::string user_;
    // Shared by every copy, so that a volume copied before openHome() sees the same home.
    struct State {
        std::shared_ptr<const HomeFolder> home;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// "a" + "/" + "b", without doubling slashes; an empty part is left out.
[[nodiscard]] std::string joinPath(std::string_view a, std::string_view b);
// The last path component.
[[nodiscard]] std::string lastPathComponent(std::string_view path);
// The last path component without its extension (".safariextz" and the like).
[[nodiscard]] std::string fileNameWithoutExtension(std::string_view path);
// The path with its last component removed.
[[nodiscard]] std::string parentPath(std::string_view path);

} // namespace sweepora
