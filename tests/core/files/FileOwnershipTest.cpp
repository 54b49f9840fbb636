/*
 * Exercises takeOwnerAndMode on real files: the permission bits, user and group recorded in a stat
 * are given to an open file, which is then read back. The effective user decides what is covered:
 * only root can test a real change of owner, and only another user can meet the failure.
 */
#include "core/files/FileOwnership.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace sweepora {
namespace {

struct stat statOf(const std::string& path)
{
    struct stat st {};
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value; after a
    // failed lstat the caller gets the zeroed struct.
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(FileOwnership, ANewFileTakesTheModeAndOwnerOfTheOneItReplaces)
{
    test::TempVolume v;
    const std::string old = v.write("old", "x");
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(lchown(old.c_str(), 65534, 65534), 0);  // nobody's, as a home of another user
    }
    const std::string fresh = v.write("fresh", "y");
    const int fd = open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(takeOwnerAndMode(fd, statOf(old)));
    close(fd);
    const struct stat after = statOf(fresh);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, statOf(old).st_uid);
    EXPECT_EQ(after.st_gid, statOf(old).st_gid);
}

TEST(FileOwnership, AnOwnerThatCannotBeGivenIsAFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may give any owner";
    test::TempVolume v;
    const std::string fresh = v.write("fresh", "y");
    struct stat other = statOf(fresh);
    other.st_uid = 0;  // a file of root's, rewritten by a user who may not make one
    const int fd = open(fresh.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(takeOwnerAndMode(fd, other));
    close(fd);
}

} // namespace
} // namespace sweepora
