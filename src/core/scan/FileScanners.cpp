#include "core/scan/FileScanners.h"

#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/Presence.h"
#include "core/model/SizeAccounting.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace sweepora {

namespace {

// A category of one application's fixed items: present when its bundle (a macOS path below
// the root) or its folder (home-relative) is there; the items are relative to `base`
// (home-relative).
struct ApplicationTable {
    const char* name;
    const char* bundle;  // presence; null: `folder` decides
    const char* folder;  // presence where there is no bundle
    const char* icon;    // the bundle the icon is drawn from
    const char* drawn;   // the image resource drawn for it
    const char* base;
    std::vector<ItemRule> items;
};
const ApplicationTable kMail = {
    "Mail", bundle::kMail, nullptr, bundle::kMail, "app-Mail", "Library/Containers/com.apple.mail/Data/Library",
    {
        {"Mail Download", {"Mail Downloads"}},
        {"Mail Cache Files", {"Caches", "Logs", "WebKit", "Saved Application State"}},
    }};
const ApplicationTable kFlash = {
    "Flash", bundle::kFlash, nullptr, bundle::kFlash, "app-Flash", "",
    {
        {"Flash Cookies", {"Library/Preferences/Macromedia/Flash Player", "Library/Caches/Adobe/Flash Player"}},
    }};
// Flash Player on Linux keeps its data in one folder of the home.
const ApplicationTable kLinuxFlash = {
    "Flash", nullptr, ".macromedia/Flash_Player", bundle::kFlash, "app-Flash", "",
    {
        {"Flash Cookies", {".macromedia/Flash_Player"}},
    }};

// Where the System items' paths come from.
enum class Source {
    Folder,                 // the home-relative path itself
    ContainerEntries,       // every entry of <containers>/<each container>/<path>
    MatchingEntries,        // the entries of a folder whose names contain `match`, without case
    TrashEntries,           // every entry of the Trash
    FolderEntries,          // every entry of the folder
    PrefixedEntriesOfEach,  // for each entry E of the folder, E's entries whose names start with `match`
    EntriesLessHeld,        // the folder's entries, less what other items hold (split where they lie inside)
    // Less what other items hold, as EntriesLessHeld: the folder whole where it holds none of
    // their paths; every entry of <containers>/<each container>/<path>.
    FolderLessHeld,
    ContainerEntriesLessHeld,
};
struct SystemSource {
    Source source;
    const char* path;  // Folder: the path; ContainerEntries: the sub-folder; the others: the folder
    const char* match = nullptr;
};
struct SystemRule {
    const char* name;
    std::vector<SystemSource> sources;
};
const char* const kContainersFolder = "Library/Containers";
// A path another item holds (a browser's caches, Mail's container) is that item's alone, so that
// unticking the item keeps it and no byte is counted twice.
const std::vector<SystemRule> kSystemItems = {
    {"System Cache Files", {{Source::FolderLessHeld, "Library/Caches"}}},
    {"Applications Cache Files", {{Source::ContainerEntriesLessHeld, "Data/Library/Caches"}}},
    {"System Log Files", {{Source::FolderLessHeld, "Library/Logs"}}},
    {"Applications Log Files", {{Source::ContainerEntriesLessHeld, "Data/Library/Logs"}}},
    {"System Downloads Log",
     {{Source::MatchingEntries, "Library/Preferences", "com.apple.LaunchServices.QuarantineEventsV"}}},
    {"Trash Files", {{Source::TrashEntries, nullptr}}},
};
// A Linux home: the caches no other item holds, the freedesktop thumbnails, recent files and
// Trash (its files and their info together), the session's and the applications' own logs.
// The system's logs belong to root and are not the user's to clean.
const std::vector<SystemRule> kLinuxSystemItems = {
    {"Applications Cache Files", {{Source::EntriesLessHeld, "$XDG_CACHE_HOME"}}},
    {"Thumbnails", {{Source::Folder, "$XDG_CACHE_HOME/thumbnails"}}},
    {"Applications Log Files",
     {{Source::MatchingEntries, "", ".xsession-errors"}, {Source::PrefixedEntriesOfEach, "$XDG_STATE_HOME", "log"}}},
    {"Recent Documents", {{Source::Folder, "$XDG_DATA_HOME/recently-used.xbel"}}},
    {"Trash Files", {{Source::FolderEntries, "$XDG_DATA_HOME/Trash/files"}, {Source::FolderEntries, "$XDG_DATA_HOME/Trash/info"}}},
};

// An item's name for a profile: "%@" is the profile's name, or goes with its brackets when the
// profile has none (a browser's only profile); a name without "%@" gets the profile's name in
// brackets when it has one (one of several Firefox profiles).
std::string substituteName(const char* pattern, const std::string& value)
{
    std::string name = pattern;
    // A profile without a name (the only one of a browser whose profiles are folders) adds none.
    if (const auto named = name.find(" (%@)"); value.empty() && named != std::string::npos)
        return name.erase(named, 5);
    const auto at = name.find("%@");
    if (at == std::string::npos)
        return value.empty() ? name : name + " (" + value + ")";
    if (value.empty() && at >= 2 && name.compare(at - 2, 5, " (%@)") == 0)
        name.erase(at - 2, 5);
    else
        name.replace(at, 2, value);
    return name;
}

// Adds a rule's paths, then its databases with their companions, each path once.
void addRulePaths(const ScanEnv& env, const ItemRule& rule, const std::string& base, const ProfileFolder& profile,
                  std::vector<std::string>& paths)
{
    const auto add = [&](std::string_view relative) {
        auto full = tablePath(env, relative, base, profile);
        if (full && std::find(paths.begin(), paths.end(), *full) == paths.end())
            paths.push_back(*std::move(full));
    };
    for (const char* path : rule.paths)
        add(path);
    for (const char* database : rule.databases)
        add(database);
    for (const char* database : rule.databases)
        for (const char* suffix : kDatabaseCompanionSuffixes)
            add(std::string(database) + suffix);
}

// Builds the items of a table whose paths are relative to base (see tablePath). With `earlier`,
// a path an earlier item listed is left out (the shared folders of several Firefox profiles go
// with the first), and the paths listed are added to it.
ItemList buildItems(const ScanEnv& env, const std::vector<ItemRule>& rules, const std::string& base,
                    const ProfileFolder& profile = {}, std::vector<std::string>* earlier = nullptr)
{
    ItemList items;
    for (const auto& rule : rules) {
        std::vector<std::string> paths;
        addRulePaths(env, rule, base, profile, paths);
        if (earlier) {
            std::erase_if(paths, [&](const std::string& path) {
                return std::find(earlier->begin(), earlier->end(), path) != earlier->end();
            });
            earlier->insert(earlier->end(), paths.begin(), paths.end());
        }
        items.push_back(makeItem(std::move(paths), substituteName(rule.name, profile.displayName)));
    }
    return items;
}

// The items of the whole data folder: one item per rule, with its paths in every data folder.
ItemList buildSharedItems(const ScanEnv& env, const std::vector<ItemRule>& rules,
                          const std::vector<DataFolderPaths>& dataFolders)
{
    ItemList items;
    for (const auto& rule : rules) {
        std::vector<std::string> paths;
        for (const auto& data : dataFolders)
            addRulePaths(env, rule, env.volume.homeUrl(), {.folder = {}, .displayName = {}, .dataFolder = data.folder},
                         paths);
        items.push_back(makeItem(std::move(paths), rule.name));
    }
    return items;
}

// The item that removes every history row of a profile's database and keeps the bookmarked
// places: its database is the profile's history; its size is that of the files it rewrites.
ScanItemPtr historyRowsItem(const BrowserLayout& layout, const ProfileFolder& profile)
{
    const std::string& profileFolder = profile.folder;
    auto item = std::make_shared<ScanItem>();
    item->name = substituteName(layout.historyItemName, profile.displayName);
    item->check = CheckState::Ticked;
    item->enabled = true;
    item->header = false;
    std::vector<std::string> files;
    for (const char* file : layout.historyItemFiles)
        files.push_back(joinPath(profileFolder, file));
    item->content = HistoryItem{.rows = HistoryRows::All,
                                .database = joinPath(profileFolder, layout.history.path),  // in each profile
                                .rewrittenFiles = std::move(files)};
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

// Whether `inner` lies below `outer`.
bool liesBelow(const std::string& inner, const std::string& outer)
{
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

// Whether a held path is `path` or holds it.
bool heldWhole(const std::string& path, const std::vector<std::string>& held)
{
    return std::any_of(held.begin(), held.end(),
                       [&](const std::string& h) { return h == path || liesBelow(path, h); });
}

// Whether `path` holds a held path below it.
bool holdsHeldPath(const std::string& path, const std::vector<std::string>& held)
{
    return std::any_of(held.begin(), held.end(), [&](const std::string& h) { return liesBelow(h, path); });
}

// Adds the entries of `folder`, less the paths in `held` and what lies inside them: an entry
// that holds a held path is split into its own entries, so that no byte is listed twice.
void addEntriesLessHeld(const ScanEnv& env, const std::string& folder, const std::vector<std::string>& held,
                        std::vector<std::string>& paths, int depth = 0)
{
    for (const auto& name : env.fileManager.contentsOfDirectory(folder)) {
        const std::string path = joinPath(folder, name);
        if (heldWhole(path, held))
            continue;
        const bool holdsHeld = holdsHeldPath(path, held);
        // A link or a file is never a folder to split; it is listed whole.
        if (holdsHeld && depth < 16 && env.fileManager.isDirectory(path))
            addEntriesLessHeld(env, path, held, paths, depth + 1);
        else
            paths.push_back(path);
    }
}

void addSourcePaths(const ScanEnv& env, const SystemSource& rule, const std::vector<std::string>& held,
                    std::vector<std::string>& paths)
{
    const auto append = [&paths](std::vector<std::string> more) {
        paths.insert(paths.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    switch (rule.source) {
    case Source::Folder:
        paths.push_back(env.volume.home(rule.path));
        return;
    case Source::ContainerEntries: {
        const std::string containers = env.volume.home(kContainersFolder);
        for (const auto& container : env.fileManager.contentsOfDirectory(containers)) {
            if (container == ".DS_Store")
                continue;
            append(entriesOf(env, joinPath(joinPath(containers, container), rule.path)));
        }
        return;
    }
    case Source::MatchingEntries: {
        const std::string folder = env.volume.home(rule.path);
        for (const auto& name : env.fileManager.contentsOfDirectory(folder))
            if (containsWithoutCase(name, rule.match))
                paths.push_back(joinPath(folder, name));
        return;
    }
    case Source::TrashEntries:
        if (const auto trash = env.fileManager.trashDirectory(env.volume))
            append(entriesOf(env, *trash));
        return;
    case Source::FolderEntries:
        append(entriesOf(env, env.volume.home(rule.path)));
        return;
    case Source::PrefixedEntriesOfEach: {
        const std::string folder = env.volume.home(rule.path);
        for (const auto& entry : env.fileManager.contentsOfDirectory(folder)) {
            const std::string sub = joinPath(folder, entry);
            for (const auto& name : env.fileManager.contentsOfDirectory(sub))
                if (std::string_view(name).starts_with(rule.match))
                    paths.push_back(joinPath(sub, name));
        }
        return;
    }
    case Source::EntriesLessHeld:
        addEntriesLessHeld(env, env.volume.home(rule.path), held, paths);
        return;
    case Source::FolderLessHeld: {
        const std::string folder = env.volume.home(rule.path);
        if (heldWhole(folder, held))
            return;
        if (holdsHeldPath(folder, held))
            addEntriesLessHeld(env, folder, held, paths);
        else
            paths.push_back(folder);
        return;
    }
    case Source::ContainerEntriesLessHeld: {
        const std::string containers = env.volume.home(kContainersFolder);
        for (const auto& container : env.fileManager.contentsOfDirectory(containers))
            if (container != ".DS_Store")
                addEntriesLessHeld(env, joinPath(joinPath(containers, container), rule.path), held, paths);
        return;
    }
    }
}

// Whether a source lists what is left once the other items have their paths.
bool isLessHeld(Source source)
{
    return source == Source::EntriesLessHeld || source == Source::FolderLessHeld ||
           source == Source::ContainerEntriesLessHeld;
}

std::vector<std::string> systemItemPaths(const ScanEnv& env, const SystemRule& rule,
                                         const std::vector<std::string>& held)
{
    std::vector<std::string> paths;
    for (const auto& source : rule.sources)
        addSourcePaths(env, source, held, paths);
    return paths;
}

const std::vector<SystemRule>& systemRulesOf(const ScanEnv& env)
{
    return env.volume.layout() == Layout::LinuxHome ? kLinuxSystemItems : kSystemItems;
}

std::optional<ListedCategory> applicationListed(const ScanEnv& env, const ApplicationTable& table)
{
    const bool present = table.bundle ? isApplicationPresent(env, table.bundle)
                                      : env.fileManager.isDirectory(env.volume.home(table.folder));
    if (!present)
        return std::nullopt;
    return ListedCategory{table.name, buildItems(env, table.items, env.volume.home(table.base)),
                          ImageRef::bundleIcon(bundlePathOf(env, table.icon), table.drawn)};
}

ImageRef iconOf(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutOf(browser, env.volume.layout());
    if (layout.bundlePath)
        return ImageRef::bundleIcon(bundlePathOf(env, layout.bundlePath), browser.icon);
    return ImageRef::resource(browser.icon);
}

// The items of a browser's category, unsized; nothing when it has no category.
std::optional<ItemList> browserItems(const ScanEnv& env, const Browser& browser)
{
    if (!existsIn(browser, env.volume.layout()) || !isInstalled(env, browser))
        return std::nullopt;
    const auto profiles = profileFoldersOf(env, browser);
    if (!profiles)
        return std::nullopt;  // installed but never started (Chrome without "Local State")
    const BrowserLayout& layout = layoutOf(browser, env.volume.layout());
    const auto dataFolders = dataFoldersOf(env, browser);
    ItemList items;
    std::vector<std::string> caches;
    const auto addCaches = [&](const std::vector<const char*>& table, const std::string& base,
                               const ProfileFolder& profile) {
        for (const char* cache : table)
            if (auto path = tablePath(env, cache, base, profile);
                path && std::find(caches.begin(), caches.end(), *path) == caches.end())
                caches.push_back(*std::move(path));
    };
    const auto addSharedCaches = [&](const std::vector<const char*>& table) {
        for (const auto& data : dataFolders)
            addCaches(table, env.volume.homeUrl(), {.folder = {}, .displayName = {}, .dataFolder = data.folder});
    };
    std::vector<std::string> listed;
    for (const auto& profile : *profiles) {
        auto profileItems = buildItems(env, layout.items, profile.folder, profile, &listed);
        items.insert(items.end(), profileItems.begin(), profileItems.end());
        addCaches(layout.profileCaches, profile.folder, profile);
    }
    if (layout.cachesItemName) {
        addSharedCaches(layout.sharedCaches);
        for (const auto& profile : *profiles)
            addCaches(layout.newerProfileCaches, profile.folder, profile);
        addSharedCaches(layout.newerSharedCaches);
        items.push_back(makeItem(std::move(caches), layout.cachesItemName));
    }
    auto shared = buildSharedItems(env, layout.sharedItems, dataFolders);
    items.insert(items.end(), shared.begin(), shared.end());
    if (layout.historyItemName)
        for (const auto& profile : *profiles)
            items.push_back(historyRowsItem(layout, profile));
    for (auto& item : items) {
        item->browser = &browser;
        for (const char* unticked : layout.untickedItems)
            if (item->name == unticked)
                item->check = CheckState::Unticked;
    }
    return items;
}

const ApplicationTable& flashTableOf(const ScanEnv& env)
{
    return env.volume.layout() == Layout::LinuxHome ? kLinuxFlash : kFlash;
}

// Every path the browsers', Mail's, Flash's and the other System items hold, for the items
// that list what is left.
std::vector<std::string> pathsHeldElsewhere(const ScanEnv& env)
{
    std::vector<std::string> held;
    const auto hold = [&held](const ItemList& items) {
        for (const auto& item : items)
            if (const FileItem* files = item->files())
                held.insert(held.end(), files->paths.begin(), files->paths.end());
    };
    for (const Browser* application : registeredEntries())
        if (const auto items = browserItems(env, *application))
            hold(*items);
    if (!mailApplicationIn(env.volume.layout()))
        if (const auto mail = applicationListed(env, kMail))
            hold(mail->items);
    if (const auto flash = applicationListed(env, flashTableOf(env)))
        hold(flash->items);
    for (const auto& rule : systemRulesOf(env))
        for (const auto& source : rule.sources)
            if (!isLessHeld(source.source))
                addSourcePaths(env, source, {}, held);
    return held;
}

bool needsHeldPaths(const std::vector<SystemRule>& rules)
{
    return std::any_of(rules.begin(), rules.end(), [](const SystemRule& rule) {
        return std::any_of(rule.sources.begin(), rule.sources.end(),
                           [](const SystemSource& source) { return isLessHeld(source.source); });
    });
}

ScanCategoryPtr finished(const ScanEnv& env, std::optional<ListedCategory> listed)
{
    return listed ? finishCategory(env, *std::move(listed)) : nullptr;
}

} // namespace

std::optional<ListedCategory> listBrowserDetails(const ScanEnv& env, const Browser& browser)
{
    auto items = browserItems(env, browser);
    if (!items)
        return std::nullopt;
    return ListedCategory{browser.categoryName, *std::move(items), iconOf(env, browser), &browser};
}

std::optional<ListedCategory> listSystemDetails(const ScanEnv& env)
{
    const auto& rules = systemRulesOf(env);
    const std::vector<std::string> held = needsHeldPaths(rules) ? pathsHeldElsewhere(env) : std::vector<std::string>{};
    ItemList items;
    for (const auto& rule : rules)
        items.push_back(makeItem(systemItemPaths(env, rule, held), rule.name));
    return ListedCategory{"System", std::move(items), ImageRef::bundleIcon(bundlePathOf(env, bundle::kFinder), "app-Finder")};
}

std::optional<ListedCategory> listMailAppDetails(const ScanEnv& env)
{
    // Where the registry has a mail application (Thunderbird in a Linux home), its caches are
    // read like a browser's.
    if (const Browser* mail = mailApplicationIn(env.volume.layout()))
        return listBrowserDetails(env, *mail);
    return applicationListed(env, kMail);
}

std::optional<ListedCategory> listAdobeFlashDetails(const ScanEnv& env)
{
    return applicationListed(env, flashTableOf(env));
}

ScanCategoryPtr browserDetails(const ScanEnv& env, const Browser& browser)
{
    return finished(env, listBrowserDetails(env, browser));
}

ScanCategoryPtr addSystemDetails(const ScanEnv& env)
{
    return finished(env, listSystemDetails(env));
}

ScanCategoryPtr addMailAppDetails(const ScanEnv& env)
{
    return finished(env, listMailAppDetails(env));
}

ScanCategoryPtr addAdobeFlashDetails(const ScanEnv& env)
{
    return finished(env, listAdobeFlashDetails(env));
}

} // namespace sweepora
