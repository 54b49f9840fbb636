#pragma once
// The real user id's entry in the password database, for the login name and the home folder
// of the user running the program.

#include <optional>
#include <string>

namespace sweepora {

// The entry's login name; nothing when there is no entry or it has no name.
[[nodiscard]] std::optional<std::string> passwordDatabaseLoginName();
// The entry's home folder; nothing when there is no entry or it has no home folder.
[[nodiscard]] std::optional<std::string> passwordDatabaseHomeFolder();
// The home folder of a login's entry; nothing when there is none.
[[nodiscard]] std::optional<std::string> passwordDatabaseHomeFolderOf(const std::string& login);

} // namespace sweepora
