#pragma once
// Replacing a regular file's bytes all at once inside an open folder: the new bytes go to a
// temporary file beside it (same mode), are synced, and are renamed over it, so a reader sees
// the old file or the new one, never a half-written one.

#include "core/platform/FileManager.h"

#include <string>
#include <string_view>

namespace sweepora {

// Removed when replaced; NotFound when nothing is there; a link in its place is ThroughLink,
// anything else not a regular file Failed. The folder descriptor stays open.
[[nodiscard]] RemoveResult replaceEntryContents(int folder, const std::string& name, std::string_view bytes);

} // namespace sweepora
