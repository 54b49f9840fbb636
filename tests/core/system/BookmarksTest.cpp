/*
 * Turns folders of a temporary volume into bookmark data and back, and checks when the data must
 * stop resolving. A folder gives data, the data gives the folder's path again, and that path is
 * what access is started on. Resolving has to fail once the folder is moved away, replaced under
 * the same name, or the data is damaged.
 */
#include "core/system/Bookmarks.h"
#include "core/files/PosixFileManager.h"
#include "support/TempVolume.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace sweepora {
namespace {

ino_t inodeOf(const std::string& path)
{
    // 0 stands for a path that stat cannot read.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(Bookmarks, RoundTripNamesTheFolder)
{
    test::TempVolume v;
    // The data is itself made of lines, so a name with a line break in it must still come back
    // whole.
    for (const std::string name : {"plain", "with space", "line\nbreak", "dir with \"quotes\" and 100%"}) {
        const std::string folder = v.mkdir(name);
        std::string error;
        const auto data = Bookmarks::bookmarkData(folder, error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(Bookmarks::resolveBookmarkData(*data), folder);
    }
}

TEST(Bookmarks, NoDataForWhatIsNotAFolder)
{
    test::TempVolume v;
    const std::string file = v.write("note.txt", "x");
    std::string error;
    EXPECT_FALSE(Bookmarks::bookmarkData(file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Bookmarks::bookmarkData(v.home("missing"), error));
    EXPECT_FALSE(Bookmarks::bookmarkData("relative/path", error));
}

TEST(Bookmarks, AFolderMadeAgainDoesNotResolve)
{
    test::TempVolume v;
    const std::string folder = v.home();
    std::string error;
    const auto data = Bookmarks::bookmarkData(folder, error);
    ASSERT_TRUE(data);
    const ino_t before = inodeOf(folder);

    // Kept aside while the new one is made, so the new folder cannot reuse the inode.
    const std::string aside = v.root() + "/aside";
    ASSERT_EQ(std::rename(folder.c_str(), aside.c_str()), 0);
    EXPECT_FALSE(Bookmarks::resolveBookmarkData(*data)) << "the folder is gone";
    std::filesystem::create_directories(folder);
    std::filesystem::remove_all(aside);
    // With an equal inode the last check would prove nothing, so the test stops here instead.
    ASSERT_NE(inodeOf(folder), before);
    EXPECT_FALSE(Bookmarks::resolveBookmarkData(*data)) << "same name, another folder";
}

TEST(Bookmarks, MalformedDataDoesNotResolve)
{
    test::TempVolume v;
    std::string error;
    const std::string good = *Bookmarks::bookmarkData(v.home(), error);
    // Both cuts rely on the words being in the data: if one were absent, find would give npos,
    // substr would return the good data whole, and the check would fail.
    for (const std::string& bad : {std::string(), std::string("garbage"), good.substr(0, good.find("inode")),
                                  good.substr(0, good.find("path")), good.substr(0, good.size() - 1),
                                  std::string("sweepora-bookmark 1\ndevice x\ninode 1\npath /")}) {
        EXPECT_FALSE(Bookmarks::resolveBookmarkData(bad)) << bad;
    }
}

TEST(Bookmarks, NoGrantNoRemovalThenAccessAllowsIt)
{
    test::TempVolume v;
    const std::string victim = v.write("Library/Caches/x/data", "1234");
    PosixFileManager files;
    v.useHome(files);
    EXPECT_EQ(files.removeItem(victim), RemoveResult::Refused);
    EXPECT_TRUE(test::exists(victim));

    // Shares the file manager that has just refused, so a grant made here changes that manager's
    // next answers.
    Bookmarks bookmarks(files);
    std::string error;
    const auto folder = Bookmarks::resolveBookmarkData(*Bookmarks::bookmarkData(v.home(), error));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(bookmarks.startAccessingSecurityScopedResource(*folder));
    // The grant reaches files several levels below the folder, but not another home under the same
    // root.
    EXPECT_TRUE(files.isGranted(victim));
    EXPECT_FALSE(files.isGranted(v.root() + "/Users/other/file"));
    EXPECT_EQ(files.removeItem(victim), RemoveResult::Removed);
}

} // namespace
} // namespace sweepora
