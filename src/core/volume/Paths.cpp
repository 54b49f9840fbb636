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
    return root == "/" ? std::string() : std::string(root);
}

} // namespace sweepora
