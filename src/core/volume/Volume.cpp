/*
 * Builds the paths that are read from a volume, for both layouts. Locations in the home start from
 * homeUrl(), which gives the path as named until openHome() has succeeded and the resolved folder
 * after that. System locations are put below the root instead.
 */
#include "core/volume/Volume.h"

#include "core/volume/PasswordDatabase.h"
#include "core/volume/Paths.h"

#include <unistd.h>

#include <utility>

namespace sweepora {

Volume::Volume(std::string root, std::string user) : root_(rootPrefix(root)), user_(std::move(user)) {}

Volume Volume::linuxHome(std::string root, std::string home, std::string user, LinuxFolders folders)
{
    Volume volume(std::move(root), std::move(user));
    volume.layout_ = Layout::LinuxHome;
    volume.linuxHome_ = std::string(withoutTrailingSlash(home));
    volume.linux_ = std::move(folders);
    return volume;
}

std::string Volume::description() const
{
    if (layout_ == Layout::LinuxHome)
        return "This computer (" + homeUrl() + ")";
    return "macOS volume at " + rootFolder();
}

std::string Volume::currentLoginName()
{
    return passwordDatabaseLoginName().value_or(std::to_string(getuid()));
}

std::string Volume::systemPath(std::string_view macPath) const
{
    // The root "/" is kept as "", so "/Applications" stays as it is; below "/mnt/mac" it becomes
    // "/mnt/mac/Applications".
    std::string out = root_;
    if (macPath.empty() || macPath.front() != '/')
        out += '/';
    out += macPath;
    return out;
}

std::shared_ptr<const HomeFolder> Volume::openHome() const
{
    // The result is stored even when opening failed, so a later call returns the same failure and
    // does not try again. Storing through state_ works in a const method and reaches every copy.
    if (!state_->home)
        state_->home = layout_ == Layout::LinuxHome ? HomeFolder::openFolder(linuxHome_) : HomeFolder::open(root_, user_);
    return state_->home;
}

std::string Volume::homeUrl() const
{
    if (state_->home && state_->home->isOpen())
        return state_->home->path();
    if (layout_ == Layout::LinuxHome)
        return linuxHome_;
    return systemPath("/Users/" + user_);
}

std::string Volume::home(std::string_view relative) const
{
    const std::pair<std::string_view, const std::string*> bases[] = {
        {"$XDG_CONFIG_HOME", &linux_.config},
        {"$XDG_CACHE_HOME", &linux_.cache},
        {"$XDG_DATA_HOME", &linux_.data},
        {"$XDG_STATE_HOME", &linux_.state}};
    // The name must end there or be followed by "/", so "$XDG_CACHE_HOMES" does not match. For the
    // home "/home/anna" and the default folders, "$XDG_CACHE_HOME/x" gives "/home/anna/.cache/x".
    for (const auto& [name, folder] : bases)
        if (relative.starts_with(name) && (relative.size() == name.size() || relative[name.size()] == '/'))
            return joinPath(joinPath(homeUrl(), *folder), relative.substr(name.size()));
    return joinPath(homeUrl(), relative);
}

} // namespace sweepora
