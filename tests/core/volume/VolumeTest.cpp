#include "core/volume/Volume.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(Volume, PathsBelowTheRoot)
{
    const Volume mounted("/mnt/mac/", "anna");
    EXPECT_EQ(mounted.root(), "/mnt/mac");
    EXPECT_EQ(mounted.homeUrl(), "/mnt/mac/Users/anna");
    EXPECT_EQ(mounted.home("Library/Caches"), "/mnt/mac/Users/anna/Library/Caches");
    EXPECT_EQ(mounted.systemPath("/Applications/Safari.app"), "/mnt/mac/Applications/Safari.app");

    const Volume running("/", "anna");
    EXPECT_EQ(running.root(), "");
    EXPECT_EQ(running.homeUrl(), "/Users/anna");
    EXPECT_EQ(running.systemPath("/Applications/Safari.app"), "/Applications/Safari.app");
    EXPECT_EQ(running.home(""), "/Users/anna");
}

TEST(Volume, PathHelpers)
{
    struct Join { const char* a; const char* b; const char* joined; };
    for (const Join& c : {Join{"/a", "b", "/a/b"}, Join{"/a/", "/b", "/a/b"}, Join{"/", "b", "/b"},
                          Join{"", "b", "b"}, Join{"/a", "", "/a"}, Join{"/a//", "//b/c", "/a/b/c"}})
        EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;

    EXPECT_EQ(lastPathComponent("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("name"), "name");
    EXPECT_EQ(fileNameWithoutExtension("/Ext/AdBlock.safariextz"), "AdBlock");
    EXPECT_EQ(fileNameWithoutExtension("/x/.DS_Store"), ".DS_Store");
    EXPECT_EQ(fileNameWithoutExtension("/x/a.b.c"), "a.b");
    EXPECT_EQ(parentPath("/a/b/c"), "/a/b");
    EXPECT_EQ(parentPath("/a/b/"), "/a");
    EXPECT_EQ(parentPath("/a"), "/");
    EXPECT_EQ(parentPath("a"), "");
}

} // namespace
} // namespace sweepora
