#pragma once
// Path text: paths joined and split, compared without their trailing slashes (the form in which
// they are kept as grants and volume roots), and whether one lies below another. Text only: no
// file is looked at and links play no part.

#include <string>
#include <string_view>

namespace sweepora {

// The path without trailing slashes, but "/" (or "//") stays "/" and "" stays "". The result
// is a view into `path`: keep it only as long as `path` lives.
[[nodiscard]] std::string_view withoutTrailingSlash(std::string_view path);

// A volume root as the prefix of the absolute paths below it: without trailing slashes, and
// "" for "/".
[[nodiscard]] std::string rootPrefix(std::string_view root);

// "a" + "/" + "b", without doubling slashes; an empty part is left out.
[[nodiscard]] std::string joinPath(std::string_view a, std::string_view b);
// The last path component.
[[nodiscard]] std::string lastPathComponent(std::string_view path);
// The last path component without its extension (".safariextz" and the like).
[[nodiscard]] std::string fileNameWithoutExtension(std::string_view path);
// The path with its last component removed.
[[nodiscard]] std::string parentPath(std::string_view path);

// Whether `path` lies strictly below `folder` ("/a/b" is below "/a", "/ab" and "/a" are not);
// nothing is below "".
[[nodiscard]] bool isBelow(std::string_view path, std::string_view folder);

} // namespace sweepora
