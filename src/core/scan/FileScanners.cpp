#include "core/scan/FileScanners.h"

#include "core/browsers/BrowserModel.h"
#include "core/browsers/Presence.h"
#include "core/model/SizeAccounting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace sweepora {

namespace {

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
        const auto add = [&](const std::string& relative) {
            const std::string_view path = relative;
            std::string full = path.starts_with("~/") ? env.volume.home(path.substr(2)) : joinPath(base, path);
            if (std::find(paths.begin(), paths.end(), full) == paths.end())
                paths.push_back(std::move(full));
        };
        for (const char* path : rule.paths)
            add(path);
        for (const char* database : rule.databases)
            add(database);
        for (const char* database : rule.databases)
            for (const char* suffix : kDatabaseCompanionSuffixes)
                add(std::string(database) + suffix);
        items.push_back(getDicForList(std::move(paths), substituteName(rule.name, nameValue)));
    }
    return items;
}

// The item that removes every history row of a profile's database and keeps the bookmarked
// places: "Path" is the database; its size is that of the files it rewrites.
ScanItemPtr historyRowsItem(const BrowserLayout& layout, const std::string& profileFolder)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = layout.historyItemName;
    item->isChecked = kChecked;
    item->isEnabled = true;
    item->isHeader = true;
    item->Path = joinPath(profileFolder, layout.history.path);  // the database in each profile
    std::vector<std::string> files;
    for (const char* file : layout.historyItemFiles)
        files.push_back(joinPath(profileFolder, file));
    item->rewrittenFiles = std::move(files);
    return item;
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

ScanCategoryPtr browserDetails(const ScanEnv& env, const Browser& browser)
{
    if (!isInstalled(env, browser))
        return nullptr;
    const auto profiles = profileFoldersOf(env, browser);
    if (!profiles)
        return nullptr;  // installed but never started (Chrome without "Local State")
    const BrowserLayout& layout = layoutOf(browser);
    ItemList items;
    std::vector<std::string> caches;
    for (const auto& profile : *profiles) {
        auto profileItems = buildItems(env, layout.items, profile.folder, profile.displayName);
        items.insert(items.end(), profileItems.begin(), profileItems.end());
        for (const char* cache : layout.profileCaches)
            caches.push_back(joinPath(profile.folder, cache));
    }
    if (layout.cachesItemName) {
        for (const char* cache : layout.sharedCaches)
            caches.push_back(env.volume.home(cache));
        for (const auto& profile : *profiles)
            for (const char* cache : layout.newerProfileCaches)
                caches.push_back(joinPath(profile.folder, cache));
        for (const char* cache : layout.newerSharedCaches)
            caches.push_back(env.volume.home(cache));
        items.push_back(getDicForList(std::move(caches), layout.cachesItemName));
    }
    auto shared = buildItems(env, layout.sharedItems, env.volume.homeUrl());
    items.insert(items.end(), shared.begin(), shared.end());
    if (layout.historyItemName)
        for (const auto& profile : *profiles)
            items.push_back(historyRowsItem(layout, profile.folder));
    for (auto& item : items)
        for (const char* unticked : layout.untickedItems)
            if (item->NameText == unticked)
                item->isChecked = kUnchecked;
    return finishCategory(env, browser.categoryName, std::move(items),
                          ImageRef::bundleIcon(bundlePathOf(env, layout.bundlePath)));
}

ScanCategoryPtr addSafariDetails(const ScanEnv& env)
{
    return browserDetails(env, safariBrowser());
}

ScanCategoryPtr addGoogleChromeDetails(const ScanEnv& env)
{
    return browserDetails(env, chromeBrowser());
}

ScanCategoryPtr addMozilaFirefoxDetails(const ScanEnv& env)
{
    return browserDetails(env, firefoxBrowser());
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
