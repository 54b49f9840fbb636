#pragma once
// Which volume a front end works on: a macOS volume below a root, or the Linux home of this
// computer's user, from the options given and the environment.

#include "core/volume/Volume.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sweepora {

struct VolumeChoice {
    std::string root = "/";
    std::optional<std::string> user;    // default: the login name of the real user id
    std::optional<Layout> layout;       // default: chosen by chooseLayout()
    std::optional<std::string> home;    // the Linux home; default: $HOME, else the password entry's
};

// "mac" and "linux".
[[nodiscard]] std::optional<Layout> layoutNamed(const std::string& name);

// The choice that --root DIR, --user NAME, --layout mac|linux and --home DIR (or their
// --option=value forms) name, taken as written, from argv[1] on; nothing for any other
// argument or a missing value.
[[nodiscard]] std::optional<VolumeChoice> volumeChoiceFromArguments(int argc, char** argv);

// The Linux home when the root is "/" and it holds no "Users/<login>"; else the macOS volume.
[[nodiscard]] Layout chooseLayout(const std::string& root, const std::string& login);

// The XDG base folders of a home from the variables (`variable` returns a value or nothing):
// a variable is taken only when it names a folder strictly below the home, else the default is
// kept and a line for the user goes to `warnings`. The search path from $PATH, absolute
// folders only.
using Environment = std::function<std::optional<std::string>(const char* name)>;
[[nodiscard]] LinuxFolders linuxFoldersOf(const std::string& home, const Environment& variable,
                                          std::vector<std::string>& warnings);

// The volume the options name, with the process's environment.
[[nodiscard]] Volume chooseVolume(const VolumeChoice& choice, std::vector<std::string>& warnings);

// The options that name this volume again, for a later start (at login): "--root", "--user" and
// "--layout", and for a Linux home "--home".
[[nodiscard]] std::vector<std::string> volumeArguments(const Volume& volume);

} // namespace sweepora
