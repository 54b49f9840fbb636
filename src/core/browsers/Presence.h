#pragma once
// Which applications are installed, and where a browser's profiles and history database are:
// the rules shared by the scanners, the extension readers and the adult-history category,
// read from the browser entries. All are evaluated afresh at every call.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"

#include <optional>
#include <string>
#include <vector>

namespace sweepora {

// The fixed bundle paths of the applications that are not browsers (macOS paths, below the
// volume root).
namespace bundle {
inline constexpr const char* kMail = "/Applications/Mail.app";
inline constexpr const char* kFlash = "/Applications/Utilities/Adobe Flash Player Install Manager.app";
inline constexpr const char* kFinder = "/System/Library/CoreServices/Finder.app";
} // namespace bundle

struct ChromeProfile {
    std::string directoryName;  // the folder below the Chrome data folder ("Default")
    std::string displayName;    // the name the user sees
};

// One profile of a browser: its folder (a full path) and the name its items show, the data
// folder it lies in and its own cache folder ("" when the layout has none).
struct ProfileFolder {
    std::string folder;
    std::string displayName;
    std::string dataFolder = {};
    std::string cacheFolder = {};
};

// A data folder of a browser, as full paths.
struct DataFolderPaths {
    std::string folder;
    std::string cacheFolder;  // "" when the layout has none
    std::string profilesIniFolder = {};  // where Firefox's ini files lie; "": in `folder`
};

// An application is present when anything exists at its bundle path.
[[nodiscard]] bool isApplicationPresent(const ScanEnv& env, const char* bundlePath);
[[nodiscard]] bool isInstalled(const ScanEnv& env, const Browser& browser);
// The bundle path below the volume root, as the category's image names it.
[[nodiscard]] std::string bundlePathOf(const ScanEnv& env, const char* bundlePath);
// A browser's first data folder below the home folder.
[[nodiscard]] std::string dataFolderOf(const ScanEnv& env, const Browser& browser);
// The data folders read: the first one; or, where the layout reads only those that are there,
// each one that is a folder owned by the home's owner, with every folder between it and the
// home (a folder another user made in the home is not read).
[[nodiscard]] std::vector<DataFolderPaths> dataFoldersOf(const ScanEnv& env, const Browser& browser);
// A path of an item or cache table: "~/" and "$XDG_..." paths below the home, "%data/" below
// the profile's data folder, "%cache" the profile's cache folder (nothing without one), any
// other below `base`.
[[nodiscard]] std::optional<std::string> tablePath(const ScanEnv& env, std::string_view path, const std::string& base,
                                                   const ProfileFolder& profile);

// The profiles named in the "Local State" of a Chromium-family browser's first data folder:
// nothing when the file cannot be read, an empty list when it is not JSON or has no object at
// "profile.info_cache", else the profiles in the file's order. A profile without a "name" text
// shows its folder name.
[[nodiscard]] std::optional<std::vector<ChromeProfile>> localStateProfiles(const ScanEnv& env, const Browser& browser);
// The same rule over text already read.
[[nodiscard]] std::vector<ChromeProfile> chromeProfilesFromLocalState(std::string_view text);

// The profile a Firefox-made browser uses, in its first data folder (profileInUseIn), as a full
// path.
[[nodiscard]] std::optional<std::string> profileInUse(const ScanEnv& env, const Browser& browser);

// The profiles named in "Local State" of one Chrome data folder.
[[nodiscard]] std::optional<std::vector<ChromeProfile>> chromeProfilesIn(const ScanEnv& env, const std::string& dataFolder);
// The first entry of one folder whose name contains "default" (case-sensitive), in listing
// order, as a full path; nothing when there is none.
[[nodiscard]] std::optional<std::string> defaultProfileIn(const ScanEnv& env, const std::string& folder);
// The profile a Firefox data folder's browser starts, as a full path. Since Firefox 67 a first
// start makes two profiles, an empty legacy one (still marked Default=1) and the one it uses,
// which "installs.ini" names; so the profile is the first of: what "installs.ini" names, what
// a "[Install…]" section of "profiles.ini" names, its profile marked Default=1, and last the
// first entry whose name contains "default". A named folder is taken only when it is a real
// folder below the ini files' folder, reached through no link and without ".."; an ini file
// over 1 MiB or not text is passed over with a line to the log.
[[nodiscard]] std::optional<std::string> profileInUseIn(const ScanEnv& env, const DataFolderPaths& data);

// A browser's profile folders by its rule, over its data folders in order: the home for a
// browser without profiles; Chrome's from each "Local State" (nothing when none can be read);
// Firefox's profile in use of each (an empty list without one); the data folder itself (GNOME
// Web, qutebrowser); Falkon's every profile, the one it starts with first.
[[nodiscard]] std::optional<std::vector<ProfileFolder>> profileFoldersOf(const ScanEnv& env, const Browser& browser);

// A history database and the name of the profile it belongs to ("" where the item shows none).
struct HistoryProfile {
    std::string database;
    std::string displayName;
};
// The further profiles that have a history database of their own (Safari 17; Falkon's profiles
// after the one it starts with), in listing order: each one's database and name.
[[nodiscard]] std::vector<HistoryProfile> historyProfilesOf(const ScanEnv& env, const Browser& browser);

// The browser's adult-history database, when its location can be named.
[[nodiscard]] std::optional<std::string> historyDatabaseOf(const ScanEnv& env, const Browser& browser);
// The same for every data folder read, in order; a Firefox-made browser's for every profile of
// each, the profile in use first and unnamed, the others with their names.
[[nodiscard]] std::vector<HistoryProfile> historyDatabasesOf(const ScanEnv& env, const Browser& browser);
// The cache folder of the data folder whose history database `database` is (GNOME Web keeps
// stores of the same addresses there); nothing when no data folder read has that database, or
// its data folder has no cache folder.
[[nodiscard]] std::optional<std::string> historyCacheFolderOf(const ScanEnv& env, const Browser& browser,
                                                              const std::string& database);

} // namespace sweepora
