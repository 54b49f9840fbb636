/*
 * Turns a Falkon profiles folder into an ordered list of full profile paths. falkonProfilesIn
 * collects and sorts the real folders, then puts one in front: the name namedStartProfile accepts
 * from "profiles.ini", or else "default" if it is there. The text goes through startProfileNamed
 * and then the name and folder checks before it becomes part of a returned path, and a refused
 * name costs a log line, not the list.
 */
#include "core/browsers/FalkonProfiles.h"

#include "core/browsers/ProfilesIni.h"

#include <algorithm>

namespace sweepora {

std::optional<std::string> startProfileNamed(std::string_view iniText)
{
    // A "Profiles" section without the key does not end the search, so a later section of the same
    // name can still supply it.
    for (const auto& section : parseIni(iniText)) {
        if (section.name != "Profiles")
            continue;
        const std::string* value = section.value("startProfile");
        if (!value)
            continue;
        // The size test keeps a lone quote character from counting as both the opening and the
        // closing one. A five-character "a b" with its quotes becomes substr(1, 3), which is a b.
        std::string name = *value;
        // Qt writes a text that could be read as something else within quotes.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        return name;
    }
    return std::nullopt;
}

namespace {

void logLine(const ScanEnv& env, const std::string& line)
{
    if (env.log)
        env.log->log(line);
}

// Accepts a name that stays one path component: a slash or ".." could lead out of the profiles
// folder, and a NUL would end the path early in a system call.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The start profile "profiles.ini" names, when it may be used; why not in the log.
std::optional<std::string> namedStartProfile(const ScanEnv& env, const std::string& profilesFolder)
{
    const std::string ini = joinPath(profilesFolder, "profiles.ini");
    // A missing file is an ordinary state and is not logged, nor is a file that names no start
    // profile.
    if (!env.fileManager.fileExistsAtPath(ini))
        return std::nullopt;
    const auto passOver = [&](const std::string& why) -> std::optional<std::string> {
        logLine(env, "Passed over " + ini + " in looking for the profile Falkon starts with: " + why);
        return std::nullopt;
    };
    const auto text = env.fileManager.contentsAtPath(ini, kMaxProfilesIniBytes);
    if (!text)
        return passOver("it is larger than 1 MiB or cannot be read");
    if (const auto problem = notIniText(*text))
        return passOver(*problem);
    const auto name = startProfileNamed(*text);
    if (!name)
        return std::nullopt;
    if (!isPlainName(*name))
        return passOver("\"" + *name + "\" is not a folder name");
    const std::string folder = joinPath(profilesFolder, *name);
    if (!env.fileManager.isDirectory(folder))
        return passOver("\"" + *name + "\" is " +
                        (env.fileManager.fileExistsAtPath(folder) ? "not a folder (a link or a file)" : "not there"));
    return *name;
}

} // namespace

std::vector<std::string> falkonProfilesIn(const ScanEnv& env, const std::string& profilesFolder)
{
    std::vector<std::string> names;
    // isPlainName comes first because front() needs a name that is not empty.
    for (auto& name : env.fileManager.contentsOfDirectory(profilesFolder))
        if (isPlainName(name) && name.front() != '.' && env.fileManager.isDirectory(joinPath(profilesFolder, name)))
            names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    // A start profile the file names is a real folder there, even one with a hidden name.
    if (const auto named = namedStartProfile(env, profilesFolder)) {
        // Erasing first keeps the start profile from appearing twice. A hidden one was never
        // listed, so erase finds nothing and the insert alone adds it.
        std::erase(names, *named);
        names.insert(names.begin(), *named);
    } else if (const auto at = std::find(names.begin(), names.end(), kFalkonDefaultProfile); at != names.end()) {
        // Brings "default" forward and keeps the others sorted: a, b, default becomes default, a,
        // b.
        std::rotate(names.begin(), at, at + 1);
    }
    std::vector<std::string> folders;
    folders.reserve(names.size());
    for (const auto& name : names)
        folders.push_back(joinPath(profilesFolder, name));
    return folders;
}

} // namespace sweepora
