#pragma once
// The home-folder and whole-disk grants: which folders the pick may confirm, storing the
// pick as a bookmark, and switching the stored grant on again at start.

#include "core/system/Bookmarks.h"
#include "core/system/UserDefaults.h"
#include "core/volume/Volume.h"

#include <optional>
#include <string>

namespace sweepora {

class AccessGrant {
public:
    AccessGrant(Volume volume, UserDefaults& defaults, Bookmarks& bookmarks)
        : volume_(std::move(volume)), defaults_(defaults), bookmarks_(bookmarks)
    {
    }

    // The home-folder path of the volume: "/Users/<login>", or the Linux home.
    [[nodiscard]] std::string homeFolderPath() const { return volume_.homeUrl(); }
    // The volume's "/" (its root folder).
    [[nodiscard]] std::string diskPath() const;

    // The stored home-folder grant resolves, covers this volume's home folder (it is that
    // folder, "/Users" or "/" of the volume) and is now active. Whether the home folder is
    // writable plays no part: a grant given once holds at every later start.
    [[nodiscard]] bool isUserDirAccessible();
    // The same for the whole-disk grant.
    [[nodiscard]] bool isHDAccessible();
    // Resolves the bookmark stored under the key and starts access to its folder.
    [[nodiscard]] bool makeBookMarkURLAccessible(const std::string& key);
    // The same, only when the resolved folder is one the predicate accepts.
    template <typename Accept>
    [[nodiscard]] bool makeBookMarkURLAccessible(const std::string& key, Accept accept);

    // The home-folder pick may confirm the home-folder path, "/Users" (on a macOS volume) and "/".
    [[nodiscard]] bool isAllowedHomeGrantFolder(const std::string& path) const;
    // The whole-disk pick may confirm "/" only.
    [[nodiscard]] bool isAllowedDiskGrantFolder(const std::string& path) const;

    // A confirmed pick: stores its bookmark under "SaveDirectory" and starts access.
    // Returns the error when the bookmark could not be made; an earlier grant then stays.
    [[nodiscard]] std::optional<std::string> grantHomeFolder(const std::string& picked);
    // The same for the whole disk, stored under "SaveDirectoryForHD" and "SaveDirectory".
    [[nodiscard]] std::optional<std::string> grantWholeDisk(const std::string& picked);

    [[nodiscard]] const Volume& volume() const { return volume_; }

private:
    [[nodiscard]] std::optional<std::string> resolvedFolder(const std::string& key);
    [[nodiscard]] std::optional<std::string> grant(const std::string& picked, bool wholeDisk);

    Volume volume_;
    UserDefaults& defaults_;
    Bookmarks& bookmarks_;
};

template <typename Accept>
bool AccessGrant::makeBookMarkURLAccessible(const std::string& key, Accept accept)
{
    const auto folder = resolvedFolder(key);
    return folder && accept(*folder) && bookmarks_.startAccessingSecurityScopedResource(*folder);
}

} // namespace sweepora
