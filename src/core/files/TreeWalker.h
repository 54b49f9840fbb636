#pragma once
// The size walk below a folder: the allocated sizes (st_blocks * 512) of everything beneath
// it that can be read, with folders walked in parallel. What cannot be read (a folder without
// permission, an entry that cannot be asked) is skipped, the walk goes on, and the result says
// it is incomplete. The parallel sum equals the one-thread sum exactly.

#include "core/files/FileManager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepora {

using WalkResult = SizeResult;

class TreeWalker {
public:
    struct Options {
        unsigned threads = 0;  // 0: one per core
        // For tests: an entry whose name this accepts fails as if it could not be read.
        std::function<bool(std::string_view name)> failEntry;
    };

    TreeWalker();
    explicit TreeWalker(Options options);

    // A non-folder (a link is one) gives its own allocated size, a missing path 0, a folder
    // the sum below it; the folder's own allocation is not added.
    [[nodiscard]] WalkResult totalAllocatedSize(const std::string& path) const;
    // The sum below an open folder; the descriptor is taken over and closed.
    [[nodiscard]] WalkResult sizeBelow(int dirFd) const;

    // One of several folders walked together, with the paths below it whose own sizes are
    // asked for as well ("a/b", relative to it, plain components only).
    struct Root {
        int fd = -1;         // the open folder, taken over and closed; -1: opened by the walk
        std::size_t id = 0;  // the folder's own sum is reported under it
        std::vector<std::pair<std::string, std::size_t>> inner;  // relative path, id
    };
    // Opens a root given without its folder, on one of the walk's threads: the descriptor, or -1
    // with the root's size in `settled` when there is no folder to walk.
    using OpenRoot = std::function<int(std::size_t id, WalkResult& settled)>;
    // Walks every root in one parallel walk, and reports the sum below each root and the size
    // of each inner path (as totalAllocatedSize would measure it alone) as soon as it is known,
    // from any of the walk's threads. An inner path is measured inside the walk, never walked
    // again; one that the walk does not meet as an entry of a folder it lists (it lies below a
    // link, a file or a folder that could not be read) is not reported but returned, for the
    // caller to measure alone.
    [[nodiscard]] std::vector<std::size_t> sizesBelow(std::vector<Root> roots,
                                                      const std::function<void(std::size_t, WalkResult)>& report,
                                                      const OpenRoot& openRoot = {}) const;

private:
    Options options_;
};

// Raises the soft limit on open descriptors to the hard limit, once per process, so that
// deep parallel walks do not run out.
void raiseDescriptorLimit();

} // namespace sweepora
