/*
 * Resolves a browser's layout entry against the scanned volume: whether the browser is installed,
 * and where its data folders, profiles and history databases lie. dataFoldersOf is the common
 * base; profileFoldersOf and historyDatabasesIn build on its paths and hand the work to the
 * Falkon, Firefox or "Local State" rules. The Firefox rules call back into profileInUseIn here,
 * which in turn uses their ini reader and folder check. No result is kept between calls, so two
 * calls can differ if the disk changes in between.
 */
#include "core/browsers/Presence.h"

#include "core/browsers/FalkonProfiles.h"
#include "core/browsers/FirefoxProfiles.h"
#include "core/browsers/ProfilesIni.h"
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
    // Without a known owner of the home there is nothing to compare with, so the folder is
    // refused.
    if (!owner)
        return false;
    // Climbs by parentPath until the path is no longer than the home, which is itself not tested.
    // For a home "/h/u" and a folder "/h/u/a/b" it tests "/h/u/a/b" and then "/h/u/a".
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
        if (env.fileManager.fileExistsAtPath(path) && !env.fileManager.isDirectory(path))
            return true;
    }
    return false;
}

bool flatpakInstalled(const ScanEnv& env, const char* app)
{
    const std::string id = app;
    // Either place is enough: the first is the user's own Flatpak installation, the second the
    // system-wide one.
    return env.fileManager.isDirectory(env.volume.home("$XDG_DATA_HOME/flatpak/app/" + id)) ||
           env.fileManager.isDirectory(env.volume.systemPath("/var/lib/flatpak/app/" + id));
}

bool snapInstalled(const ScanEnv& env, const char* snap)
{
    return env.fileManager.isDirectory(env.volume.systemPath("/snap/" + std::string(snap)));
}

DataFolderPaths pathsOf(const ScanEnv& env, const DataFolder& data)
{
    // Optional layout members are null pointers when absent. They become "", which later code
    // reads as "no cache folder" and "the ini files lie in the data folder itself".
    return {env.volume.home(data.folder), data.cacheFolder ? env.volume.home(data.cacheFolder) : "",
            data.profilesIniFolder ? env.volume.home(data.profilesIniFolder) : ""};
}

// A data folder with a "*" stands for one data folder per real folder in its place, in name
// order; the rest of the path, and the cache folder, are the same for each.
std::vector<DataFolderPaths> expandedPaths(const ScanEnv& env, const DataFolder& data)
{
    const std::string_view folder = data.folder;
    const auto star = folder.find("/*/");
    if (star == std::string_view::npos)
        return {pathsOf(env, data)};
    const std::string above = env.volume.home(folder.substr(0, star));
    std::vector<std::string> names = env.fileManager.contentsOfDirectory(above);
    std::sort(names.begin(), names.end());
    std::vector<DataFolderPaths> expanded;
    for (const auto& name : names) {
        const std::string each = joinPath(joinPath(above, name), folder.substr(star + 3));
        // Tests just the folder that takes the star's place. Whether the rest of the path is there
        // is left to ownedByHomeOwner, which dataFoldersOf calls on each result.
        if (env.fileManager.isDirectory(joinPath(above, name)))
            expanded.push_back({each, data.cacheFolder ? env.volume.home(data.cacheFolder) : "", {}});
    }
    return expanded;
}

template <typename Test>
bool anyOf(const std::vector<const char*>& names, Test test)
{
    return std::any_of(names.begin(), names.end(), test);
}

} // namespace

// Tries the bundle path, then commands, Flatpaks and snaps, and stops at the first hit; the data
// folders, which need listings and owner checks, come last.
bool isInstalled(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutIn(env, browser);
    if (layout.bundlePath && isApplicationPresent(env, layout.bundlePath))
        return true;
    if (anyOf(layout.commands, [&](const char* c) { return onSearchPath(env, c); }) ||
        anyOf(layout.flatpaks, [&](const char* a) { return flatpakInstalled(env, a); }) ||
        anyOf(layout.snaps, [&](const char* s) { return snapInstalled(env, s); }))
        return true;
    // Data folders count as a sign of the browser just in layouts that read present folders only.
    // In other layouts dataFoldersOf returns its first path without looking at the disk, so it
    // would prove nothing.
    return layout.presentDataFoldersOnly && !dataFoldersOf(env, browser).empty();
}

std::string bundlePathOf(const ScanEnv& env, const char* bundlePath)
{
    return env.volume.systemPath(bundlePath);
}

std::vector<DataFolderPaths> dataFoldersOf(const ScanEnv& env, const Browser& browser)
{
    const BrowserLayout& layout = layoutIn(env, browser);
    std::vector<DataFolderPaths> folders;
    for (const auto& data : layout.dataFolders) {
        // Such a layout yields its first data folder whether or not it exists, and the break
        // ignores further entries. Callers must therefore cope with a path that is not there.
        if (!layout.presentDataFoldersOnly) {
            folders.push_back(pathsOf(env, data));
            break;
        }
        for (auto& paths : expandedPaths(env, data))
            if (ownedByHomeOwner(env, paths.folder))
                folders.push_back(std::move(paths));
    }
    return folders;
}

std::string dataFolderOf(const ScanEnv& env, const Browser& browser)
{
    const auto& folders = layoutIn(env, browser).dataFolders;
    // A layout without data folders falls back to the home folder, so the result is a usable path
    // in either case.
    return folders.empty() ? env.volume.homeUrl() : env.volume.home(folders.front().folder);
}

std::optional<std::string> tablePath(const ScanEnv& env, std::string_view path, const std::string& base,
                                     const ProfileFolder& profile)
{
    // Matches "%cache" alone or followed by a slash, so a name such as "%cached" is treated as an
    // ordinary path below base. A profile without a cache folder gives nothing, which keeps the
    // entry from being resolved against an empty folder.
    if (path == "%cache" || path.starts_with("%cache/")) {
        if (profile.cacheFolder.empty())
            return std::nullopt;
        return joinPath(profile.cacheFolder, path.substr(std::string_view("%cache").size()));
    }
    if (path.starts_with("%data/"))
        return joinPath(profile.dataFolder, path.substr(6));
    if (path.starts_with("~/"))
        return env.volume.home(path.substr(2));
    if (path.starts_with("$XDG_"))
        return env.volume.home(path);
    return joinPath(base, path);
}

std::vector<ChromeProfile> chromeProfilesFromLocalState(std::string_view text)
{
    std::vector<ChromeProfile> profiles;
    const auto root = parseJsonObject(text);
    if (!root)
        return profiles;
    // Text that is not a JSON object, or has something other than an object at this place, gives
    // an empty list. chromeProfilesIn keeps that apart from a file it could not read, which gives
    // nullopt.
    const Json* cache = valueAtKeyPath(*root, {"profile", "info_cache"});
    if (!cache || !cache->is_object())
        return profiles;
    for (const auto& [folder, info] : cache->items()) {
        // The folder name comes from the file and becomes part of paths that may be removed:
        // only a plain name below the Chrome data folder is taken.
        if (folder.empty() || folder == "." || folder == ".." || folder.find('/') != std::string::npos ||
            folder.find('\0') != std::string::npos)
            continue;
        // The folder name stands in until a "name" of string type replaces it, so a missing or
        // wrongly typed one does not drop the profile. An empty string is taken as it is.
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
    if (!text)
        return std::nullopt;
    return chromeProfilesFromLocalState(*text);
}

std::optional<std::vector<ChromeProfile>> localStateProfiles(const ScanEnv& env, const Browser& browser)
{
    return chromeProfilesIn(env, dataFolderOf(env, browser));
}

std::optional<std::string> defaultProfileIn(const ScanEnv& env, const std::string& folder)
{
    // The listing is not sorted here, so with several matches the file manager's order decides.
    // The entry is matched by name alone and may be something other than a folder.
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        if (name.find("default") != std::string::npos)
            return joinPath(folder, name);
    return std::nullopt;
}

namespace {

bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

// A profile's own cache folder: the data folder's cache folder + the profile folder's path below
// the data folder.
std::string cacheFolderOf(const DataFolderPaths& data, const std::string& profile)
{
    // Callers read an empty result as "no cache folder", so it must not be joined with the
    // profile's path.
    if (data.cacheFolder.empty())
        return {};
    // With the data folder "/d", the cache folder "/c" and a profile "/d/P/x", the part from index
    // 3 is "P/x" and the result is that path below "/c". A profile outside the data folder,
    // possible when the ini files lie elsewhere, contributes its last component alone.
    return joinPath(data.cacheFolder,
                    isBelow(profile, data.folder) ? profile.substr(data.folder.size() + 1) : lastPathComponent(profile));
}

} // namespace

std::optional<std::string> profileInUseIn(const ScanEnv& env, const DataFolderPaths& data)
{
    const std::string& iniFolder = data.profilesIniFolder.empty() ? data.folder : data.profilesIniFolder;
    const auto firstUsable = [&](const std::vector<NamedProfile>& named,
                                 const std::string& iniFile) -> std::optional<std::string> {
        // A refused entry is logged and the next one tried, so one stale name does not hide a
        // usable one after it.
        for (const auto& profile : named) {
            auto check = checkNamedProfile(env, iniFolder, profile);
            if (check.folder)
                return std::move(check.folder);
            if (env.log)
                env.log->log("Skipped the profile \"" + profile.path + "\" that " + iniFile + " names: " + check.problem);
        }
        return std::nullopt;
    };
    const std::string installsIni = joinPath(iniFolder, "installs.ini");
    const std::string profilesIni = joinPath(iniFolder, "profiles.ini");
    // "installs.ini" comes first, and finding no usable folder in it is treated like the file
    // being absent: the search moves on to "profiles.ini".
    if (const auto installs = readProfilesIni(env, installsIni))
        if (auto path = firstUsable(profilesNamedByInstalls(*installs), installsIni))
            return path;
    if (const auto profiles = readProfilesIni(env, profilesIni))
        if (auto path = firstUsable(profilesNamedByProfiles(*profiles), profilesIni))
            return path;
    // The last resort searches the data folder, not iniFolder, and the name it finds does not go
    // through checkNamedProfile.
    return defaultProfileIn(env, data.folder);
}

std::optional<std::string> profileInUse(const ScanEnv& env, const Browser& browser)
{
    // Takes the layout's first data folder directly, without the presence and owner checks that
    // dataFoldersOf applies to some layouts.
    const auto& folders = layoutOf(browser, env.volume.layout()).dataFolders;
    if (folders.empty())
        return std::nullopt;
    return profileInUseIn(env, pathsOf(env, folders.front()));
}

std::optional<std::vector<ProfileFolder>> profileFoldersOf(const ScanEnv& env, const Browser& browser)
{
    if (browser.profiles == ProfileRule::None)
        return std::vector<ProfileFolder>{{env.volume.homeUrl(), {}}};
    std::vector<ProfileFolder> folders;
    // Separates "no profiles" from "nothing could be read". It stays false when no "Local State"
    // was readable or there was no data folder, and the two rules that depend on that file then
    // return nullopt instead of an empty list.
    bool anyRead = false;
    for (const auto& data : dataFoldersOf(env, browser)) {
        if (browser.profiles == ProfileRule::DefaultProfile) {
            anyRead = true;
            // A data folder of one profile shows no profile name, as Firefox's own items never did.
            const auto profiles = firefoxProfilesIn(env, data);
            // The count is taken per data folder, so two data folders with one profile each both
            // show no profile name.
            for (const auto& profile : profiles)
                folders.push_back({profile.folder, profiles.size() > 1 ? profile.name : std::string(), data.folder,
                                   cacheFolderOf(data, profile.folder)});
            continue;
        }
        if (browser.profiles == ProfileRule::DataFolder) {
            anyRead = true;
            folders.push_back({data.folder, {}, data.folder, data.cacheFolder});
            continue;
        }
        if (browser.profiles == ProfileRule::StartProfile) {
            anyRead = true;
            // The only profile's items carry no name; with several, each one's its folder's name.
            const auto profiles = falkonProfilesIn(env, data.folder);
            for (const auto& profile : profiles)
                folders.push_back({profile, profiles.size() > 1 ? lastPathComponent(profile) : std::string(),
                                   data.folder, cacheFolderOf(data, profile)});
            continue;
        }
        // An unreadable "Local State" skips this data folder alone; the remaining ones can still
        // supply profiles.
        const auto profiles = chromeProfilesIn(env, data.folder);
        if (!profiles)
            continue;
        anyRead = true;
        // Here the profiles in "Local State" are not used: being able to read the file is what
        // makes the data folder count, even if it lists none.
        if (browser.profiles == ProfileRule::DataFolderItself) {
            // Its one profile has no name of its own; its caches are the cache folder itself.
            folders.push_back({data.folder, {}, data.folder, data.cacheFolder});
            continue;
        }
        for (const auto& profile : *profiles)
            folders.push_back({joinPath(data.folder, profile.directoryName), profile.displayName, data.folder,
                               cacheFolderOf(data, joinPath(data.folder, profile.directoryName))});
    }
    // Firefox without a profile, or GNOME Web, Falkon and qutebrowser found by their command
    // alone, still have their category; Chrome or Opera without a "Local State" has none.
    if (!anyRead && (browser.profiles == ProfileRule::LocalState || browser.profiles == ProfileRule::DataFolderItself))
        return std::nullopt;
    return folders;
}

namespace {

// The history databases of one data folder: one at a fixed place, or one in each Firefox
// profile (the first without a name, as a data folder of one profile shows).
std::vector<HistoryProfile> historyDatabasesIn(const ScanEnv& env, const HistoryLocation& history,
                                               const DataFolderPaths& data)
{
    switch (history.base) {
    case HistoryLocation::Base::Home:
        return {{env.volume.home(history.path), {}}};
    case HistoryLocation::Base::DataFolder:
        return {{joinPath(data.folder, history.path), {}}};
    case HistoryLocation::Base::DefaultProfile: {
        // Without a profile there is no database to name.
        std::vector<HistoryProfile> databases;
        // The first database pushed is the nameless one, so the order firefoxProfilesIn returns
        // decides which profile goes unnamed. The paths are built without checking that a database
        // is there.
        for (const auto& profile : firefoxProfilesIn(env, data))
            databases.push_back({joinPath(profile.folder, history.path), databases.empty() ? std::string() : profile.name});
        return databases;
    }
    case HistoryLocation::Base::StartProfile: {
        // Falkon: the profile it starts with; the others are its further profiles.
        const auto profiles = falkonProfilesIn(env, data.folder);
        if (profiles.empty())
            return {};
        // front() is the start profile because falkonProfilesIn puts it first; historyProfilesOf
        // takes the rest from index 1, so the two together cover each profile once.
        return {{joinPath(profiles.front(), history.path), {}}};
    }
    }
    return {};
}

} // namespace

// Finds the owner of a database by building the same paths again and comparing the text. The
// argument should therefore be a path from historyDatabasesOf; another spelling of the same file
// does not match.
std::optional<std::string> historyCacheFolderOf(const ScanEnv& env, const Browser& browser,
                                                const std::string& database)
{
    const HistoryLocation& history = layoutIn(env, browser).history;
    for (const auto& data : dataFoldersOf(env, browser))
        if (!data.cacheFolder.empty())
            for (const auto& in : historyDatabasesIn(env, history, data))
                if (in.database == database)
                    return data.cacheFolder;
    return std::nullopt;
}

std::optional<std::string> historyDatabaseOf(const ScanEnv& env, const Browser& browser)
{
    const auto databases = historyDatabasesOf(env, browser);
    if (databases.empty())
        return std::nullopt;
    return databases.front().database;
}

// Data folders keep their layout order, which historyDatabaseOf relies on when it takes the first
// entry as the browser's database.
std::vector<HistoryProfile> historyDatabasesOf(const ScanEnv& env, const Browser& browser)
{
    std::vector<HistoryProfile> databases;
    const HistoryLocation& history = layoutIn(env, browser).history;
    for (const auto& data : dataFoldersOf(env, browser))
        for (auto& database : historyDatabasesIn(env, history, data))
            databases.push_back(std::move(database));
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
        // A failed open can still leave a handle to release, and closing a null one does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::string> title;
    // Comes from SQLite's own allocator because SQLite will free it. For empty input the result is
    // null, and the function ends without a title.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.data(), bytes.size());
        // With FREEONCLOSE the buffer belongs to SQLite from the deserialize call on, even if that
        // call fails, so it must not be freed here as well.
        const auto flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
        sqlite3_stmt* statement = nullptr;
        // The chain stops at the first failure and leaves title unset. The settings come before
        // the query is prepared, because preparing it reads the schema: with views disabled, a
        // view named bookmarks makes the prepare fail instead of running its own SQL.
        if (sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                static_cast<sqlite3_int64>(bytes.size()), flags) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr) == SQLITE_OK &&
            sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "SELECT title FROM main.bookmarks WHERE external_uuid = ?1 AND typeof(title) = 'text' "
                               "AND title <> '' LIMIT 1",
                               -1, &statement, nullptr) == SQLITE_OK) {
            // SQLITE_STATIC makes no copy of the text, so id has to outlive the statement; it
            // does, as the caller's string.
            sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_STATIC);
            // The text pointer is valid only until the statement is finalized, so it is copied
            // into title first. The typeof condition in the query rules out a null pointer for a
            // NULL title.
            if (sqlite3_step(statement) == SQLITE_ROW)
                title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        // Has to come before the close, which refuses a connection with an open statement. After a
        // failed prepare the statement is null and this does nothing.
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
    // Falkon: the profiles after the one it starts with, each by its folder's name.
    if (layout.history.base == HistoryLocation::Base::StartProfile) {
        for (const auto& data : dataFoldersOf(env, browser)) {
            const auto folders = falkonProfilesIn(env, data.folder);
            // Starting at 1 leaves out the start profile; with no folder or a single one the loop
            // does not run.
            for (std::size_t i = 1; i < folders.size(); ++i)
                profiles.push_back({joinPath(folders[i], layout.history.path), lastPathComponent(folders[i])});
        }
        return profiles;
    }
    if (!layout.historyProfilesFolder)
        return profiles;
    const std::string folder = env.volume.home(layout.historyProfilesFolder);
    std::vector<std::string> nameDatabases;
    bool namesRead = false;
    for (const auto& id : env.fileManager.contentsOfDirectory(folder)) {
        const std::string database = joinPath(joinPath(folder, id), layout.historyProfileDatabase);
        // An entry counts as a profile when a database that is not a folder lies in it, so other
        // entries of the listing drop out here.
        if (!env.fileManager.fileExistsAtPath(database) || env.fileManager.isDirectory(database))
            continue;
        // The name databases, up to 32 MiB each, are loaded once the first history database turns
        // up, so a browser without further profiles costs no such read. The flag is set even if
        // none could be read, which prevents another try for each profile.
        if (!namesRead) {
            for (const char* path : layout.profileNameDatabases)
                if (auto bytes = env.fileManager.contentsAtPath(env.volume.home(path), kMaxProfileNameDatabase))
                    nameDatabases.push_back(*std::move(bytes));
            namesRead = true;
        }
        // The folder's name doubles as the id looked up in the databases and as the name shown
        // when none of them has a title for it. They are asked in layout order, and the first
        // title wins.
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
