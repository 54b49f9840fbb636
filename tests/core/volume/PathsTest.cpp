/*
 * Checks path helpers that work on the text alone: trimming, joining, splitting and the test for
 * lying inside a folder. None of the paths has to exist.
 */
#include "core/volume/Paths.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(Paths, TrailingSlashesTrimmedButTheRoots)
{
    // The two results differ just for the root: trimmed it stays "/", but as a prefix it is empty,
    // so that adding "/x" does not give "//x". Double slashes inside a path are kept.
    struct Case { const char* path; const char* trimmed; const char* prefix; };
    for (const Case& c : {Case{"", "", ""}, Case{"/", "/", ""}, Case{"//", "/", ""},
                          Case{"/mnt/mac", "/mnt/mac", "/mnt/mac"}, Case{"/mnt/mac/", "/mnt/mac", "/mnt/mac"},
                          Case{"/mnt/mac///", "/mnt/mac", "/mnt/mac"}, Case{"a/b/", "a/b", "a/b"},
                          Case{"/a//b", "/a//b", "/a//b"}}) {
        EXPECT_EQ(withoutTrailingSlash(c.path), c.trimmed) << '"' << c.path << '"';
        EXPECT_EQ(rootPrefix(c.path), c.prefix) << '"' << c.path << '"';
    }
}

TEST(Paths, JoinedAndSplit)
{
    struct Join { const char* a; const char* b; const char* joined; };
    // Slashes are reduced to one at the seam only, and an empty side adds none, so "" and "b" stay
    // the relative "b".
    for (const Join& c : {Join{"/a", "b", "/a/b"}, Join{"/a/", "/b", "/a/b"}, Join{"/", "b", "/b"},
                          Join{"", "b", "b"}, Join{"/a", "", "/a"}, Join{"/a//", "//b/c", "/a/b/c"}})
        EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;

    EXPECT_EQ(lastPathComponent("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(lastPathComponent("name"), "name");
    EXPECT_EQ(fileNameWithoutExtension("/Ext/AdBlock.safariextz"), "AdBlock");
    // A leading dot starts a hidden file's name, not an extension; in the next case just the last
    // extension goes.
    EXPECT_EQ(fileNameWithoutExtension("/x/.DS_Store"), ".DS_Store");
    EXPECT_EQ(fileNameWithoutExtension("/x/a.b.c"), "a.b");
    EXPECT_EQ(parentPath("/a/b/c"), "/a/b");
    EXPECT_EQ(parentPath("/a/b/"), "/a");
    // The parent of a top-level path is the root, while a bare name has no parent and gives an
    // empty text.
    EXPECT_EQ(parentPath("/a"), "/");
    EXPECT_EQ(parentPath("a"), "");
}

TEST(Paths, BelowIsStrictlyInsideAFolder)
{
    struct Case { const char* path; const char* folder; bool below; };
    // A shared beginning is not enough: "/ab" starts with "/a" but lacks the slash after it. "/a/"
    // has that slash and counts as below, and an empty folder contains nothing.
    for (const Case& c : {Case{"/a/b", "/a", true}, Case{"/a/b/c", "/a", true}, Case{"/a", "/a", false},
                          Case{"/ab", "/a", false}, Case{"/a/", "/a", true}, Case{"/b/a", "/a", false},
                          Case{"/a", "", false}, Case{"", "", false}})
        EXPECT_EQ(isBelow(c.path, c.folder), c.below) << c.path << " in " << c.folder;
}

} // namespace
} // namespace sweepora
