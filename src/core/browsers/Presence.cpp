#include "core/browsers/Presence.h"

#include "core/model/JsonText.h"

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

} // namespace sweepora
