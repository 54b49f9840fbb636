#include "core/scan/FileScanners.h"

#include "core/scan/Presence.h"
#include "core/scan/SizeAccounting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace sweepora {

namespace {

// One item of a fixed table: its name and its paths, relative to the table's base folder.
struct ItemRule {
    const char* name;
    std::vector<const char*> paths;
};

const std::vector<ItemRule> kSafariItems = {
    // Cookies and caches live beside Safari's own folder: relative to the home folder.
    {"Cookies", {"Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies", "Library/Cookies/Cookies.binarycookies"}},
    {"Browser Caches", {"Library/Caches/com.apple.Safari"}},
    {"History", {"Library/Safari/History.db", "Library/Safari/HistoryIndex.sk", "Library/Safari/History.db-wal"}},
    {"Bookmarks", {"Library/Safari/Bookmarks.plist"}},
    {"Downloads", {"Library/Safari/Downloads.plist"}},
    {"LastSession", {"Library/Safari/LastSession.plist"}},
    {"User preferences", {"Library/Safari/Configurations.plist.signed"}},
    {"Favicons", {"Library/Safari/Touch Icons", "Library/Safari/WebpageIcons"}},
    {"TopSites", {"Library/Safari/TopSites.plist"}},
    {"Local Storage", {"Library/Safari/LocalStorage", "Library/Safari/Databases"}},
    {"Reading List", {"Library/Safari/ReadingListArchives"}},
    {"Form", {"Library/Safari/Form Values"}},
    {"Recent Search", {"Library/Safari/SearchDescriptions.plist"}},
    {"WebFeeds", {"Library/Safari/WebFeedSources.plist"}},
};
// Items that start unticked although the constructor ticks them.
const std::vector<const char*> kSafariUnticked = {"Bookmarks"};

// Per Chrome profile, relative to the profile's folder; "%@" in a name is the display name.
const std::vector<ItemRule> kChromeProfileItems = {
    {"Cookies (%@)", {"Cookies", "Cookies-journal"}},
    {"Visited Links (%@)", {"Visited Links"}},
    {"History (%@)", {"History-journal", "History", "History Provider Cache"}},
    {"Login Data (%@)", {"Login Data", "Login Data-journal"}},
    {"LastSession (%@)", {"Session Storage", "Last Session", "Last Tabs"}},
    {"User preferences (%@)", {"Preferences"}},
    {"Favicons (%@)", {"Favicons", "Favicons-journal"}},
    {"Top Sites (%@)", {"Top Sites", "Top Sites-journal"}},
    {"Local Storage (%@)", {"databases", "File System", "IndexedDB", "Local Storage", "Pepper Data", "Storage",
                            "Web Data", "Web Data-journal"}},
};
// The last Chrome item: each profile's cache folders, then the shared cache folder.
const char* const kChromeCachesName = "Browser Caches";
const std::vector<const char*> kChromeProfileCaches = {"Application Cache", "GPUCache"};
const char* const kChromeSharedCaches = "Library/Caches/Google/Chrome";

// Firefox: "~/" marks a path relative to the home folder, the rest are in the profile folder.
const std::vector<ItemRule> kFirefoxItems = {
    {"Cookies", {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"}},
    {"Browser Caches", {"~/Library/Caches/Mozilla/updates/Applications/Firefox", "~/Library/Caches/Firefox"}},
    {"Login Data", {"logins.json", "key3.db"}},
    {"LastSession", {"sessionstore-backups", "sessionCheckpoints.json", "sessionstore.bak"}},
    {"User preferences", {"user.js", "xulstore.json", "prefs.js"}},
    {"Local Storage", {"formhistory.sqlite", "persdict.dat", "search.sqlite", "permissions.sqlite",
                       "content-prefs.sqlite", "cert8.db", "secmod.db", "searchplugins", "mimeTypes.rdf"}},
    {"Crash Reports", {"~/Library/Application Support/Firefox/Crash Reports"}},
};

const std::vector<ItemRule> kMailItems = {
    {"Mail Download", {"Mail Downloads"}},
    {"Mail Cache Files", {"Caches", "Logs", "WebKit", "Saved Application State"}},
};
const char* const kMailContainer = "Library/Containers/com.apple.mail/Data/Library";

const std::vector<ItemRule> kFlashItems = {
    {"Flash Cookies", {"Library/Preferences/Macromedia/Flash Player", "Library/Caches/Adobe/Flash Player"}},
};

// The System items: a folder itself, the entries found by a listing, or the Trash's entries.
enum class Source {
    Folder,            // the home-relative folder itself
    ContainerEntries,  // every entry of <containers>/<each container>/<sub>
    MatchingEntries,   // the entries of a folder whose names contain a text, without case
    TrashEntries,      // every entry of the Trash
};
struct SystemRule {
    const char* name;
    Source source;
    const char* path;  // Folder: the folder; ContainerEntries: the sub-folder; MatchingEntries: the folder
    const char* match = nullptr;
};
const char* const kContainersFolder = "Library/Containers";
const std::vector<SystemRule> kSystemItems = {
    {"System Cache Files", Source::Folder, "Library/Caches"},
    {"Applications Cache Files", Source::ContainerEntries, "Data/Library/Caches"},
    {"System Log Files", Source::Folder, "Library/Logs"},
    {"Applications Log Files", Source::ContainerEntries, "Data/Library/Logs"},
    {"System Downloads Log", Source::MatchingEntries, "Library/Preferences", "com.apple.LaunchServices.QuarantineEventsV"},
    {"Trash Files", Source::TrashEntries, nullptr},
};

std::string substituteName(const char* pattern, const std::string& value)
{
    std::string name = pattern;
    const auto at = name.find("%@");
    if (at != std::string::npos)
        name.replace(at, 2, value);
    return name;
}

// Builds the items of a table whose paths are relative to base ("~/" paths to the home folder).
ItemList buildItems(const ScanEnv& env, const std::vector<ItemRule>& rules, const std::string& base,
                    const std::string& nameValue = {})
{
    ItemList items;
    for (const auto& rule : rules) {
        std::vector<std::string> paths;
        for (const char* p : rule.paths) {
            const std::string_view path = p;
            paths.push_back(path.starts_with("~/") ? env.volume.home(path.substr(2)) : joinPath(base, path));
        }
        items.push_back(getDicForList(std::move(paths), substituteName(rule.name, nameValue)));
    }
    return items;
}

std::vector<std::string> entriesOf(const ScanEnv& env, const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        paths.push_back(joinPath(folder, name));
    return paths;
}

bool containsWithoutCase(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

std::vector<std::string> systemItemPaths(const ScanEnv& env, const SystemRule& rule)
{
    switch (rule.source) {
    case Source::Folder:
        return {env.volume.home(rule.path)};
    case Source::ContainerEntries: {
        std::vector<std::string> paths;
        const std::string containers = env.volume.home(kContainersFolder);
        for (const auto& container : env.fileManager.contentsOfDirectory(containers)) {
            if (container == ".DS_Store")
                continue;
            auto entries = entriesOf(env, joinPath(joinPath(containers, container), rule.path));
            paths.insert(paths.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        }
        return paths;
    }
    case Source::MatchingEntries: {
        std::vector<std::string> paths;
        const std::string folder = env.volume.home(rule.path);
        for (const auto& name : env.fileManager.contentsOfDirectory(folder))
            if (containsWithoutCase(name, rule.match))
                paths.push_back(joinPath(folder, name));
        return paths;
    }
    case Source::TrashEntries: {
        const auto trash = env.fileManager.trashDirectory(env.volume);
        return trash ? entriesOf(env, *trash) : std::vector<std::string>{};
    }
    }
    return {};
}

} // namespace

ScanCategoryPtr addSafariDetails(const ScanEnv& env)
{
    if (!isApplicationPresent(env, bundle::kSafari))
        return nullptr;
    ItemList items = buildItems(env, kSafariItems, env.volume.homeUrl());
    for (auto& item : items)
        if (std::find(kSafariUnticked.begin(), kSafariUnticked.end(), item->NameText) != kSafariUnticked.end())
            item->isChecked = kUnchecked;
    return finishCategory(env, "Safari", std::move(items), ImageRef::bundleIcon(bundlePathOf(env, bundle::kSafari)));
}

ScanCategoryPtr addGoogleChromeDetails(const ScanEnv& env)
{
    if (!isApplicationPresent(env, bundle::kChrome))
        return nullptr;
    const auto profiles = chromeProfiles(env);
    if (!profiles)
        return nullptr;  // installed but never started: no "Local State"
    const std::string data = env.volume.home(kChromeDataFolder);
    ItemList items;
    std::vector<std::string> caches;
    for (const auto& profile : *profiles) {
        const std::string folder = joinPath(data, profile.directoryName);
        auto profileItems = buildItems(env, kChromeProfileItems, folder, profile.displayName);
        items.insert(items.end(), profileItems.begin(), profileItems.end());
        for (const char* cache : kChromeProfileCaches)
            caches.push_back(joinPath(folder, cache));
    }
    caches.push_back(env.volume.home(kChromeSharedCaches));
    items.push_back(getDicForList(std::move(caches), kChromeCachesName));
    return finishCategory(env, "Chrome", std::move(items), ImageRef::bundleIcon(bundlePathOf(env, bundle::kChrome)));
}

ScanCategoryPtr addMozilaFirefoxDetails(const ScanEnv& env)
{
    if (!isApplicationPresent(env, bundle::kFirefox))
        return nullptr;
    ItemList items;
    // The shared-folder items come only together with a profile.
    if (const auto profile = firefoxDefaultProfile(env))
        items = buildItems(env, kFirefoxItems, *profile);
    return finishCategory(env, "Firefox", std::move(items), ImageRef::bundleIcon(bundlePathOf(env, bundle::kFirefox)));
}

ScanCategoryPtr addSystemDetails(const ScanEnv& env)
{
    ItemList items;
    for (const auto& rule : kSystemItems)
        items.push_back(getDicForList(systemItemPaths(env, rule), rule.name));
    return finishCategory(env, "System", std::move(items), ImageRef::bundleIcon(bundlePathOf(env, bundle::kFinder)));
}

ScanCategoryPtr addMailAppDetails(const ScanEnv& env)
{
    if (!isApplicationPresent(env, bundle::kMail))
        return nullptr;
    return finishCategory(env, "Mail", buildItems(env, kMailItems, env.volume.home(kMailContainer)),
                          ImageRef::bundleIcon(bundlePathOf(env, bundle::kMail)));
}

ScanCategoryPtr addAdobeFlashDetails(const ScanEnv& env)
{
    if (!isApplicationPresent(env, bundle::kFlash))
        return nullptr;
    return finishCategory(env, "Flash", buildItems(env, kFlashItems, env.volume.homeUrl()),
                          ImageRef::bundleIcon(bundlePathOf(env, bundle::kFlash)));
}

} // namespace sweepora
