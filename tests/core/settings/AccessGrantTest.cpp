#include "core/files/PosixFileManager.h"
#include "core/settings/AccessGrant.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace sweepora {
namespace {

TEST(AccessGrant, AllowedFoldersOfTheHomePick)
{
    test::TempVolume v("alice");
    InMemoryUserDefaults defaults;
    PosixFileManager files;
    Bookmarks bookmarks(files);
    AccessGrant grant(v.volume(), defaults, bookmarks);
    const std::string r = v.root();
    EXPECT_EQ(grant.homeFolderPath(), r + "/Users/alice");
    EXPECT_EQ(grant.diskPath(), r);

    struct Case {
        std::string path;
        bool home, disk;
    };
    for (const Case& c : {Case{r + "/Users/alice", true, false}, Case{r + "/Users/alice/", true, false},
                          Case{r + "/Users", true, false}, Case{r, true, true}, Case{r + "/", true, true},
                          Case{r + "/Users/bob", false, false}, Case{r + "/Users/alice/Library", false, false},
                          Case{r + "/Applications", false, false}, Case{"/Users/alice", false, false},
                          Case{"/", false, false}, Case{r + "/Users/alic", false, false}}) {
        EXPECT_EQ(grant.isAllowedHomeGrantFolder(c.path), c.home) << c.path;
        EXPECT_EQ(grant.isAllowedDiskGrantFolder(c.path), c.disk) << c.path;
    }

    // The running system's volume: the real "/".
    AccessGrant system(Volume("/", "alice"), defaults, bookmarks);
    EXPECT_TRUE(system.isAllowedHomeGrantFolder("/"));
    EXPECT_TRUE(system.isAllowedHomeGrantFolder("/Users"));
    EXPECT_TRUE(system.isAllowedHomeGrantFolder("/Users/alice"));
    EXPECT_FALSE(system.isAllowedHomeGrantFolder("/home/alice"));
    EXPECT_TRUE(system.isAllowedDiskGrantFolder("/"));
}

TEST(AccessGrant, GrantOnceThenEveryStartWithoutAsking)
{
    test::TempVolume v;
    const std::string victim = v.write("Library/Caches/app/cache.db", "x");
    InMemoryUserDefaults defaults;
    {
        PosixFileManager files;
        Bookmarks bookmarks(files);
        AccessGrant grant(v.volume(), defaults, bookmarks);
        EXPECT_FALSE(grant.isUserDirAccessible()) << "first start: nothing stored";
        EXPECT_FALSE(files.isGranted(victim));
        EXPECT_EQ(grant.grantHomeFolder(v.home()), std::nullopt);
        EXPECT_TRUE(defaults.dataForKey("SaveDirectory"));
        EXPECT_FALSE(defaults.dataForKey("SaveDirectoryForHD"));
        EXPECT_TRUE(files.isGranted(victim)) << "the pick gives access for this run";
    }
    // The next start: a fresh file layer with no grants.
    PosixFileManager files;
    v.useHome(files);
    Bookmarks bookmarks(files);
    AccessGrant grant(v.volume(), defaults, bookmarks);
    EXPECT_EQ(files.removeItem(victim), RemoveResult::Refused);
    EXPECT_TRUE(grant.isUserDirAccessible()) << "a writable home folder does not matter";
    EXPECT_EQ(files.removeItem(victim), RemoveResult::Removed);
}

TEST(AccessGrant, HomeFolderMadeAgainAsksAgain)
{
    test::TempVolume v;
    InMemoryUserDefaults defaults;
    PosixFileManager files;
    Bookmarks bookmarks(files);
    AccessGrant grant(v.volume(), defaults, bookmarks);
    ASSERT_EQ(grant.grantHomeFolder(v.home()), std::nullopt);
    const auto stored = defaults.dataForKey("SaveDirectory");

    const std::string aside = v.root() + "/aside";
    ASSERT_EQ(std::rename(v.home().c_str(), aside.c_str()), 0);
    std::filesystem::create_directories(v.home());
    std::filesystem::remove_all(aside);

    PosixFileManager later;
    Bookmarks laterBookmarks(later);
    AccessGrant next(v.volume(), defaults, laterBookmarks);
    EXPECT_FALSE(next.isUserDirAccessible());
    EXPECT_FALSE(later.isGranted(v.home("x")));
    EXPECT_EQ(defaults.dataForKey("SaveDirectory"), stored) << "an unresolved bookmark is kept as it was";
}

TEST(AccessGrant, WiderPicksAndRefusals)
{
    test::TempVolume v;
    InMemoryUserDefaults defaults;
    PosixFileManager files;
    Bookmarks bookmarks(files);
    AccessGrant grant(v.volume(), defaults, bookmarks);

    EXPECT_NE(grant.grantHomeFolder(v.mkdir("/Users/other")), std::nullopt);
    EXPECT_FALSE(defaults.dataForKey("SaveDirectory"));

    ASSERT_EQ(grant.grantHomeFolder(v.system("/Users")), std::nullopt);
    EXPECT_EQ(Bookmarks::resolveBookmarkData(*defaults.dataForKey("SaveDirectory")), v.system("/Users"));
    EXPECT_TRUE(files.isGranted(v.system("/Users/other/x")));

    // A failed pick keeps the earlier grant.
    std::filesystem::remove_all(v.system("/Users"));
    const auto before = defaults.dataForKey("SaveDirectory");
    EXPECT_NE(grant.grantHomeFolder(v.system("/Users")), std::nullopt);
    EXPECT_EQ(defaults.dataForKey("SaveDirectory"), before);
}

TEST(AccessGrant, WholeDiskStoredUnderBothKeys)
{
    test::TempVolume v;
    InMemoryUserDefaults defaults;
    PosixFileManager files;
    Bookmarks bookmarks(files);
    AccessGrant grant(v.volume(), defaults, bookmarks);
    EXPECT_FALSE(grant.isHDAccessible());
    EXPECT_NE(grant.grantWholeDisk(v.home()), std::nullopt) << "only the volume's / for the whole disk";
    const int syncs = defaults.synchronizations;
    ASSERT_EQ(grant.grantWholeDisk(v.root()), std::nullopt);
    EXPECT_EQ(defaults.synchronizations, syncs + 1) << "one synchronise after both keys";
    EXPECT_EQ(defaults.dataForKey("SaveDirectory"), defaults.dataForKey("SaveDirectoryForHD"));

    PosixFileManager later;
    Bookmarks laterBookmarks(later);
    AccessGrant next(v.volume(), defaults, laterBookmarks);
    EXPECT_TRUE(next.isHDAccessible());
    EXPECT_TRUE(later.isGranted(v.system("/Applications/x")));
}

} // namespace
} // namespace sweepora

namespace sweepora {
namespace {

// A grant stored while another volume (or another user) was scanned resolves, but does not
// cover this volume's home folder: the access window is shown again and nothing is granted.
TEST(AccessGrant, AGrantForAnotherVolumeDoesNotCount)
{
    test::TempVolume first("alice"), second("alice");
    InMemoryUserDefaults defaults;
    {
        PosixFileManager files;
        Bookmarks bookmarks(files);
        AccessGrant grant(first.volume(), defaults, bookmarks);
        ASSERT_EQ(grant.grantHomeFolder(first.home()), std::nullopt);
    }
    PosixFileManager files;
    Bookmarks bookmarks(files);
    AccessGrant other(second.volume(), defaults, bookmarks);
    EXPECT_FALSE(other.isUserDirAccessible());
    EXPECT_FALSE(files.isGranted(first.home("Library")));
    EXPECT_FALSE(files.isGranted(second.home("Library")));
    AccessGrant same(first.volume(), defaults, bookmarks);
    EXPECT_TRUE(same.isUserDirAccessible());
    EXPECT_TRUE(files.isGranted(first.home("Library")));
}

} // namespace
} // namespace sweepora
