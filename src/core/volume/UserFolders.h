#pragma once
// The folders of the user running the program (not of the scanned volume): the XDG base
// folders for settings, autostart entries and crash reports.

#include <string>

namespace sweepora {

// $variable when it holds an absolute path, else the user's home folder + "/" + belowHome
// ("XDG_CONFIG_HOME", ".config"). The home folder is $HOME, else the password database's.
[[nodiscard]] std::string xdgBaseFolder(const char* variable, const char* belowHome);
// The running user's home folder: $HOME when it is absolute, else the password database's.
[[nodiscard]] std::string userHomeFolder();
// Creates a folder and its parents (mode 0700); true when the path is a folder afterwards.
[[nodiscard]] bool makeFolders(const std::string& path);

} // namespace sweepora
