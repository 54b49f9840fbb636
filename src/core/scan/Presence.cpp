#include "core/scan/Presence.h"

#include "core/scan/JsonText.h"

namespace sweepora {

bool isApplicationPresent(const ScanEnv& env, const char* bundlePath)
{
    return env.fileManager.fileExistsAtPath(env.volume.systemPath(bundlePath));
}

std::string bundlePathOf(const ScanEnv& env, const char* bundlePath)
{
    return env.volume.systemPath(bundlePath);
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
    const auto text = env.fileManager.contentsAtPath(
        env.volume.home(std::string(kChromeDataFolder) + "/Local State"), kMaxJsonFileBytes);
    if (!text)
        return std::nullopt;
    return chromeProfilesFromLocalState(*text);
}

std::optional<std::string> firefoxDefaultProfile(const ScanEnv& env)
{
    const std::string folder = env.volume.home(kFirefoxProfilesFolder);
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        if (name.find("default") != std::string::npos)
            return joinPath(folder, name);
    return std::nullopt;
}

} // namespace sweepora
