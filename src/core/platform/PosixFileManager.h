#pragma once
// The file layer on Linux: POSIX calls relative to descriptors, never following a link.

#include "core/platform/FileManager.h"

#include <mutex>
#include <string>
#include <vector>

namespace sweepora {

class PosixFileManager final : public FileManager {
public:
    PosixFileManager() = default;

    [[nodiscard]] bool fileExistsAtPath(const std::string& path) override;
    [[nodiscard]] bool isDirectory(const std::string& path) override;
    [[nodiscard]] bool isWritableFileAtPath(const std::string& path) override;
    [[nodiscard]] std::vector<std::string> contentsOfDirectory(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> contentsAtPath(const std::string& path, std::uint64_t maxBytes) override;
    [[nodiscard]] std::int64_t allocatedSize(const std::string& path) override;
    [[nodiscard]] std::int64_t totalAllocatedSize(const std::string& path) override;
    [[nodiscard]] RemoveResult removeItem(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> trashDirectory(const Volume& volume) override;

    void addGrant(const std::string& folder) override;
    void clearGrants() override;
    [[nodiscard]] bool isGranted(const std::string& path) const override;

private:
    mutable std::mutex grantsMutex_;
    std::vector<std::string> grants_;
};

} // namespace sweepora
