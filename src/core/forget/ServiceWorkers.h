#pragma once
// A site's service workers: Chrome's registrations and their scripts' records in the LevelDB
// "Service Worker/Database" (every entry whose key or value names one of the site's addresses),
// its Cache Storage folders ("Service Worker/CacheStorage/<hash>", whose "index.txt" names the
// origin they belong to), and Firefox's "serviceworker.txt" (one record a registration, each
// ended by a line "#").

#include "core/forget/SiteMatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sweepora {

struct ServiceWorkerChange {
    std::size_t entries = 0;               // database entries or registrations of the site
    std::vector<std::string> folders;      // Cache Storage folders of the site, removed whole
    std::uint64_t bytes = 0;               // the folders' bytes
    std::string problem;                   // the store stayed as it was, and why
    [[nodiscard]] bool any() const { return entries > 0 || !folders.empty(); }
};

// Chrome's "Service Worker" folder: the database's entries of the site taken out (when `write`)
// and its Cache Storage folders named; the folders are removed by the caller.
[[nodiscard]] ServiceWorkerChange chromeServiceWorkers(const std::string& folder, const SiteMatch& sites, bool write);

// Firefox's registrations without the site's; `text` is nothing when none of them is the site's.
struct RegistrarText {
    std::size_t removed = 0;
    std::string text;
};
[[nodiscard]] RegistrarText withoutSiteRegistrations(std::string_view text, const SiteMatch& sites);

// Chrome's "Preferences" without the sites' content settings (site engagement, permissions,
// zoom: the members of "profile.content_settings.exceptions.*" whose pattern names one of the
// sites); nothing when it holds none of them or is not such a JSON object.
[[nodiscard]] RegistrarText withoutSiteSettings(std::string_view preferences, const SiteMatch& sites);

} // namespace sweepora
