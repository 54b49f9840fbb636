#pragma once
// Byte counts as text in the decimal style (1 KB = 1000 bytes): "Zero KB", "1 byte",
// "512 bytes", "3 KB", "1.5 MB", "1.23 GB"; trailing zeros dropped.

#include <cstdint>
#include <string>

namespace sweepora {

struct ByteCountFormatter {
    [[nodiscard]] static std::string stringFromByteCount(std::int64_t bytes);
};

} // namespace sweepora
