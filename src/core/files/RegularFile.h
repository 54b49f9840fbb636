#pragma once
// Reading a whole small regular file from an open descriptor, its size checked first, so that
// a huge or growing file is refused without being read.

#include "core/files/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sweepora {

// The file's bytes when it is a regular file of at most maxBytes; the descriptor goes with it.
[[nodiscard]] std::optional<std::string> readRegularFile(FileDescriptor file, std::uint64_t maxBytes);
// The same for a path, following links (for the program's own settings files, not the volume's).
[[nodiscard]] std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes);

} // namespace sweepora
