#include "core/files/TreeRemover.h"

#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

RemoveResult removeBelow(const std::string& folder, const std::string& name, TreeRemover::Options options)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const RemoveResult result = TreeRemover(std::move(options)).removeEntry(fd, name);
    close(fd);
    return result;
}

TEST(TreeRemover, EntryThatCannotGoFailsTheRestIsRemoved)
{
    for (unsigned threads : {1u, 8u}) {
        test::TempVolume v;
        v.write("Caches/a/protected", "x");
        v.write("Caches/a/goes", "x");
        v.write("Caches/b/c/goes", "x");
        v.write("Caches/goes", "x");
        const auto result = removeBelow(v.home(), "Caches",
            {threads, [](std::string_view name) { return name == "protected"; }});
        EXPECT_EQ(result, RemoveResult::Failed);
        EXPECT_TRUE(test::exists(v.home("Caches/a/protected")));
        EXPECT_FALSE(test::exists(v.home("Caches/a/goes")));
        EXPECT_FALSE(test::exists(v.home("Caches/b")));
        EXPECT_FALSE(test::exists(v.home("Caches/goes")));
    }
}

TEST(TreeRemover, ProtectedSingleFileFails)
{
    test::TempVolume v;
    v.write("file", "x");
    EXPECT_EQ(removeBelow(v.home(), "file", {1, [](std::string_view) { return true; }}), RemoveResult::Failed);
    EXPECT_TRUE(test::exists(v.home("file")));
    EXPECT_EQ(removeBelow(v.home(), "file", {}), RemoveResult::Removed);
    EXPECT_EQ(removeBelow(v.home(), "file", {}), RemoveResult::NotFound);
}

TEST(TreeRemover, FolderSwappedForLinkDuringTheRemovalIsNotFollowed)
{
    // While the top folder is being cleared (its entries listed, its subfolders not yet
    // opened), each subfolder is swapped for a link to a folder outside.
    test::TempVolume v;
    const std::string outside = v.mkdir("/Outside");
    v.write("/Outside/keep.txt", "precious");
    for (const char* sub : {"s1", "s2", "s3"})
        v.write(std::string("Caches/") + sub + "/inside", "x");
    v.write("Caches/trigger", "x");
    std::set<std::string> swapped;
    const auto swap = [&](std::string_view name) {
        if (name == "trigger")
            for (const char* sub : {"s1", "s2", "s3"}) {
                const std::string path = v.home("Caches/") + sub;
                fs::rename(path, v.root() + "/moved-" + sub);
                fs::create_symlink(outside, path);
                swapped.insert(sub);
            }
        return false;
    };
    EXPECT_EQ(removeBelow(v.home(), "Caches", {1, swap}), RemoveResult::Removed);
    EXPECT_EQ(swapped.size(), 3u);
    EXPECT_FALSE(test::exists(v.home("Caches")));
    EXPECT_EQ(test::readAll(v.system("/Outside/keep.txt")), "precious");
}

TEST(TreeRemover, DeepTreeAndEmptyFolders)
{
    test::TempVolume v;
    std::string deep = "Caches";
    for (int i = 0; i < 60; ++i) {
        deep += "/level" + std::to_string(i);
        v.mkdir(deep + "-empty");
    }
    v.write(deep + "/bottom", "x");
    EXPECT_EQ(removeBelow(v.home(), "Caches", {8, {}}), RemoveResult::Removed);
    EXPECT_FALSE(test::exists(v.home("Caches")));
}

} // namespace
} // namespace sweepora
