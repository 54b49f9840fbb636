/*
 * Takes one lstat snapshot per path, in the order given, for comparing with a later one.
 */
#include "core/files/PathStamps.h"

#include <sys/stat.h>

namespace sweepora {

PathStamps PathStamps::of(const std::vector<std::string>& paths)
{
    PathStamps stamps;
    stamps.stamps_.reserve(paths.size());
    for (const auto& path : paths) {
        Stamp s;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0) {
            s.present = true;
            s.mode = st.st_mode;
            s.size = st.st_size;
            s.modifiedSeconds = st.st_mtim.tv_sec;
            s.modifiedNanoseconds = st.st_mtim.tv_nsec;
            s.inode = st.st_ino;
        }
        // A missing path is stored too, with its defaults, so a file that vanishes makes the
        // stamps unequal.
        stamps.stamps_.push_back(s);
    }
    return stamps;
}

} // namespace sweepora
