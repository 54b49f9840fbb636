#pragma once
// Bookmarks in place of security-scoped bookmarks: the data names a folder by path, device
// and inode, so a folder removed and made again under the same name no longer resolves.
// Starting access adds the folder to the grants the file layer enforces.

#include "core/files/FileManager.h"

#include <optional>
#include <string>

namespace sweepora {

class Bookmarks {
public:
    explicit Bookmarks(FileManager& fileManager) : fileManager_(fileManager) {}

    // The bookmark data (text) of an existing folder; nullopt with the reason in error.
    [[nodiscard]] static std::optional<std::string> bookmarkData(const std::string& folder, std::string& error);
    // The folder a bookmark names, if it still exists as the same folder (same device and inode).
    [[nodiscard]] static std::optional<std::string> resolveBookmarkData(const std::string& data);

    // Removal below the folder is allowed from now until the process ends.
    [[nodiscard]] bool startAccessingSecurityScopedResource(const std::string& folder);

private:
    FileManager& fileManager_;
};

} // namespace sweepora
