#pragma once
// The keep list where the window keeps it: the desktop application's settings file.

#include "core/keep/KeepList.h"

#include <optional>
#include <string>
#include <vector>

namespace sweepora::cli {

// The stored list (empty when there is no settings file or no home to find it in).
[[nodiscard]] KeepList storedKeepList();
// The stored list with the sites of this run added; nullopt, with each refused site and why on
// standard error, when one of them is no site.
[[nodiscard]] std::optional<KeepList> keepListForRun(const std::vector<std::string>& sites, const char* command);

} // namespace sweepora::cli
