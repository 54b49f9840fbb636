#pragma once
// Where the running program lives, read from /proc/self/exe: the word list and the login-item
// helper are looked for beside it.

#include <string>

namespace sweepora {

// The folder that holds the running executable, without a trailing slash; "" when it cannot
// be read.
[[nodiscard]] std::string executableFolder();

} // namespace sweepora
