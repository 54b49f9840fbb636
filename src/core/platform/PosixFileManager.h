#pragma once
// The file layer on Linux: POSIX calls relative to descriptors, never following a link.
// Size walks and removals of folders run on several threads.

#include "core/platform/FileManager.h"
#include "core/platform/TreeRemover.h"
#include "core/platform/TreeWalker.h"

#include <mutex>
#include <string>
#include <vector>

namespace sweepora {

class PosixFileManager final : public FileManager {
public:
    // threads: for folder walks and removals; 0 uses one per core.
    explicit PosixFileManager(unsigned threads = 0);

    [[nodiscard]] bool fileExistsAtPath(const std::string& path) override;
    [[nodiscard]] bool isDirectory(const std::string& path) override;
    [[nodiscard]] bool isWritableFileAtPath(const std::string& path) override;
    [[nodiscard]] std::vector<std::string> contentsOfDirectory(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> contentsAtPath(const std::string& path, std::uint64_t maxBytes) override;
    [[nodiscard]] std::int64_t allocatedSize(const std::string& path) override;
    [[nodiscard]] std::int64_t totalAllocatedSize(const std::string& path) override;
    // Refuses a relative path, one with "." or ".." components, one outside every grant and a
    // grant folder itself; the components below the grant folder are opened one by one
    // without following links, so a link anywhere on the way is refused.
    [[nodiscard]] RemoveResult removeItem(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> trashDirectory(const Volume& volume) override;

    void addGrant(const std::string& folder) override;
    void clearGrants() override;
    [[nodiscard]] bool isGranted(const std::string& path) const override;

private:
    // The longest grant that holds the path strictly below it; "" when none does.
    [[nodiscard]] std::string grantHolding(const std::string& path) const;

    TreeWalker walker_;
    TreeRemover remover_;
    mutable std::mutex grantsMutex_;
    std::vector<std::string> grants_;
};

} // namespace sweepora
