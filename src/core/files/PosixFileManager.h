#pragma once
// The file layer on Linux: POSIX calls relative to descriptors, never following a link.
// Paths below the home folder are reached from its held descriptor; only they can be removed.
// Size walks and removals of folders run on several threads.

#include "core/files/FileManager.h"
#include "core/files/TreeRemover.h"
#include "core/files/TreeWalker.h"

#include <sys/stat.h>

#include <memory>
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
    [[nodiscard]] std::optional<unsigned> ownerOf(const std::string& path) override;
    [[nodiscard]] bool isWritableFileAtPath(const std::string& path) override;
    [[nodiscard]] std::vector<std::string> contentsOfDirectory(const std::string& path) override;
    [[nodiscard]] std::optional<std::string> contentsAtPath(const std::string& path, std::uint64_t maxBytes) override;
    [[nodiscard]] std::int64_t allocatedSize(const std::string& path) override;
    [[nodiscard]] SizeResult totalAllocatedSize(const std::string& path) override;
    // One parallel walk of every folder among the paths; paths below the home are nested in
    // one another only with other paths below it, and other paths only with each other.
    void totalAllocatedSizes(const std::vector<std::string>& paths,
                             const std::function<void(std::size_t, SizeResult)>& report) override;
    // Refuses a relative path, one with "." or ".." components, one that is not strictly below
    // the home folder, one outside every grant and a grant folder itself; the components below
    // the home are opened one by one from its descriptor without following links, so a link
    // anywhere on the way is refused.
    [[nodiscard]] RemoveResult removeItem(const std::string& path) override;
    // By the same rules, the paths that lie apart side by side on the removal's threads.
    [[nodiscard]] bool removeItems(const std::vector<std::string>& paths, const std::function<bool()>& stopped,
                                   const std::function<void(std::size_t, RemoveResult)>& report) override;
    [[nodiscard]] RemoveResult checkRemoval(const std::string& path) override;
    [[nodiscard]] OpenedParent openParentForChange(const std::string& path) override;
    [[nodiscard]] RemoveResult replaceFileContents(const std::string& path, std::string_view bytes) override;
    void useHome(std::shared_ptr<const HomeFolder> home) override;
    [[nodiscard]] std::optional<std::string> trashDirectory(const Volume& volume) override;

    void addGrant(const std::string& folder) override;
    void clearGrants() override;
    [[nodiscard]] bool isGranted(const std::string& path) const override;

private:
    // Where a path lies: the home itself, below it (relative to it), in a home that could not
    // be opened (nothing is there), or elsewhere (read by path).
    struct Place {
        enum class Kind { Home, BelowHome, Unreachable, Elsewhere };
        Kind kind = Kind::Elsewhere;
        std::string path;      // without trailing slashes
        std::string relative;  // BelowHome: the part below the home
        std::shared_ptr<const HomeFolder> home;
    };
    [[nodiscard]] std::shared_ptr<const HomeFolder> home() const;
    [[nodiscard]] Place locate(const std::string& path) const;
    // The folder holding a BelowHome place, from the home's descriptor; -1 with the reason.
    [[nodiscard]] static int openParent(const Place& place, std::string& name, RemoveResult& result);
    // lstat and open(O_NOFOLLOW) that reach paths below the home through its descriptor.
    [[nodiscard]] bool statAt(const std::string& path, struct stat& st);
    [[nodiscard]] int openAt(const std::string& path, int flags);
    // The first steps of a size: the size itself when the path is no folder to walk (missing,
    // unreadable, not a folder), else -1 and the open folder in `fd`.
    [[nodiscard]] std::optional<SizeResult> sizeWithoutWalk(const std::string& path, int& fd);

    // The longest grant that holds the path strictly below it; "" when none does.
    [[nodiscard]] std::string grantHolding(const std::string& path) const;

    TreeWalker walker_;
    TreeRemover remover_;
    mutable std::mutex grantsMutex_;
    std::vector<std::string> grants_;
    std::shared_ptr<const HomeFolder> home_;
};

} // namespace sweepora
