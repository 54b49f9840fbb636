#include "core/files/FileOwnership.h"

#include <unistd.h>

namespace sweepora {

bool takeOwnerAndMode(int fd, const struct stat& original)
{
    struct stat now {};
    if (fstat(fd, &now) != 0)
        return false;
    // The owner first: a change of owner clears the set-id bits, which the mode then restores.
    if ((now.st_uid != original.st_uid || now.st_gid != original.st_gid) &&
        fchown(fd, original.st_uid, original.st_gid) != 0)
        return false;
    return fchmod(fd, original.st_mode & 07777) == 0;
}

} // namespace sweepora
