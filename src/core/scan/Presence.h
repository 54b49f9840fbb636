#pragma once
// Which applications are installed, Chrome's profiles and Firefox's default profile:
// three rules shared by the scanners, the extension readers and the adult-history category.
// All are evaluated afresh at every call.

#include "core/scan/ScanEnv.h"

#include <optional>
#include <string>
#include <vector>

namespace sweepora {

// The fixed bundle paths (macOS paths, below the volume root).
namespace bundle {
inline constexpr const char* kSafari = "/Applications/Safari.app";
inline constexpr const char* kChrome = "/Applications/Google Chrome.app";
inline constexpr const char* kFirefox = "/Applications/Firefox.app";
inline constexpr const char* kMail = "/Applications/Mail.app";
inline constexpr const char* kFlash = "/Applications/Utilities/Adobe Flash Player Install Manager.app";
inline constexpr const char* kFinder = "/System/Library/CoreServices/Finder.app";
} // namespace bundle

// Home-relative folders the rules read.
inline constexpr const char* kChromeDataFolder = "Library/Application Support/Google/Chrome";
inline constexpr const char* kFirefoxProfilesFolder = "Library/Application Support/Firefox/Profiles";

struct ChromeProfile {
    std::string directoryName;  // the folder below the Chrome data folder ("Default")
    std::string displayName;    // the name the user sees
};

// An application is present when anything exists at its bundle path.
[[nodiscard]] bool isApplicationPresent(const ScanEnv& env, const char* bundlePath);
// The bundle path below the volume root, as stored in "Img".
[[nodiscard]] std::string bundlePathOf(const ScanEnv& env, const char* bundlePath);

// The profiles named in Chrome's "Local State": nothing when the file cannot be read, an empty
// list when it is not JSON or has no object at "profile.info_cache", else the profiles in
// the file's order. A profile without a "name" text shows its folder name.
[[nodiscard]] std::optional<std::vector<ChromeProfile>> chromeProfiles(const ScanEnv& env);
// The same rule over text already read.
[[nodiscard]] std::vector<ChromeProfile> chromeProfilesFromLocalState(std::string_view text);

// The first entry of the Firefox profiles folder whose name contains "default" (case-sensitive),
// in listing order, as a full path; nothing when there is none.
[[nodiscard]] std::optional<std::string> firefoxDefaultProfile(const ScanEnv& env);

} // namespace sweepora
