#pragma once
// Replacing a regular file's bytes all at once inside an open folder: the new bytes go to a
// temporary file beside it (with its owner, group and mode), are synced, and are renamed over
// it, so a reader sees the old file or the new one, never a half-written one. A file with more
// than one name is never replaced: its other names would still show the old bytes.

#include "core/files/FileManager.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace sweepora {

// Why a file of several names (a hard link elsewhere) is left: every rewrite says it so.
inline constexpr const char* kHasOtherNamesReason = "has other names; left as it was";

// Whether the entry `st` describes (an lstat) has a name besides the one it was reached by.
[[nodiscard]] inline bool hasOtherNames(const struct stat& st)
{
    return !S_ISDIR(st.st_mode) && st.st_nlink > 1;
}

// Removed when replaced; NotFound when nothing is there; a link in its place is ThroughLink,
// anything else not a regular file, a file of several names, or one whose owner and mode the
// new file could not take Failed. `why`, when given, then says which. The folder descriptor
// stays open.
[[nodiscard]] RemoveResult replaceEntryContents(int folder, const std::string& name, std::string_view bytes,
                                                std::string* why = nullptr);

} // namespace sweepora
