#pragma once
// Permanent removal of one entry of an open folder: a file or a link by unlinking it, a
// folder by clearing it in parallel (descriptor-relative, never following a link at any
// depth) and removing each folder once it is empty. The progress current on the calling thread
// (RemovalProgress::Scope) counts what goes and can stop it between entries.

#include "core/files/FileManager.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    ~TreeRemover();
    TreeRemover(const TreeRemover&) = delete;
    TreeRemover& operator=(const TreeRemover&) = delete;

    // Removes `name` inside the folder open as parentFd. What can be removed is removed even
    // when something else cannot (Failed); a cancel leaves the rest (Cancelled). The descriptor
    // stays open. Several threads may remove at once; they share the remover's threads.
    [[nodiscard]] RemoveResult removeEntry(int parentFd, const std::string& name) const;

    // Removals side by side, each as removeEntry would: started one after another by the thread
    // that holds the run and told to it as each ends; it works on them while it waits. They
    // begin in the order they were started (on one thread, one after another). None may lie
    // inside another one under way.
    class Run {
    public:
        explicit Run(const TreeRemover& remover);
        ~Run();  // waits for the removals under way
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        // Starts removing `name` inside parentFd, which stays open until the removal is told.
        void start(int parentFd, const std::string& name, std::size_t tag);

        struct Ended {
            std::size_t tag = 0;
            // None when a cancel came before the removal began: nothing of it was touched.
            std::optional<RemoveResult> result;
        };
        // Waits for the next removal to end, working on them meanwhile; false when none is
        // under way.
        [[nodiscard]] bool next(Ended& ended);
        [[nodiscard]] std::size_t underWay() const { return underWay_; }

        struct Group;

    private:
        const TreeRemover& remover_;
        std::unique_ptr<Group> group_;
        std::size_t underWay_ = 0;
    };

    class Workers;

private:
    Options options_;
    // The threads a removal runs on, by default one per core where unlinks only take the
    // processor (tmpfs) and more where they wait for a disk.
    unsigned memoryThreads_ = 0;
    unsigned diskThreads_ = 0;
    // Started with the first folder to clear and kept for the next ones: a clean removes
    // many folders one after another, and starting threads for each would cost more than
    // clearing a small one.
    std::unique_ptr<Workers> workers_;
};

} // namespace sweepora
