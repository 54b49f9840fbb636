#pragma once
// Permanent removal of one entry of an open folder: a file or a link by unlinking it, a
// folder by clearing it in parallel (descriptor-relative, never following a link at any
// depth) and removing each folder once it is empty. The progress current on the calling thread
// (RemovalProgress::Scope) counts what goes and can stop it between entries.

#include "core/files/FileManager.h"

#include <functional>
#include <string>
#include <string_view>

namespace sweepora {

class TreeRemover {
public:
    struct Options {
        unsigned threads = 0;  // 0: one per core
        // For tests: an entry whose name this accepts cannot be unlinked, as if it were protected.
        std::function<bool(std::string_view name)> failUnlink;
    };

    TreeRemover();
    explicit TreeRemover(Options options);

    // Removes `name` inside the folder open as parentFd. What can be removed is removed even
    // when something else cannot (Failed); a cancel leaves the rest (Cancelled). The descriptor
    // stays open.
    [[nodiscard]] RemoveResult removeEntry(int parentFd, const std::string& name) const;

private:
    Options options_;
};

} // namespace sweepora
