/*
 * Finds the running user's folders from the environment, falling back to the password database,
 * and creates folders on demand. Relative values in the variables are ignored.
 */
#include "core/volume/UserFolders.h"

#include "core/volume/PasswordDatabase.h"
#include "core/volume/Volume.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace sweepora {

std::string userHomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    return passwordDatabaseHomeFolder().value_or("/");
}

std::string xdgBaseFolder(const char* variable, const char* belowHome)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    return joinPath(userHomeFolder(), belowHome);
}

bool makeFolders(const std::string& path)
{
    // Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
    // slash.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/')
            continue;
        if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported for a plain file, so the end result is checked.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace sweepora
