/*
 * Handles paths purely as text. Most functions first strip trailing slashes, so that "/a/b/" and
 * "/a/b" give the same answer.
 */
#include "core/volume/Paths.h"

namespace sweepora {

std::string_view withoutTrailingSlash(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string rootPrefix(std::string_view root)
{
    root = withoutTrailingSlash(root);
    // With "" for "/", a caller can append "/Users" without getting "//Users".
    return root == "/" ? std::string() : std::string(root);
}

std::string joinPath(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    std::string out(withoutTrailingSlash(a));
    while (!b.empty() && b.front() == '/')
        b.remove_prefix(1);
    // Joining "/" and "/x" gives "/x": the slash is already there and the leading one of `b` was
    // removed.
    if (out != "/")
        out += '/';
    out += b;
    return out;
}

std::string lastPathComponent(std::string_view path)
{
    path = withoutTrailingSlash(path);
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileNameWithoutExtension(std::string_view path)
{
    std::string name = lastPathComponent(path);
    const auto dot = name.rfind('.');
    // A leading dot is part of the name (".DS_Store" has no extension).
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string parentPath(std::string_view path)
{
    path = withoutTrailingSlash(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    // The parent of "/a" is "/", where the substring would be empty.
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// `folder` must come without a trailing slash, since the character right after it in `path` has to
// be the slash.
bool isBelow(std::string_view path, std::string_view folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace sweepora
