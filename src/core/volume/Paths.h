#pragma once
// Paths without their trailing slashes, the form in which paths are compared, joined and
// kept as grants and volume roots.

#include <string>
#include <string_view>

namespace sweepora {

// The path without trailing slashes, but "/" (or "//") stays "/" and "" stays "". The result
// is a view into `path`: keep it only as long as `path` lives.
[[nodiscard]] std::string_view withoutTrailingSlash(std::string_view path);

// A volume root as the prefix of the absolute paths below it: without trailing slashes, and
// "" for "/".
[[nodiscard]] std::string rootPrefix(std::string_view root);

} // namespace sweepora
