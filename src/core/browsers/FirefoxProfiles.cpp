/*
 * Reads the ini files of a Firefox-made browser and turns the folders they name into checked
 * profile paths. firefoxProfilesIn asks profileInUseIn for the profile in use, then adds the other
 * entries of "profiles.ini" in file order. Both routes go through checkNamedProfile, which tests
 * the written text first and the folders on disk afterwards, and readProfilesIni, which yields
 * sections or logs why it cannot.
 */
#include "core/browsers/FirefoxProfiles.h"

#include <algorithm>

namespace sweepora {

namespace {

bool isBelow(const std::string& path, const std::string& folder)
{
    // Demands a slash right after the folder and at least one character behind it: "/a/b" is below
    // "/a", while "/ab/c", "/a/" and "/a" are not.
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

void logSkipped(const ScanEnv& env, const std::string& written, const std::string& iniFile, const std::string& why)
{
    if (env.log)
        env.log->log("Skipped the profile \"" + written + "\" that " + iniFile + " names: " + why);
}

} // namespace

std::optional<std::vector<IniSection>> readProfilesIni(const ScanEnv& env, const std::string& path)
{
    if (!env.fileManager.fileExistsAtPath(path))
        return std::nullopt;
    const auto text = env.fileManager.contentsAtPath(path, kMaxProfilesIniBytes);
    std::optional<std::string> problem;
    // A failed read does not say why. An allocated size above the limit settles it; otherwise the
    // message leaves both reasons open.
    if (!text)
        problem = env.fileManager.allocatedSize(path) > static_cast<std::int64_t>(kMaxProfilesIniBytes)
                      ? "it is larger than 1 MiB"
                      : "it is larger than 1 MiB or cannot be read";
    else
        problem = notIniText(*text);
    if (problem) {
        if (env.log)
            env.log->log("Passed over " + path + " in looking for the profile in use: " + *problem);
        return std::nullopt;
    }
    return parseIni(*text);
}

ProfileCheck checkNamedProfile(const ScanEnv& env, const std::string& iniFolder, const NamedProfile& named)
{
    const bool absolute = named.path.starts_with('/');
    if (named.path.find('\0') != std::string::npos)
        return {std::nullopt, "its path holds a NUL byte"};
    // The two flags must differ. If both are true, an absolute path claims to be relative; if both
    // are false, a relative path claims to be absolute.
    if (absolute == named.relative)
        return {std::nullopt, absolute ? "an absolute path marked IsRelative=1" : "a relative path marked IsRelative=0"};
    std::string cleaned;
    // Walks the parts between slashes and drops empty and "." ones, so "a//./b" keeps a and b. The
    // condition is <= so that the last part, or the single empty part of an empty path, gets its
    // turn; start then becomes size + 1 and ends the loop.
    for (std::size_t start = 0; start <= named.path.size();) {
        auto end = named.path.find('/', start);
        if (end == std::string::npos)
            end = named.path.size();
        const std::string_view part = std::string_view(named.path).substr(start, end - start);
        if (part == "..")
            return {std::nullopt, "its path holds \"..\""};
        if (!part.empty() && part != ".")
            cleaned = joinPath(cleaned, part);
        start = end + 1;
    }
    if (cleaned.empty())
        return {std::nullopt, "its path names no folder"};
    // An absolute path is placed below the scanned volume's root, which need not be the root of
    // the running system.
    const std::string path = named.relative ? joinPath(iniFolder, cleaned) : env.volume.systemPath("/" + cleaned);
    if (!isBelow(path, iniFolder))
        return {std::nullopt, "it lies outside " + iniFolder};
    // Each folder from the ini files' folder down is a real one: a link would put the profile
    // elsewhere than the text says.
    std::vector<std::string> down;
    // Collects from the profile upwards, then reverses. For an ini folder "/f" and a profile
    // "/f/P/x" the checks run on "/f/P" and then "/f/P/x", so the reason given concerns the
    // topmost folder that fails.
    for (std::string folder = path; folder.size() > iniFolder.size(); folder = parentPath(folder))
        down.push_back(folder);
    std::reverse(down.begin(), down.end());
    for (const auto& folder : down) {
        if (!env.fileManager.fileExistsAtPath(folder))
            return {std::nullopt, "it is not there"};
        if (!env.fileManager.isDirectory(folder))
            return {std::nullopt, folder == path ? "it is a link or a file, not a folder"
                                                 : "a folder on its way is a link or a file: " + folder};
    }
    return {path, {}};
}

std::vector<FirefoxProfile> firefoxProfilesIn(const ScanEnv& env, const DataFolderPaths& data)
{
    const std::string& iniFolder = data.profilesIniFolder.empty() ? data.folder : data.profilesIniFolder;
    const std::string iniFile = joinPath(iniFolder, "profiles.ini");
    const auto inUse = profileInUseIn(env, data);
    const auto sections = readProfilesIni(env, iniFile);
    std::vector<ListedProfile> listed;
    if (sections)
        listed = profilesListedBy(*sections);

    std::vector<FirefoxProfile> profiles;
    if (inUse) {
        // Its name is that of the section that lists it, if one does.
        std::string name = lastPathComponent(*inUse);
        // Refusals are not logged here, because the loop over the same entries further down logs
        // them. An entry with an empty name is passed over, so a later section for the same folder
        // may still give the name.
        for (const auto& entry : listed)
            if (const auto check = checkNamedProfile(env, iniFolder, entry.where);
                check.folder == *inUse && !entry.name.empty()) {
                name = entry.name;
                break;
            }
        profiles.push_back({*inUse, std::move(name)});
    }
    std::vector<std::string> named;  // the folders the sections named so far
    for (const auto& entry : listed) {
        const auto check = checkNamedProfile(env, iniFolder, entry.where);
        if (!check.folder) {
            logSkipped(env, entry.where.path, iniFile, check.problem);
            continue;
        }
        if (std::find(named.begin(), named.end(), *check.folder) != named.end()) {
            logSkipped(env, entry.where.path, iniFile, "an earlier section names the same folder");
            continue;
        }
        // Recorded before the test for the profile in use, so a second section that names that
        // profile's folder is also reported as a repeat.
        named.push_back(*check.folder);
        // check.folder is set at this point, so without a profile in use the comparison is false
        // and the entry is kept.
        if (check.folder == inUse)
            continue;
        profiles.push_back({*check.folder, entry.name.empty() ? lastPathComponent(*check.folder) : entry.name});
    }
    return profiles;
}

} // namespace sweepora
