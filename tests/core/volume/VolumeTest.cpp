/*
 * Checks how a volume maps home and system paths below its mount point, with the trailing slash of
 * the root trimmed.
 */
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

    // The running system's root becomes an empty prefix, so system paths come out unchanged
    // instead of starting with two slashes.
    const Volume running("/", "anna");
    EXPECT_EQ(running.root(), "");
    EXPECT_EQ(running.homeUrl(), "/Users/anna");
    EXPECT_EQ(running.systemPath("/Applications/Safari.app"), "/Applications/Safari.app");
    EXPECT_EQ(running.home(""), "/Users/anna");
}

} // namespace
} // namespace sweepora
