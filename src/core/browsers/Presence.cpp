#include "core/browsers/Presence.h"

#include "core/model/JsonText.h"

#include <sqlite3.h>

#include <cstring>

namespace sweepora {

bool isApplicationPresent(const ScanEnv& env, const char* bundlePath)
{
    return env.fileManager.fileExistsAtPath(env.volume.systemPath(bundlePath));
}

bool isInstalled(const ScanEnv& env, const Browser& browser)
{
    return isApplicationPresent(env, layoutOf(browser).bundlePath);
}

std::string bundlePathOf(const ScanEnv& env, const char* bundlePath)
{
    return env.volume.systemPath(bundlePath);
}

std::string dataFolderOf(const ScanEnv& env, const Browser& browser)
{
    return env.volume.home(layoutOf(browser).dataFolder);
}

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

std::optional<std::vector<ChromeProfile>> chromeProfiles(const ScanEnv& env)
{
    const auto text =
        env.fileManager.contentsAtPath(joinPath(dataFolderOf(env, chromeBrowser()), "Local State"), kMaxJsonFileBytes);
    if (!text)
        return std::nullopt;
    return chromeProfilesFromLocalState(*text);
}

std::optional<std::string> firefoxDefaultProfile(const ScanEnv& env)
{
    const std::string folder = dataFolderOf(env, firefoxBrowser());
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        if (name.find("default") != std::string::npos)
            return joinPath(folder, name);
    return std::nullopt;
}

std::optional<std::vector<ProfileFolder>> profileFoldersOf(const ScanEnv& env, const Browser& browser)
{
    switch (browser.profiles) {
    case ProfileRule::None:
        return std::vector<ProfileFolder>{{env.volume.homeUrl(), {}}};
    case ProfileRule::LocalState: {
        const auto profiles = chromeProfiles(env);
        if (!profiles)
            return std::nullopt;
        const std::string data = dataFolderOf(env, browser);
        std::vector<ProfileFolder> folders;
        for (const auto& profile : *profiles)
            folders.push_back({joinPath(data, profile.directoryName), profile.displayName});
        return folders;
    }
    case ProfileRule::DefaultProfile: {
        std::vector<ProfileFolder> folders;
        if (const auto profile = firefoxDefaultProfile(env))
            folders.push_back({*profile, {}});
        return folders;
    }
    }
    return std::nullopt;
}

std::optional<std::string> historyDatabaseOf(const ScanEnv& env, const Browser& browser)
{
    const HistoryLocation& history = layoutOf(browser).history;
    switch (history.base) {
    case HistoryLocation::Base::Home:
        return env.volume.home(history.path);
    case HistoryLocation::Base::DataFolder:
        return joinPath(dataFolderOf(env, browser), history.path);
    case HistoryLocation::Base::DefaultProfile:
        // Without a profile whose name contains "default" there is no database to name.
        if (const auto profile = firefoxDefaultProfile(env))
            return joinPath(*profile, history.path);
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// The title of the `bookmarks` row whose `external_uuid` is `id`, read from a copy of the
// database in memory: the file itself is never opened by SQLite (it could be a link, or be
// changed by a running browser), and nothing stored in it runs.
std::optional<std::string> titleOfProfile(const std::string& bytes, const std::string& id)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<std::string> title;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (copy) {
        std::memcpy(copy, bytes.data(), bytes.size());
        const auto flags = SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY;
        sqlite3_stmt* statement = nullptr;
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
            if (sqlite3_step(statement) == SQLITE_ROW)
                title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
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
    const BrowserLayout& layout = layoutOf(browser);
    std::vector<HistoryProfile> profiles;
    if (!layout.historyProfilesFolder)
        return profiles;
    const std::string folder = env.volume.home(layout.historyProfilesFolder);
    std::vector<std::string> nameDatabases;
    bool namesRead = false;
    for (const auto& id : env.fileManager.contentsOfDirectory(folder)) {
        const std::string database = joinPath(joinPath(folder, id), layout.historyProfileDatabase);
        if (!env.fileManager.fileExistsAtPath(database) || env.fileManager.isDirectory(database))
            continue;
        if (!namesRead) {
            for (const char* path : layout.profileNameDatabases)
                if (auto bytes = env.fileManager.contentsAtPath(env.volume.home(path), kMaxProfileNameDatabase))
                    nameDatabases.push_back(*std::move(bytes));
            namesRead = true;
        }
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
