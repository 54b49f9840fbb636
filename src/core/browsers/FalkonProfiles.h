#pragma once
// Falkon's profiles: every folder of its profiles folder is one, and "profiles.ini" beside them
// names the one it starts with ([Profiles] startProfile), which comes first. A name from the
// file is taken only as a plain folder name of a real folder there, never through a link.

#include "core/model/ScanEnv.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

// The folder Falkon starts with when "profiles.ini" names none it can use.
inline constexpr const char* kFalkonDefaultProfile = "default";

// The start profile's name in the text of "profiles.ini" (its quotes taken off); nothing when
// the text names none.
[[nodiscard]] std::optional<std::string> startProfileNamed(std::string_view iniText);

// The profile folders (full paths) below `profilesFolder`: the start profile first, then every
// other real folder in name order (hidden ones and links left out). A start profile that cannot
// be used ("..", a path, a link, a missing folder) is passed over with a line to the log, and
// "default" starts instead; an unreadable, huge or binary "profiles.ini" is passed over the same
// way.
[[nodiscard]] std::vector<std::string> falkonProfilesIn(const ScanEnv& env, const std::string& profilesFolder);

} // namespace sweepora
