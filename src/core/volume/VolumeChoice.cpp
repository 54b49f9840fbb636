/*
 * Decides which volume to scan from the options given, the running user and what exists on the
 * machine. A missing layout is worked out from the root and the login; a Linux home then gets its
 * base folders and command search path from the environment. Values that cannot be used add a
 * warning and do not stop the choice. The choice can also be written as command-line words and
 * read back from them, so the two functions at the end must know the same options.
 */
#include "core/volume/VolumeChoice.h"

#include "core/volume/PasswordDatabase.h"
#include "core/volume/Paths.h"
#include "core/volume/UserFolders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace sweepora {

std::optional<Layout> layoutNamed(const std::string& name)
{
    if (name == "mac")
        return Layout::MacVolume;
    if (name == "linux")
        return Layout::LinuxHome;
    return std::nullopt;
}

// A root other than "/" is taken as a macOS volume. For "/" itself, the presence of /Users/<login>
// decides.
Layout chooseLayout(const std::string& root, const std::string& login)
{
    if (!rootPrefix(root).empty())
        return Layout::MacVolume;
    struct stat st {};
    // lstat() lets a link count as present, even one whose target is missing.
    return lstat(("/Users/" + login).c_str(), &st) == 0 ? Layout::MacVolume : Layout::LinuxHome;
}

namespace {

// The part of `path` strictly below `home`, when it is an absolute path there without "." or "..".
std::optional<std::string> belowHome(const std::string& path, const std::string& home)
{
    const std::string clean(withoutTrailingSlash(path));
    const std::string base(withoutTrailingSlash(home));
    // The character after the shared start must be a slash: "/home/anna2/x" is not below
    // "/home/anna". The size test keeps that index in range and turns away the home itself.
    if (clean.size() <= base.size() + 1 || clean.compare(0, base.size(), base) != 0 || clean[base.size()] != '/')
        return std::nullopt;
    const std::string relative = clean.substr(base.size() + 1);
    for (std::size_t start = 0; start <= relative.size();) {
        auto end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        // Trailing slashes are already gone, so an empty part means a doubled slash inside the
        // path.
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        start = end + 1;
    }
    return relative;
}

} // namespace

// For the home "/home/anna", XDG_CONFIG_HOME=/home/anna/conf sets `config` to "conf", while
// /etc/conf keeps ".config" and adds a warning. The variables come in through a function, so the
// result depends only on the arguments.
LinuxFolders linuxFoldersOf(const std::string& home, const Environment& variable, std::vector<std::string>& warnings)
{
    LinuxFolders folders;
    const std::pair<const char*, std::string*> bases[] = {
        {"XDG_CONFIG_HOME", &folders.config},
        {"XDG_CACHE_HOME", &folders.cache},
        {"XDG_DATA_HOME", &folders.data},
        {"XDG_STATE_HOME", &folders.state}};
    for (const auto& [name, folder] : bases) {
        const auto value = variable(name);
        // Unset and empty count the same: the default stays, without a warning.
        if (!value || value->empty())
            continue;
        if (auto relative = belowHome(*value, home))
            *folder = *std::move(relative);
        else
            warnings.push_back(std::string(name) + "=" + *value + " is not a folder below the home folder " + home +
                               "; ~/" + *folder + " is read instead");
    }
    if (const auto path = variable("PATH")) {
        for (std::size_t start = 0; start <= path->size();) {
            auto end = path->find(':', start);
            if (end == std::string::npos)
                end = path->size();
            const std::string folder = path->substr(start, end - start);
            // Empty and relative entries depend on the current folder and are left out; the others
            // keep their order.
            if (!folder.empty() && folder.front() == '/')
                folders.searchPath.push_back(folder);
            start = end + 1;
        }
    }
    return folders;
}

Volume chooseVolume(const VolumeChoice& choice, std::vector<std::string>& warnings)
{
    const std::string current = Volume::currentLoginName();
    const std::string login = choice.user.value_or(current);
    // The argument of value_or() is evaluated first, so chooseLayout() runs even when a layout was
    // given.
    const Layout layout = choice.layout.value_or(chooseLayout(choice.root, login));
    if (layout == Layout::MacVolume) {
        if (choice.home)
            warnings.push_back("--home names a Linux home; this is the macOS volume at " + choice.root +
                               " (--layout linux reads the home)");
        return Volume(choice.root, login);
    }
    // A named home wins. The running user's home honours $HOME; another login's comes from the
    // password database. A login without an entry leaves "", which HomeFolder::openFolder() later
    // reports as BadLogin.
    std::string home;
    if (choice.home)
        home = *choice.home;
    else if (login == current)
        home = userHomeFolder();
    else
        home = passwordDatabaseHomeFolderOf(login).value_or("");
    // This is the environment of the running process even when another login is scanned; base
    // folders outside that login's home are then replaced by the defaults, with a warning.
    const Environment environment = [](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    };
    LinuxFolders folders = linuxFoldersOf(home, environment, warnings);
    return Volume::linuxHome(choice.root, home, login, std::move(folders));
}

std::vector<std::string> volumeArguments(const Volume& volume)
{
    // The layout is named: the choice made without it could differ at the next start.
    std::vector<std::string> words = {"--root", volume.rootFolder(), "--user", volume.user()};
    // homeUrl() gives the resolved folder once the home is open, so the words then name that
    // folder and not the path first given.
    if (volume.layout() == Layout::LinuxHome)
        words.insert(words.end(), {"--layout", "linux", "--home", volume.homeUrl()});
    else
        words.insert(words.end(), {"--layout", "mac"});
    return words;
}

// Accepts "--root=/x" as well as "--root /x". One unknown option, unknown layout or missing value
// rejects the whole line; of a repeated option the last value counts.
std::optional<VolumeChoice> volumeChoiceFromArguments(int argc, char** argv)
{
    VolumeChoice choice;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string_view name = arg;
        std::optional<std::string> value;
        // Splits at the first "=", so "--home=/a=b" gives the value "/a=b".
        if (const auto equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = std::string(arg.substr(equals + 1));
        } else if (i + 1 < argc) {
            // Steps over the value, so the loop does not read it as an option.
            value = argv[++i];
        }
        if (!value)
            return std::nullopt;
        if (name == "--root")
            choice.root = *value;
        else if (name == "--user")
            choice.user = *value;
        else if (name == "--home")
            choice.home = *value;
        else if (name == "--layout" && layoutNamed(*value))
            choice.layout = layoutNamed(*value);
        else
            return std::nullopt;
    }
    return choice;
}

} // namespace sweepora
