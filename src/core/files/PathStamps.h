#pragma once
// A cheap sign that files changed since a scan listed them: for each path whether something
// is there, and its kind, size, modification time and inode (links not followed). Comparing
// two stamps costs one lstat a path, so a window can ask whenever it comes back to the front.

#include <cstdint>
#include <string>
#include <vector>

namespace sweepora {

class PathStamps {
public:
    PathStamps() = default;
    [[nodiscard]] static PathStamps of(const std::vector<std::string>& paths);

    [[nodiscard]] bool empty() const { return stamps_.empty(); }
    bool operator==(const PathStamps&) const = default;

private:
    struct Stamp {
        bool present = false;
        std::uint32_t mode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::vector<Stamp> stamps_;
};

} // namespace sweepora
