/*
 * Opens entries of a folder by name and adds up the blocks below one, each level reached from its
 * parent's descriptor, with allocatedBytesAt and allocatedBelow calling each other down the tree.
 */
#include "core/files/FolderAt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace sweepora {

FileDescriptor openFolderAt(int folder, const std::string& name)
{
    return FileDescriptor(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {

// The folder's descriptor goes to the listing, which closes it.
std::uint64_t allocatedBelow(FileDescriptor folder)
{
    std::uint64_t total = 0;
    DIR* dir = fdopendir(folder.get());
    // On failure the descriptor still belongs to `folder`, which closes it; it is released only
    // once the listing owns it, or it would be closed twice.
    if (!dir)
        return 0;
    (void)folder.release();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            total += allocatedBytesAt(dirfd(dir), name);
    }
    closedir(dir);
    return total;
}

} // namespace

std::uint64_t allocatedBytesAt(int folder, const std::string& name)
{
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return static_cast<std::uint64_t>(st.st_blocks) * 512;
    FileDescriptor below = openFolderAt(folder, name);
    return below.valid() ? allocatedBelow(std::move(below)) : 0;
}

} // namespace sweepora
