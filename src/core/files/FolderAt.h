#pragma once
// Reaching into an open folder without following a link: a folder inside it, and the bytes an
// entry of it takes with everything below it.

#include "core/files/FileDescriptor.h"

#include <cstdint>
#include <string>

namespace sweepora {

// A folder inside an open folder, opened without following a link; none when it is not a folder
// (errno says why).
[[nodiscard]] FileDescriptor openFolderAt(int folder, const std::string& name);

// The allocated bytes of an entry of an open folder and of everything below it, links counted as
// links; 0 for what cannot be read.
[[nodiscard]] std::uint64_t allocatedBytesAt(int folder, const std::string& name);

} // namespace sweepora
