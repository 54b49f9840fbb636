#pragma once
// The extension readers: which Chrome extensions, Firefox add-ons and Safari extensions are
// installed. They only read, keep no state, and report failure as an empty (or absent) result.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"

#include <optional>
#include <string>
#include <vector>

namespace sweepora {

// One installed extension (version) as the readers return it.
struct ExtensionRecord {
    std::string urlExt;     // where it lives: Chrome's id folder; Firefox's add-on file or folder
    std::string verExt;     // its version text
    std::string nameExt;    // its display name
    std::string PersonExt;  // the profile's display name ("Default" for a Firefox add-on of a data folder's only profile)
};

class PrivacyScan {
public:
    PrivacyScan() = delete;

    // The folder's immediate entries as full paths, hidden ones included, in listing order;
    // empty for a missing path, a file or a link.
    [[nodiscard]] static std::vector<std::string> getUrlListAt(const ScanEnv& env, const std::string& folder);

    // One record per installed version across the profiles of a Chromium-family browser (Chrome,
    // Chromium); nothing when "Local State" cannot be read, an empty list when it names no
    // profiles.
    [[nodiscard]] static std::optional<std::vector<ExtensionRecord>> getChromeExtensionList(const ScanEnv& env,
                                                                                           const Browser& browser);

    // The add-ons named by "extensions.json" of the profile in use in each of a Firefox-made
    // browser's data folders. Only add-ons that lie inside the profile folder that named them
    // are returned, with "urlExt" as the real path on this volume.
    [[nodiscard]] static std::vector<ExtensionRecord> getFirefoxExtensionList(const ScanEnv& env,
                                                                             const Browser& browser);

    // Every entry of Safari's "Extensions" folder (the browser's extensions folder), unfiltered.
    [[nodiscard]] static std::vector<std::string> getSafariExtensionList(const ScanEnv& env, const Browser& browser);

    // The key a "__MSG_" name is looked up under in "messages.json".
    [[nodiscard]] static std::string messageKeyFor(const std::string& name);

    // The location an add-on entry gives, as a real path on this volume, when it lies strictly
    // inside the profile folder (resolved lexically, reached through real folders only).
    [[nodiscard]] static std::optional<std::string> addonLocationInside(const ScanEnv& env,
                                                                        const std::string& profileFolder,
                                                                        const std::string& location);
};

} // namespace sweepora
