#pragma once
// A file written to take another's place (a rebuilt database, a rewritten session or cookie
// file, a settings file) gets the owner, group and mode of the one it replaces, so that a
// rewrite made as root in a user's home leaves the user's files the user's.

#include <sys/stat.h>

namespace sweepora {

// Gives the open file `fd` the owner, group and permission bits of `original` (an lstat of
// the file it replaces). False when they could not all be given: the caller then keeps the
// original and drops the new file.
[[nodiscard]] bool takeOwnerAndMode(int fd, const struct stat& original);

} // namespace sweepora
