#include "core/settings/AccessGrant.h"

#include "core/volume/Paths.h"
#include "core/settings/SettingsModel.h"

namespace sweepora {

namespace {

std::string trimmed(const std::string& path)
{
    return std::string(withoutTrailingSlash(path));
}

} // namespace

std::string AccessGrant::diskPath() const
{
    return trimmed(volume_.systemPath("/"));
}

std::optional<std::string> AccessGrant::resolvedFolder(const std::string& key)
{
    const auto data = defaults_.dataForKey(key);
    if (!data)
        return std::nullopt;
    return Bookmarks::resolveBookmarkData(*data);
}

bool AccessGrant::makeBookMarkURLAccessible(const std::string& key)
{
    return makeBookMarkURLAccessible(key, [](const std::string&) { return true; });
}

// A grant stored for another volume (another --root) or another user's home folder does not
// count: it would open the main window on a home folder the file layer may not touch.
bool AccessGrant::isUserDirAccessible()
{
    return makeBookMarkURLAccessible(SettingsKeys::SaveDirectory,
                                     [this](const std::string& folder) { return isAllowedHomeGrantFolder(folder); });
}

bool AccessGrant::isHDAccessible()
{
    return makeBookMarkURLAccessible(SettingsKeys::SaveDirectoryForHD,
                                     [this](const std::string& folder) { return isAllowedDiskGrantFolder(folder); });
}

bool AccessGrant::isAllowedHomeGrantFolder(const std::string& path) const
{
    const std::string p = trimmed(path);
    // A Linux home has no "/Users" above it: its own folder or the disk.
    const bool users = volume_.layout() == Layout::MacVolume && p == trimmed(volume_.systemPath("/Users"));
    return p == homeFolderPath() || users || p == diskPath();
}

bool AccessGrant::isAllowedDiskGrantFolder(const std::string& path) const
{
    return trimmed(path) == diskPath();
}

std::optional<std::string> AccessGrant::grantHomeFolder(const std::string& picked)
{
    return grant(picked, false);
}

std::optional<std::string> AccessGrant::grantWholeDisk(const std::string& picked)
{
    return grant(picked, true);
}

std::optional<std::string> AccessGrant::grant(const std::string& picked, bool wholeDisk)
{
    const std::string folder = trimmed(picked);
    if (!(wholeDisk ? isAllowedDiskGrantFolder(folder) : isAllowedHomeGrantFolder(folder)))
        return "the folder cannot be confirmed: " + folder;
    std::string error;
    const auto data = Bookmarks::bookmarkData(folder, error);
    if (!data)
        return error;
    if (wholeDisk)
        defaults_.setData(SettingsKeys::SaveDirectoryForHD, *data);
    defaults_.setData(SettingsKeys::SaveDirectory, *data);
    defaults_.synchronize();
    // The pick itself gives access for the rest of this run.
    if (!bookmarks_.startAccessingSecurityScopedResource(folder))
        return "access could not be started: " + folder;
    return std::nullopt;
}

} // namespace sweepora
