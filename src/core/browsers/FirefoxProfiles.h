#pragma once
// Every profile of a Firefox-made browser's data folder (Firefox, LibreWolf, Thunderbird): the
// one in use first, then the others "profiles.ini" names, each a real folder below the folder
// the ini files lie in. What is refused is said in the log with its reason.

#include "core/browsers/Presence.h"
#include "core/browsers/ProfilesIni.h"

#include <optional>
#include <string>
#include <vector>

namespace sweepora {

// One profile: its folder (a full path) and the name the profile manager shows for it (its
// folder's name when "profiles.ini" gives none).
struct FirefoxProfile {
    std::string folder;
    std::string name;
};

// The sections of an ini file beside the profiles; nothing when it is not there, or when it is
// passed over (larger than 1 MiB, or not text), which the log says.
[[nodiscard]] std::optional<std::vector<IniSection>> readProfilesIni(const ScanEnv& env, const std::string& path);

// A folder an ini file names, as a full path, or why it cannot be a profile: outside the ini
// files' folder (an absolute path is one of the scanned volume), with "..", not there, or
// reached through a link or anything else that is not a real folder.
struct ProfileCheck {
    std::optional<std::string> folder;
    std::string problem;  // "" when `folder` is set
};
[[nodiscard]] ProfileCheck checkNamedProfile(const ScanEnv& env, const std::string& iniFolder,
                                             const NamedProfile& named);

// The profiles of one data folder: the profile in use (profileInUseIn), then every other
// profile "profiles.ini" lists, in its order. A listed folder that cannot be a profile, or that
// an earlier section already named, is left out with a line to the log. Without a readable
// "profiles.ini", the profile in use alone.
[[nodiscard]] std::vector<FirefoxProfile> firefoxProfilesIn(const ScanEnv& env, const DataFolderPaths& data);

} // namespace sweepora
