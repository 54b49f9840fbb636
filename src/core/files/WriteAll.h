#pragma once
// Writes every byte to a file or a socket descriptor, going on after short writes and
// interruptions. A socket whose other end has gone gives false, never SIGPIPE.

#include <string_view>

namespace sweepora {

[[nodiscard]] bool writeAll(int fd, std::string_view bytes);

} // namespace sweepora
