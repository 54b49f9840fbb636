#include "core/files/FileDescriptor.h"
#include "core/files/FolderAt.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace sweepora {
namespace {

bool isOpen(int fd)
{
    return fd >= 0 && fcntl(fd, F_GETFD) != -1;
}

// Each descriptor is closed once, by its last owner: never left open, never closed twice (a
// second close could take a descriptor another thread has just been given).
TEST(FileDescriptor, TheLastOwnerClosesItOnce)
{
    int raw = -1;
    {
        FileDescriptor first(open("/dev/null", O_RDONLY | O_CLOEXEC));
        raw = first.get();
        ASSERT_TRUE(isOpen(raw));
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.valid());
        FileDescriptor third;
        third = std::move(second);
        third = std::move(third);  // a move onto itself keeps it
        EXPECT_TRUE(isOpen(raw));
        EXPECT_EQ(third.get(), raw);
    }
    EXPECT_FALSE(isOpen(raw));

    // Holding another closes the first; handing it over leaves it to the caller.
    FileDescriptor held(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int before = held.get();
    held.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_NE(held.get(), before);
    EXPECT_FALSE(isOpen(before));
    const int given = held.release();
    EXPECT_FALSE(held.valid());
    EXPECT_TRUE(isOpen(given));
    ::close(given);
}

TEST(FileDescriptor, ClosingSaysWhetherItClosedAndKeepsTheCallersErrno)
{
    FileDescriptor fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
    const int raw = fd.get();
    EXPECT_TRUE(fd.close());
    EXPECT_FALSE(isOpen(raw));
    EXPECT_FALSE(fd.close()) << "nothing held any more";

    FileDescriptor other(open("/dev/null", O_RDONLY | O_CLOEXEC));
    errno = ENOENT;
    other.reset();
    EXPECT_EQ(errno, ENOENT) << "a caller reading errno after a failed call is not misled";
}

TEST(FolderAt, OpensAFolderButNotALinkToOne)
{
    test::TempVolume v;
    v.mkdir("Library/Data");
    std::filesystem::create_directory_symlink(v.home("Library/Data"), v.home("Library/Linked"));
    v.write("Library/file", "x");
    const FileDescriptor library(open(v.home("Library").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(library.valid());
    EXPECT_TRUE(openFolderAt(library.get(), "Data").valid());
    EXPECT_FALSE(openFolderAt(library.get(), "Linked").valid());
    EXPECT_FALSE(openFolderAt(library.get(), "file").valid());
    EXPECT_FALSE(openFolderAt(library.get(), "missing").valid());
}

} // namespace
} // namespace sweepora
