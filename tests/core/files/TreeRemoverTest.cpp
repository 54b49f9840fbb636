#include "core/files/TreeRemover.h"

#include "core/files/RemovalProgress.h"

#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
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

// Folders of many files with a chain of subfolders among them: on several threads a folder's
// subfolders go out before its files and its files are shared out in batches, and still
// everything goes but the one file that cannot, with the folders that hold it.
TEST(TreeRemover, ManyFilesBeforeTheirSubfoldersOnSeveralThreads)
{
    for (const unsigned threads : {1u, 3u, 16u}) {
        SCOPED_TRACE(threads);
        test::TempVolume v;
        std::string folder = "Caches";
        for (int depth = 0; depth < 4; ++depth) {
            for (int i = 0; i < 600; ++i)
                v.write(folder + "/file" + std::to_string(i), "x");
            folder += "/sub" + std::to_string(depth);
        }
        v.write(folder + "/protected", "x");
        v.write("Caches/sub0/sub1/other/goes", "x");
        const auto result = removeBelow(v.home(), "Caches",
                                        {threads, [](std::string_view name) { return name == "protected"; }});
        EXPECT_EQ(result, RemoveResult::Failed);
        EXPECT_TRUE(test::exists(v.home(folder + "/protected")));
        std::size_t left = 0;
        for (const auto& entry : fs::recursive_directory_iterator(v.home("Caches")))
            left += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(left, 1u);
    }
}

// A run's removals: each told once, with the tag it was started with and removeEntry's result;
// on one thread they go in the order they were started.
TEST(TreeRemover, ARunTellsEachRemovalOnceAndOnOneThreadInOrder)
{
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        test::TempVolume v;
        for (const char* name : {"a", "b", "c"})
            for (int i = 0; i < 20; ++i)
                v.write(std::string(name) + "/deeper/f" + std::to_string(i), "x");
        v.write("file", "x");
        std::vector<std::string> unlinked;
        const auto note = [&unlinked](std::string_view name) {
            unlinked.emplace_back(name);
            return name == "blocked";
        };
        v.write("c/blocked", "x");
        const TreeRemover remover({threads, threads == 1 ? std::function<bool(std::string_view)>(note)
                                                         : [](std::string_view name) { return name == "blocked"; }});
        const int fd = open(v.home().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<std::pair<std::size_t, std::optional<RemoveResult>>> told;
        {
            TreeRemover::Run run(remover);
            const std::vector<std::string> names = {"a", "file", "missing", "b", "c"};
            for (std::size_t i = 0; i < names.size(); ++i)
                run.start(fd, names[i], 10 + i);
            EXPECT_EQ(run.underWay(), names.size());
            TreeRemover::Run::Ended ended;
            while (run.next(ended))
                told.emplace_back(ended.tag, ended.result);
            EXPECT_EQ(run.underWay(), 0u);
        }
        close(fd);
        std::sort(told.begin(), told.end());
        const std::vector<std::pair<std::size_t, std::optional<RemoveResult>>> expected = {
            {10, RemoveResult::Removed}, {11, RemoveResult::Removed}, {12, RemoveResult::NotFound},
            {13, RemoveResult::Removed}, {14, RemoveResult::Failed}};
        EXPECT_EQ(told, expected);
        EXPECT_FALSE(test::exists(v.home("a")));
        EXPECT_TRUE(test::exists(v.home("c/blocked")));
        if (threads == 1) {
            // Every entry of a before the file, the file before every entry of b, b before c.
            const auto at = [&unlinked](const std::string& name) {
                return std::find(unlinked.begin(), unlinked.end(), name) - unlinked.begin();
            };
            ASSERT_EQ(unlinked.size(), 62u);
            EXPECT_EQ(at("file"), 20);
            EXPECT_GE(at("blocked"), 41);
        }
    }
}

// The bytes of what goes are counted only for a progress that reads them: without, no file is
// stat'ed for them, and the files are counted all the same.
TEST(TreeRemover, BytesAreCountedOnlyWhenAsked)
{
    for (const bool bytes : {true, false}) {
        SCOPED_TRACE(bytes);
        test::TempVolume v;
        for (int i = 0; i < 30; ++i)
            v.writeSized("Caches/sub/f" + std::to_string(i), 5000);
        v.writeSized("single", 5000);
        const std::int64_t one = test::TempVolume::allocated(v.home("single"));
        RemovalProgress progress;
        progress.setCountsBytes(bytes);
        const RemovalProgress::Scope scope(&progress);
        EXPECT_EQ(removeBelow(v.home(), "Caches", {4, {}}), RemoveResult::Removed);
        EXPECT_EQ(progress.files(), 30u);
        EXPECT_EQ(progress.bytes(), bytes ? static_cast<std::uint64_t>(30 * one) : 0u);
    }
}

} // namespace
} // namespace sweepora
