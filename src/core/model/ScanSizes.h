#pragma once
// The sizes of every path a scan's file categories list, measured together in one parallel
// walk on a thread of its own while the scan goes on; each category waits only for its own.

#include "core/files/FileManager.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sweepora {

class ScanSizes {
public:
    // Starts measuring the paths (duplicates are measured once).
    ScanSizes(FileManager& fileManager, const std::vector<std::string>& paths);
    // Waits for the walk to end.
    ~ScanSizes();
    ScanSizes(const ScanSizes&) = delete;
    ScanSizes& operator=(const ScanSizes&) = delete;

    // The size of a path, as FileManager::totalAllocatedSize gives it: waits for it when the
    // path is one of those being measured; any other path is measured now, by itself.
    [[nodiscard]] SizeResult sizeOf(const std::string& path);

private:
    FileManager& fileManager_;
    std::vector<std::string> paths_;
    std::unordered_map<std::string, std::size_t> index_;
    std::mutex mutex_;
    std::condition_variable known_;
    std::vector<std::optional<SizeResult>> sizes_;  // guarded by mutex_
    bool measuring_ = false;                        // false: the walk could not be started
    std::thread walk_;
};

} // namespace sweepora
