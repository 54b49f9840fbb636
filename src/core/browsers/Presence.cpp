/*
 * Works out, from a browser's layout table and the volume in `env`, whether the browser is
 * installed, which data folders and profiles it has, and where its history databases lie. The
 * table rows come from the layout that matches the volume. dataFoldersOf picks the data folders,
 * profileFoldersOf and historyDatabasesOf build on its result, and tablePath then turns a table
 * entry into a path for one profile. Nothing is kept between calls, so an answer holds only for
 * the moment it was asked for.
 */
#include "core/browsers/Presence.h"

#include "core/model/JsonText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace sweepora {

bool isApplicationPresent(const ScanEnv& env, const char* bundlePath)
{
    return env.fileManager.fileExistsAtPath(env.volume.systemPath(bundlePath));
}

namespace {

const BrowserLayout& layoutIn(const ScanEnv& env, const Browser& browser)
{
    return layoutOf(browser, env.volume.layout());
}

// Every folder from the home down to `folder` is a real folder of the home's owner.
bool ownedByHomeOwner(const ScanEnv& env, const std::string& folder)
{
    const std::string home = env.volume.homeUrl();
    const auto owner = env.fileManager.ownerOf(home);
    // An unknown owner ends the test here, since further down two unknown owners would compare as
    // equal and let the folder through.
    if (!owner)
        return false;
    // Climbs from the folder towards the home and stops there: for /home/u and /home/u/.config/x
    // it checks x, then .config. One link or foreign folder on the way rejects the whole path.
    for (std::string path = folder; path.size() > home.size(); path = parentPath(path))
        if (!env.fileManager.isDirectory(path) || env.fileManager.ownerOf(path) != owner)
            return false;
    return true;
}

bool onSearchPath(const ScanEnv& env, const char* command)
{
    for (const auto& folder : env.volume.linuxFolders().searchPath) {
        // A file or a link to one (/usr/bin/x-www-browser and the like are links).
        const std::string path = joinPath(folder, command);
        // A folder that bears the command's name does not count; the search goes on with the next
        // folder of the path.
        if (env.fileManager.fileExistsAtPath(path) && !env.fileManager.isDirectory(path))
            return true;
    }
    return false;
}

bool flatpakInstalled(const ScanEnv& env, const char* app)
{
    const std::string id = app;
    // A per-user install lies below the home's data folder, a system-wide one below /var/lib;
    // either is enough.
    return env.fileManager.isDirectory(env.volume.home("$XDG_DATA_HOME/flatpak/app/" + id)) ||
           env.fileManager.isDirectory(env.volume.systemPath("/var/lib/flatpak/app/" + id));
}

bool snapInstalled(const ScanEnv& env, const char* snap)
{
    return env.fileManager.isDirectory(env.volume.systemPath("/snap/" + std::string(snap)));
}

// False for an empty list, so a layout that names no commands, Flatpaks or Snaps falls through to
// the next test.
template <typename Test>
bool anyOf(const std::vector<const char*>& names, Test test)
{
    return std::any_of(names.begin(), names.end(), test);
}

} // namespace

bool isInstalled(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutIn(env, browser);
    if (layout.bundlePath && isApplicationPresent(env, layout.bundlePath))
        return true;
    if (anyOf(layout.commands, [&](const char* c) { return onSearchPath(env, c); }) ||
        anyOf(layout.flatpaks, [&](const char* a) { return flatpakInstalled(env, a); }) ||
        anyOf(layout.snaps, [&](const char* s) { return snapInstalled(env, s); }))
        return true;
    // Data folders are evidence only under this flag. Without it dataFoldersOf returns the first
    // row whether or not it exists, and a browser with a row would count as installed everywhere.
    return layout.presentDataFoldersOnly && !dataFoldersOf(env, browser).empty();
}

std::string bundlePathOf(const ScanEnv& env, const char* bundlePath)
{
    return env.volume.systemPath(bundlePath);
}

// Folders come back in table order, which decides which history database is first.
std::vector<DataFolderPaths> dataFoldersOf(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutIn(env, browser);
    std::vector<DataFolderPaths> folders;
    for (const auto& data : layout.dataFolders) {
        DataFolderPaths paths{env.volume.home(data.folder), data.cacheFolder ? env.volume.home(data.cacheFolder) : ""};
        if (!layout.presentDataFoldersOnly) {
            // Without the flag only the first row is used and the disk is not asked, so callers
            // must expect a folder that may be missing.
            folders.push_back(std::move(paths));
            break;
        }
        if (ownedByHomeOwner(env, paths.folder))
            folders.push_back(std::move(paths));
    }
    return folders;
}

// Names the first row's folder without looking at the disk, whatever `presentDataFoldersOnly`
// says; a layout with no rows gives the home itself. Use dataFoldersOf where each install matters.
std::string dataFolderOf(const ScanEnv& env, const Browser& browser)
{
    const auto& folders = layoutIn(env, browser).dataFolders;
    return folders.empty() ? env.volume.homeUrl() : env.volume.home(folders.front().folder);
}

// Only "%cache" can give no path, when the profile has no cache folder; the caller then has to
// leave that entry out. `base` matters only for a path with none of the prefixes tested here.
std::optional<std::string> tablePath(const ScanEnv& env, std::string_view path, const std::string& base,
                                     const ProfileFolder& profile)
{
    if (path == "%cache") {
        if (profile.cacheFolder.empty())
            return std::nullopt;
        return profile.cacheFolder;
    }
    // The prefix is six characters long, so "%data/Local State" leaves "Local State" to join to
    // the data folder.
    if (path.starts_with("%data/"))
        return joinPath(profile.dataFolder, path.substr(6));
    if (path.starts_with("~/"))
        return env.volume.home(path.substr(2));
    // Passed on whole, unlike "~/", because home() needs the variable's name to find the base
    // folder.
    if (path.starts_with("$XDG_"))
        return env.volume.home(path);
    return joinPath(base, path);
}

// Text that is not a JSON object, or has no profile.info_cache object, gives an empty list rather
// than a failure; only an unreadable file is reported as such, by chromeProfilesIn.
std::vector<ChromeProfile> chromeProfilesFromLocalState(std::string_view text)
{
    std::vector<ChromeProfile> profiles;
    const auto root = parseJsonObject(text);
    if (!root)
        return profiles;
    const Json* cache = valueAtKeyPath(*root, {"profile", "info_cache"});
    if (!cache || !cache->is_object())
        return profiles;
    for (const auto& [folder, info] : cache->items()) {
        // The folder name comes from the file and becomes part of paths that may be removed:
        // only a plain name below the Chrome data folder is taken.
        if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos ||
            folder.find('\0') != std::string::npos)
            continue;
        // The folder name stands in unless the entry has a text "name": "Profile 1" with {"name":
        // "Work"} is shown as Work, and without it as Profile 1.
        std::string name = folder;
        if (info.is_object()) {
            auto it = info.find("name");
            if (it != info.end() && it->is_string())
                name = it->get<std::string>();
        }
        profiles.push_back({folder, std::move(name)});
    }
    return profiles;
}

std::optional<std::vector<ChromeProfile>> chromeProfilesIn(const ScanEnv& env, const std::string& dataFolder)
{
    const auto text = env.fileManager.contentsAtPath(joinPath(dataFolder, "Local State"), kMaxJsonFileBytes);
    // No value means "Local State" could not be read, which profileFoldersOf treats differently
    // from a file that lists no profiles.
    if (!text)
        return std::nullopt;
    return chromeProfilesFromLocalState(*text);
}

std::optional<std::vector<ChromeProfile>> chromeProfiles(const ScanEnv& env)
{
    return chromeProfilesIn(env, dataFolderOf(env, chromeBrowser()));
}

std::optional<std::string> defaultProfileIn(const ScanEnv& env, const std::string& folder)
{
    // The match is on any part of the name, so "ab.default-release" counts, and with several
    // matches the directory's listing order decides. Profile items and the history database both
    // choose through here, so they agree on the profile.
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        if (name.find("default") != std::string::npos)
            return joinPath(folder, name);
    return std::nullopt;
}

std::optional<std::string> firefoxDefaultProfile(const ScanEnv& env)
{
    return defaultProfileIn(env, dataFolderOf(env, firefoxBrowser()));
}

namespace {

// The profile's own cache folder: the data folder's cache folder + the profile's folder name.
std::string cacheFolderOf(const DataFolderPaths& data, const std::string& profileName)
{
    return data.cacheFolder.empty() ? std::string() : joinPath(data.cacheFolder, profileName);
}

} // namespace

// No value and an empty list differ: the first means that no data folder had a readable "Local
// State", the second that folders were looked at and held no profile.
std::optional<std::vector<ProfileFolder>> profileFoldersOf(const ScanEnv& env, const Browser& browser)
{
    // The home acts as the single profile, with no display name, data folder or cache folder, so
    // "%cache" entries yield no path for it.
    if (browser.profiles == ProfileRule::None)
        return std::vector<ProfileFolder>{{env.volume.homeUrl(), {}}};
    std::vector<ProfileFolder> folders;
    bool anyRead = false;
    for (const auto& data : dataFoldersOf(env, browser)) {
        if (browser.profiles == ProfileRule::DefaultProfile) {
            anyRead = true;
            if (const auto profile = defaultProfileIn(env, data.folder))
                folders.push_back({*profile, {}, data.folder, cacheFolderOf(data, lastPathComponent(*profile))});
            continue;
        }
        const auto profiles = chromeProfilesIn(env, data.folder);
        // One install without a readable "Local State" does not hide the profiles of the others.
        if (!profiles)
            continue;
        anyRead = true;
        for (const auto& profile : *profiles)
            folders.push_back({joinPath(data.folder, profile.directoryName), profile.displayName, data.folder,
                               cacheFolderOf(data, profile.directoryName)});
    }
    // Firefox without a profile still has its category; Chrome without a "Local State" has none.
    if (!anyRead && browser.profiles == ProfileRule::LocalState)
        return std::nullopt;
    return folders;
}

namespace {

std::optional<std::string> historyDatabaseIn(const ScanEnv& env, const HistoryLocation& history,
                                             const std::string& dataFolder)
{
    switch (history.base) {
    case HistoryLocation::Base::Home:
        return env.volume.home(history.path);
    case HistoryLocation::Base::DataFolder:
        return joinPath(dataFolder, history.path);
    case HistoryLocation::Base::DefaultProfile:
        // Without a profile whose name contains "default" there is no database to name.
        if (const auto profile = defaultProfileIn(env, dataFolder))
            return joinPath(*profile, history.path);
        return std::nullopt;
    }
    // Reached only by a value outside the enum, as the cases above all return.
    return std::nullopt;
}

} // namespace

std::optional<std::string> historyDatabaseOf(const ScanEnv& env, const Browser& browser)
{
    const auto databases = historyDatabasesOf(env, browser);
    if (databases.empty())
        return std::nullopt;
    return databases.front();
}

std::vector<std::string> historyDatabasesOf(const ScanEnv& env, const Browser& browser)
{
    std::vector<std::string> databases;
    const HistoryLocation& history = layoutIn(env, browser).history;
    for (const auto& data : dataFoldersOf(env, browser))
        if (auto database = historyDatabaseIn(env, history, data.folder))
            databases.push_back(*std::move(database));
    return databases;
}

namespace {

// The title of the `bookmarks` row whose `external_uuid` is `id`, read from a copy of the
// database in memory: the file itself is never opened by SQLite (it could be a link, or be
// changed by a running browser), and nothing stored in it runs.
std::optional<std::string> titleOfProfile(const std::string& bytes, const std::string& id)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle behind, and closing a null one does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::string> title;
    // The buffer must come from SQLite's allocator, because FREEONCLOSE makes SQLite free it. Zero
    // bytes give a null pointer, and so no title.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.data(), bytes.size());
        const auto flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
        sqlite3_stmt* statement = nullptr;
        // The order matters: triggers and views are switched off before the query is prepared, and
        // any failure in the chain means no title. `copy` needs no freeing here even when
        // deserializing fails, since SQLite then frees it itself.
        if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                static_cast<sqlite3_int64>(bytes.size()), flags) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "SELECT title FROM main.bookmarks WHERE external_uuid = ?1 AND typeof(title) = 'text' "
                               "AND title <> '' LIMIT 1",
                               -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_STATIC);
            // The text belongs to the statement, so it is copied into `title` before the statement
            // is finalized.
            if (sqlite3_step(statement) == SQLITE_ROW)
                title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // Finalizing must come before the close, which would otherwise refuse and leak the
        // connection; a statement that was never prepared is null and is ignored.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return title;
}

// A tab database larger than this is not read for names.
constexpr std::uint64_t kMaxProfileNameDatabase = 32ull << 20;

} // namespace

std::vector<HistoryProfile> historyProfilesOf(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutIn(env, browser);
    std::vector<HistoryProfile> profiles;
    if (!layout.historyProfilesFolder)
        return profiles;
    const std::string folder = env.volume.home(layout.historyProfilesFolder);
    std::vector<std::string> nameDatabases;
    bool namesRead = false;
    for (const auto& id : env.fileManager.contentsOfDirectory(folder)) {
        const std::string database = joinPath(joinPath(folder, id), layout.historyProfileDatabase);
        // A folder counts as a profile only if it holds the database as a file, so stray entries
        // are passed over.
        if (!env.fileManager.fileExistsAtPath(database) || env.fileManager.isDirectory(database))
            continue;
        // The name databases are loaded once, at the first profile found, so a home without such
        // profiles never reads them; each may take up to 32 MiB of memory until the return.
        if (!namesRead) {
            for (const char* path : layout.profileNameDatabases)
                if (auto bytes = env.fileManager.contentsAtPath(env.volume.home(path), kMaxProfileNameDatabase))
                    nameDatabases.push_back(*std::move(bytes));
            namesRead = true;
        }
        // The folder's id remains the name unless a database has a title for it; the first one
        // that does wins, in table order.
        std::string name = id;
        for (const auto& bytes : nameDatabases)
            if (auto title = titleOfProfile(bytes, id)) {
                name = *std::move(title);
                break;
            }
        profiles.push_back({database, std::move(name)});
    }
    return profiles;
}

} // namespace sweepora
