/*
 * Reads single fields from the system's password database, by real user id or by login name. The
 * lookups use the reentrant calls, whose strings lie in a local buffer, so each result is copied
 * out before the buffer goes.
 */
#include "core/volume/PasswordDatabase.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace sweepora {

namespace {

std::optional<std::string> fieldOfRealUser(char* passwd::*field)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A lookup can return 0 and still find no entry, so `found` is tested too.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->*field)
        return std::string(found->*field);
    return std::nullopt;
}

} // namespace

std::optional<std::string> passwordDatabaseLoginName()
{
    return fieldOfRealUser(&passwd::pw_name);
}

std::optional<std::string> passwordDatabaseHomeFolder()
{
    return fieldOfRealUser(&passwd::pw_dir);
}

std::optional<std::string> passwordDatabaseHomeFolderOf(const std::string& login)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(login.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

} // namespace sweepora
