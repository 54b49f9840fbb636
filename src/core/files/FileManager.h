#pragma once
// The file-system services the system calls on: existence, listings, allocated sizes,
// reading small files and permanent removal. The POSIX implementation works relative to
// descriptors and never follows a symbolic link; removal is refused outside the grants.

#include "core/volume/HomeFolder.h"
#include "core/volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

enum class RemoveResult {
    Removed,          // the path, and everything below it, is gone
    NotFound,         // nothing was there
    Refused,          // outside the home or the active grants, or a path with "." or ".." components
    ThroughLink,      // a folder on the way to it is a symbolic link
    OtherFileSystem,  // a folder below it lies on another file system and was left whole
    ReadOnly,         // the file system or the permissions do not allow the change
    Failed,           // something else could not be removed (what could be removed is gone)
    Cancelled,        // the clean was cancelled while it removed this (what went is gone)
};

// Why a path stayed, for the user: "refused as a link", "on another file system", ...
[[nodiscard]] const char* describe(RemoveResult result);
// Removed and NotFound are what a clean wants; the rest mean that something stayed.
[[nodiscard]] inline bool isCleaned(RemoveResult result)
{
    return result == RemoveResult::Removed || result == RemoveResult::NotFound;
}

// A size walk's outcome: what could be read, and whether everything could.
struct SizeResult {
    std::int64_t bytes = 0;
    bool complete = true;
};

// A folder below the home, opened for a change to one of its entries.
struct OpenedParent {
    int fd = -1;                                 // the folder, owned by the caller; -1 unless Removed
    std::string name;                            // the entry inside it
    RemoveResult result = RemoveResult::Refused; // Removed: opened, and the change is allowed
};

class FileManager {
public:
    virtual ~FileManager() = default;

    // True when something (a file, a folder, a link) is at the path; links are not followed.
    [[nodiscard]] virtual bool fileExistsAtPath(const std::string& path) = 0;
    // True for a folder; a link to a folder is not one.
    [[nodiscard]] virtual bool isDirectory(const std::string& path) = 0;
    // The user id that owns the entry (links not followed); nothing when it cannot be asked.
    // A file layer that cannot tell owners answers nothing for every path.
    [[nodiscard]] virtual std::optional<unsigned> ownerOf(const std::string& /*path*/) { return std::nullopt; }
    // True when the current user may write to the path.
    [[nodiscard]] virtual bool isWritableFileAtPath(const std::string& path) = 0;

    // The names of a folder's immediate entries, hidden ones included, in the order the
    // file system returns them. The listing stops at the first entry that cannot be read
    // and keeps what it had. A missing path, a file or a link gives an empty list.
    [[nodiscard]] virtual std::vector<std::string> contentsOfDirectory(const std::string& path) = 0;

    // The whole file, if it can be read and is no larger than maxBytes.
    [[nodiscard]] virtual std::optional<std::string> contentsAtPath(const std::string& path,
                                                                    std::uint64_t maxBytes) = 0;

    // The bytes allocated on disk for one entry (st_blocks * 512); 0 when it cannot be asked.
    [[nodiscard]] virtual std::int64_t allocatedSize(const std::string& path) = 0;

    // The size of a path: a non-folder's allocated size, or for a folder the sum of the
    // allocated sizes of everything below it that could be read (folders add 0); what cannot
    // be read is skipped and makes the result incomplete. Links are measured as links.
    [[nodiscard]] virtual SizeResult totalAllocatedSize(const std::string& path) = 0;
    // The sizes of many paths, each as totalAllocatedSize measures it, measured together: the
    // folders among them are walked at once, and a path that lies inside another of them is
    // measured within that one's walk instead of being walked again. `report` is called once
    // for every index, from any thread, as soon as that path's size is known; the call returns
    // when all are. This one measures them one after another.
    virtual void totalAllocatedSizes(const std::vector<std::string>& paths,
                                     const std::function<void(std::size_t, SizeResult)>& report)
    {
        for (std::size_t i = 0; i < paths.size(); ++i)
            report(i, totalAllocatedSize(paths[i]));
    }

    // Removes a file, a link (as a link) or a folder with everything in it, for good.
    [[nodiscard]] virtual RemoveResult removeItem(const std::string& path) = 0;
    // Removes many paths, each as removeItem would, with the result of removing them one after
    // another in their order: paths that lie apart may be removed side by side. `report` is
    // called for each path reached, as it ends, on the calling thread. Once `stopped` says a
    // cancel came, no path begins; false when some were not reached (those are not reported).
    // This one removes them one after another.
    [[nodiscard]] virtual bool removeItems(const std::vector<std::string>& paths, const std::function<bool()>& stopped,
                                           const std::function<void(std::size_t, RemoveResult)>& report)
    {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (stopped())
                return false;
            report(i, removeItem(paths[i]));
        }
        return true;
    }
    // What removeItem would meet, without removing anything: Removed when it would go ahead,
    // NotFound when nothing is there, otherwise why it would refuse.
    [[nodiscard]] virtual RemoveResult checkRemoval(const std::string& path) = 0;
    // Opens the folder that holds `path` for a change to that entry (a database rewritten in
    // place), by the same rules as removeItem: below the home, granted, no link on the way.
    [[nodiscard]] virtual OpenedParent openParentForChange(const std::string& path) = 0;
    // Replaces a regular file's bytes all at once, by the same rules as removeItem: the new
    // bytes go to a temporary file beside it (same mode), are synced, and are renamed over it,
    // so a reader sees the old file or the new one, never a half-written one. Removed when
    // replaced; a link in its place is ThroughLink, anything else not a regular file Failed.
    [[nodiscard]] virtual RemoveResult replaceFileContents(const std::string& path, std::string_view bytes) = 0;

    // The home folder every path below it is reached through; paths below the home are
    // then resolved relative to its descriptor, never following a link. Without a home
    // nothing is removed.
    virtual void useHome(std::shared_ptr<const HomeFolder> home) = 0;

    // The user's Trash folder: the home-folder root + "/.Trash".
    [[nodiscard]] virtual std::optional<std::string> trashDirectory(const Volume& volume) = 0;

    // Grants: folders below which removal is allowed. With none, nothing is removed.
    virtual void addGrant(const std::string& folder) = 0;
    virtual void clearGrants() = 0;
    [[nodiscard]] virtual bool isGranted(const std::string& path) const = 0;
};

} // namespace sweepora
