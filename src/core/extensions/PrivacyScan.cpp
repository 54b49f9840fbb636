#include "core/extensions/PrivacyScan.h"

#include "core/model/JsonText.h"
#include "core/browsers/Presence.h"

#include <algorithm>
#include <cctype>

namespace sweepora {

namespace {

void removeEvery(std::string& text, std::string_view part)
{
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out.append(text, from, at - from);
        from = at + part.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// "." and ".." resolved on the text alone; links play no part.
std::string lexicallyNormal(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const auto part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (auto part : parts) {
        out += '/';
        out += part;
    }
    return out.empty() ? "/" : out;
}

std::optional<Json> readJsonObject(const ScanEnv& env, const std::string& path)
{
    const auto text = env.fileManager.contentsAtPath(path, kMaxJsonFileBytes);
    if (!text)
        return std::nullopt;
    return parseJsonObject(*text);
}

// The locale folder whose messages name the extension: English first, else the first listed.
std::optional<std::string> chosenLocaleFolder(const ScanEnv& env, const std::string& locales)
{
    for (const char* preferred : {"en", "en_US", "en_GB"}) {
        const std::string folder = joinPath(locales, preferred);
        if (env.fileManager.fileExistsAtPath(folder))
            return folder;
    }
    auto listed = PrivacyScan::getUrlListAt(env, locales);
    if (listed.empty())
        return std::nullopt;
    return std::move(listed.front());
}

// The translated name, or the name as written when no message is found.
std::string resolvedName(const ScanEnv& env, const std::string& versionFolder, const std::string& name)
{
    const auto locale = chosenLocaleFolder(env, joinPath(versionFolder, "_locales"));
    if (!locale)
        return name;
    const auto messages = readJsonObject(env, joinPath(*locale, "messages.json"));
    if (!messages)
        return name;
    const std::string key = PrivacyScan::messageKeyFor(name);
    if (auto message = stringAtKeyPath(*messages, {key, "message"}))
        return *std::move(message);
    return name;
}

// The record for one version folder, when its manifest gives a name and a version.
std::optional<ExtensionRecord> chromeRecord(const ScanEnv& env, const std::string& idFolder,
                                            const std::string& versionFolder, const ProfileFolder& profile)
{
    // A version folder left empty by an update, or a plain file, is not an installed version.
    if (PrivacyScan::getUrlListAt(env, versionFolder).empty())
        return std::nullopt;
    const std::string manifestPath = joinPath(versionFolder, "manifest.json");
    if (!env.fileManager.fileExistsAtPath(manifestPath))
        return std::nullopt;
    const auto manifest = readJsonObject(env, manifestPath);
    if (!manifest)
        return std::nullopt;
    auto name = stringAtKeyPath(*manifest, {"name"});
    auto version = stringAtKeyPath(*manifest, {"version"});
    if (!name || !version)
        return std::nullopt;
    if (name->starts_with("__MSG_")) {
        if (!env.fileManager.fileExistsAtPath(joinPath(versionFolder, "_locales")))
            return std::nullopt;
        name = resolvedName(env, versionFolder, *name);
    }
    return ExtensionRecord{idFolder, *std::move(version), *std::move(name), profile.displayName};
}

} // namespace

std::vector<std::string> PrivacyScan::getUrlListAt(const ScanEnv& env, const std::string& folder)
{
    std::vector<std::string> urls;
    for (const auto& name : env.fileManager.contentsOfDirectory(folder))
        urls.push_back(joinPath(folder, name));
    return urls;
}

std::string PrivacyScan::messageKeyFor(const std::string& name)
{
    std::string key = name;
    removeEvery(key, "__");
    removeEvery(key, "MSG_");
    if (key.find('_') != std::string::npos)
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::optional<std::vector<ExtensionRecord>> PrivacyScan::getChromeExtensionList(const ScanEnv& env,
                                                                               const Browser& browser)
{
    const auto profiles = profileFoldersOf(env, browser);
    if (!profiles)
        return std::nullopt;
    std::vector<ExtensionRecord> records;
    const char* folder = layoutOf(browser, env.volume.layout()).extensionsFolder;
    for (const auto& profile : *profiles) {
        const std::string extensions = joinPath(profile.folder, folder ? folder : "Extensions");
        for (const auto& idFolder : getUrlListAt(env, extensions))
            for (const auto& versionFolder : getUrlListAt(env, idFolder))
                if (auto record = chromeRecord(env, idFolder, versionFolder, profile))
                    records.push_back(*std::move(record));
    }
    return records;
}

std::optional<std::string> PrivacyScan::addonLocationInside(const ScanEnv& env, const std::string& profileFolder,
                                                            const std::string& location)
{
    // The location is a path of the scanned volume, so only an absolute one can be placed.
    if (location.empty() || location.front() != '/' || location.find('\0') != std::string::npos)
        return std::nullopt;
    const std::string real = lexicallyNormal(env.volume.systemPath(location));
    const std::string profile = lexicallyNormal(profileFolder);
    if (real.size() <= profile.size() + 1 || real.compare(0, profile.size(), profile) != 0 ||
        real[profile.size()] != '/')
        return std::nullopt;
    // Every folder on the way down, the profile's own included, must be a real folder: a link
    // would put the location somewhere else than the text says.
    for (std::string folder = parentPath(real);; folder = parentPath(folder)) {
        if (!env.fileManager.isDirectory(folder))
            return std::nullopt;
        if (folder.size() <= profile.size())
            break;
    }
    return real;
}

std::vector<ExtensionRecord> PrivacyScan::getFirefoxExtensionList(const ScanEnv& env, const Browser& browser)
{
    std::vector<ExtensionRecord> records;
    // The add-ons of the profile in use, as the category's other items are.
    for (const auto& profileFolder : profileFoldersOf(env, browser).value_or(std::vector<ProfileFolder>{})) {
        const std::string& profile = profileFolder.folder;
        const std::string databasePath = joinPath(profile, "extensions.json");
        if (!env.fileManager.fileExistsAtPath(databasePath))
            continue;
        const auto database = readJsonObject(env, databasePath);
        if (!database)
            continue;
        const auto addons = database->find("addons");
        if (addons == database->end() || !addons->is_array())
            continue;
        for (const auto& addon : *addons) {
            if (!addon.is_object())
                continue;
            const auto descriptor = addon.find("descriptor");
            const bool hasDescriptor = descriptor != addon.end() && !descriptor->is_null();
            auto location = stringAtKeyPath(addon, {hasDescriptor ? "descriptor" : "path"});
            auto name = stringAtKeyPath(addon, {"defaultLocale", "name"});
            auto version = stringAtKeyPath(addon, {"version"});
            if (!location || !name || !version || *name == "Default")
                continue;
            // Built-in and system add-ons live in the application bundle; only what the
            // profile itself holds may ever be offered for removal.
            auto inside = addonLocationInside(env, profile, *location);
            if (!inside)
                continue;
            // One of several profiles of a data folder is told by its name.
            records.push_back({*std::move(inside), *std::move(version), *std::move(name),
                               profileFolder.displayName.empty() ? "Default" : profileFolder.displayName});
        }
    }
    return records;
}

std::vector<std::string> PrivacyScan::getSafariExtensionList(const ScanEnv& env, const Browser& browser)
{
    const char* folder = layoutOf(browser, env.volume.layout()).extensionsFolder;
    return folder ? getUrlListAt(env, env.volume.home(folder)) : std::vector<std::string>{};
}

} // namespace sweepora
