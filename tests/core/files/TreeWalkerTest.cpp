/*
 * Sums of allocated disk space from TreeWalker are checked against a sequential walk written here
 * and against the sizes of single entries. Trees are built in a temporary volume and measured with
 * several thread counts, and the byte total must match exactly each time, however the work is
 * divided. The reference walk and the walker take the same kind of fault predicate, asked about an
 * entry's bare name, so both can be made to lose the same entries. The last test drives sizesBelow
 * instead, which hands sizes to a callback by id and returns the ids it could not reach.
 */
#include "core/files/TreeWalker.h"

#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using Fault = std::function<bool(std::string_view)>;

// The plain one-thread walk the parallel one must agree with: readdir order, depth first, an
// entry that cannot be read skipped (a name the fault accepts counts as one) and the walk goes on.
bool referenceSum(const std::string& folder, const Fault& fault, std::int64_t& total)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    // Records only that something was skipped; the total keeps growing after it turns false, so a
    // partial sum can still be compared.
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Without this the recursion would enter the folder itself again and climb into its
        // parent.
        if (name == "." || name == "..")
            continue;
        // Asked before lstat, so a faulted folder loses its whole subtree and a faulted file adds
        // nothing. An empty function tests false, which makes the default argument mean no faults.
        if (fault && fault(name)) {
            ok = false;
            continue;
        }
        struct stat st {};
        const std::string path = folder + "/" + name;
        // lstat rather than stat: a link is measured itself, and a link to a folder does not count
        // as a folder below, so the recursion cannot run in circles.
        if (lstat(path.c_str(), &st) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The recursive call stands on the left of && so that it runs even when ok is already
            // false; the other way round, the first failure would leave later subfolders out of
            // the sum.
            ok = referenceSum(path, fault, total) && ok;
        } else {
            // st_blocks is taken in 512-byte units, so 8 blocks are 4096 bytes. A folder's own
            // blocks are not added, and a file with two hard links in the tree is added once for
            // each name.
            total += static_cast<std::int64_t>(st.st_blocks) * 512;
        }
    }
    closedir(dir);
    return ok;
}

// Drops the completeness flag and keeps the sum; a folder that cannot be opened gives 0.
std::int64_t reference(const std::string& folder, const Fault& fault = {})
{
    std::int64_t total = 0;
    (void)referenceSum(folder, fault, total);
    return total;
}

WalkResult walk(const std::string& path, unsigned threads, Fault fault = {})
{
    return TreeWalker(TreeWalker::Options{threads, std::move(fault)}).totalAllocatedSize(path);
}

void writeFile(const std::string& path, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(bytes, 'x');
}

// The ASSERT macros return from the function they are in, so this must be void, and a failure here
// ends the helper but not the test that called it.
void writeSparse(const std::string& path, off_t length)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing data; the single byte then written in the middle makes the
    // file allocate something. For a length of 1 << 20 that byte is at offset 524288.
    ASSERT_EQ(ftruncate(fd, length), 0);
    ASSERT_EQ(pwrite(fd, "x", 1, length / 2), 1);
    close(fd);
}

// A random tree of several hundred folders with files of many sizes, links (to files, to
// folders, broken), hard links, sparse and empty files. Every name is unique, so a fault can
// aim at one entry; the names are returned in creation order.
std::vector<std::string> buildRandomTree(const std::string& root, unsigned seed, int folders)
{
    // The generator's sequence is fixed by the standard, and taking remainders instead of using a
    // distribution keeps it so: a seed gives the same tree with any library.
    std::mt19937 random(seed);
    std::vector<std::string> dirs{root};
    std::vector<std::string> names;
    std::vector<std::string> files;
    int serial = 0;
    for (int i = 0; i < folders; ++i) {
        // Any folder made so far can be the parent, the root included, so the tree grows both wide
        // and deep.
        const std::string parent = dirs[random() % dirs.size()];
        const std::string name = "d" + std::to_string(serial++);
        fs::create_directory(parent + "/" + name);
        dirs.push_back(parent + "/" + name);
        // The root's own name is not recorded, so a fault drawn from the names cannot hit the
        // starting folder.
        names.push_back(name);
    }
    // Files come after all the folders, so a link can point at any of them, even one that contains
    // the link. A walk that followed it would go round or count twice.
    for (const auto& dir : dirs) {
        const int count = static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(serial++);
            const std::string path = dir + "/" + name;
            switch (random() % 10) {
            case 0: writeFile(path, 0); break;
            case 1: writeSparse(path, 1 << 20); break;
            case 2: fs::create_symlink(dirs[random() % dirs.size()], path); break;
            case 3: fs::create_symlink(path + ".missing", path); break;
            case 4:
                // With no regular file yet to link to, this case falls through and writes an
                // ordinary file, so the name is still created.
                if (!files.empty()) {
                    fs::create_hard_link(files[random() % files.size()], path);
                    break;
                }
                [[fallthrough]];
            default: writeFile(path, random() % 20000); break;
            }
            // symlink_status looks at the link itself, so links to files stay out of the hard link
            // targets. A hard link does get in, and one file may collect several names.
            if (fs::is_regular_file(fs::symlink_status(path)))
                files.push_back(path);
            names.push_back(name);
        }
    }
    return names;
}

TEST(TreeWalker, NonFoldersAndMissingPaths)
{
    test::TempVolume v;
    const std::string file = v.write("one", "1");
    const std::string link = v.home("link");
    fs::create_symlink(v.home(), link);
    EXPECT_EQ(walk(file, 4).bytes, test::TempVolume::allocated(file));
    EXPECT_GT(walk(file, 4).bytes, 1) << "the allocation, not the length";
    EXPECT_EQ(walk(link, 4).bytes, test::TempVolume::allocated(link)) << "a link is measured as a link";
    // A missing path is zero bytes and still complete, unlike an unreadable folder, which clears
    // the flag.
    EXPECT_EQ(walk(v.home("missing"), 4).bytes, 0);
    EXPECT_TRUE(walk(v.home("missing"), 4).complete);
}

TEST(TreeWalker, FolderSumsEverythingBelowButNotFolders)
{
    test::TempVolume v;
    const std::string tiny = v.write("Caches/one", "1");
    // The folder has one file and the sum is that file's allocation alone, so the blocks of Caches
    // itself must not be in it.
    EXPECT_EQ(walk(v.home("Caches"), 4).bytes, test::TempVolume::allocated(tiny));

    const std::string hidden = v.writeSized("Caches/.hidden", 5000);
    const std::string deep = v.writeSized("Caches/a/b/c/d/e/deep", 70000);
    const std::string empty = v.write("Caches/a/empty", "");
    const std::string hard = v.home("Caches/a/b/hard");
    // Both names are expected to count, hence the doubled term for this file in the sum below.
    fs::create_hard_link(deep, hard);
    const std::string broken = v.home("Caches/a/broken");
    fs::create_symlink(v.home("nowhere"), broken);
    const std::string toOutside = v.home("Caches/outside");
    fs::create_symlink("/usr", toOutside);
    const std::string sparse = v.home("Caches/sparse");
    writeSparse(sparse, 64 << 20);
    // A newline and bytes that are not valid UTF-8: names have to pass through the walk as plain
    // bytes.
    const std::string odd = v.write(std::string("Caches/new\nline \xff\xfe name"), "zz");

    const std::int64_t expected = test::TempVolume::allocated(tiny) + test::TempVolume::allocated(hidden) +
                                  2 * test::TempVolume::allocated(deep) + test::TempVolume::allocated(empty) +
                                  test::TempVolume::allocated(broken) + test::TempVolume::allocated(toOutside) +
                                  test::TempVolume::allocated(sparse) + test::TempVolume::allocated(odd);
    for (unsigned threads : {1u, 2u, 8u}) {
        const auto result = walk(v.home("Caches"), threads);
        EXPECT_EQ(result.bytes, expected) << threads << " threads";
        EXPECT_TRUE(result.complete);
    }
    EXPECT_LT(test::TempVolume::allocated(sparse), 1 << 20) << "a sparse file counts what it allocates";
    // Ties the reference walk to the sum built by hand above; the random trees have no such sum
    // and rest on the reference alone.
    EXPECT_EQ(walk(v.home("Caches"), 4).bytes, reference(v.home("Caches")));
}

TEST(TreeWalker, UnreadableSubfolderIsSkippedAndTheWalkGoesOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: folder permissions do not stop reads (injected faults cover the rule)";
    test::TempVolume v;
    const std::string root = v.mkdir("Caches");
    const std::string locked = v.mkdir("Caches/locked");
    v.writeSized("Caches/locked/inside", 10000);
    // Locked only after its file is written, since nothing could be created in it afterwards.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    v.writeSized("Caches/other", 30000);
    // The reference fails to open the locked folder too and adds nothing for it, so only the other
    // file is expected.
    const std::int64_t expected = reference(root);
    for (unsigned threads : {1u, 8u}) {
        const auto result = walk(root, threads);
        EXPECT_EQ(result.bytes, expected);
        EXPECT_FALSE(result.complete);
    }
}

TEST(TreeWalker, AFaultSkipsOnlyItsOwnEntry)
{
    // Files a, b, the failing entry, c and a subfolder: everything but the failing one counts.
    test::TempVolume v;
    const std::string root = v.mkdir("Caches");
    for (const char* name : {"a", "b", "bad", "c", "sub"})
        v.writeSized(std::string("Caches/") + (std::string(name) == "sub" ? "sub/x" : name), 9000);
    const Fault fault = [](std::string_view name) { return name == "bad"; };
    const std::int64_t expected = reference(root, fault);
    // Checks the reference first: one faulted file must cost exactly its own allocation.
    EXPECT_EQ(expected, reference(root) - test::TempVolume::allocated(root + "/bad"));
    // Sixteen threads outnumber the six entries, so some have nothing to do.
    for (unsigned threads : {1u, 3u, 16u}) {
        const auto result = walk(root, threads, fault);
        EXPECT_EQ(result.bytes, expected) << threads << " threads";
        EXPECT_FALSE(result.complete);
    }
}

TEST(TreeWalker, ParallelEqualsSequentialOnRandomTrees)
{
    for (unsigned seed : {1u, 2u}) {
        test::TempVolume v;
        const std::string root = v.mkdir("Library/Caches");
        const auto names = buildRandomTree(root, seed, 300);
        const std::int64_t whole = reference(root);
        EXPECT_EQ(walk(root, 1).bytes, whole);
        EXPECT_EQ(walk(root, 8).bytes, whole);

        // Faults at a few entries spread over the tree, folders and files alike.
        std::mt19937 random(seed);
        // Rounds 0 to 3 draw 1, 2, 3 and 1 names; the set drops a name drawn twice, so fewer may
        // fail.
        for (int round = 0; round < 4; ++round) {
            std::set<std::string> failing;
            for (int k = 0; k <= round % 3; ++k)
                failing.insert(names[random() % names.size()]);
            // Holds the set by reference, so the set must outlive both walks. It is not changed
            // while they run, which lets several threads read it without a lock.
            const Fault fault = [&failing](std::string_view name) { return failing.count(std::string(name)) > 0; };
            const std::int64_t expected = reference(root, fault);
            const auto one = walk(root, 1, fault);
            const auto many = walk(root, 8, fault);
            EXPECT_EQ(one.bytes, expected) << "seed " << seed << " round " << round;
            EXPECT_EQ(many.bytes, expected) << "seed " << seed << " round " << round;
            EXPECT_EQ(one.complete, many.complete);
        }
    }
}

TEST(TreeWalker, FolderSwappedForLinkIsNotFollowed)
{
    // The walk's view of a link that replaced a folder: measured as a link, its target ignored.
    test::TempVolume v;
    const std::string root = v.mkdir("Caches");
    const std::string outside = v.writeSized("/Outside/big", 500000);
    fs::create_symlink(fs::path(outside).parent_path(), root + "/was-a-folder");
    // Following the link would add the 500000 bytes behind it; only the link's own allocation is
    // expected, and that may be zero.
    EXPECT_EQ(walk(root, 4).bytes, test::TempVolume::allocated(root + "/was-a-folder"));
}

// Several folders sized in one walk, with paths inside them asked for as well: each reported
// path has the size it has alone, no entry is listed twice, and a path the walk cannot meet as
// an entry of a folder it lists comes back to be measured alone.
TEST(TreeWalker, SeveralRootsInOneWalkGiveEveryAskedPathItsOwnSize)
{
    test::TempVolume v;
    v.writeSized("Caches/a/b/c", 9000);
    v.writeSized("Caches/a/f", 3000);
    v.writeSized("Caches/a/b/d/e", 40000);
    v.writeSized("Caches/z", 100);
    v.writeSized("Outside/x", 7000);
    fs::create_symlink(v.home("Outside"), v.home("Caches/lnk"));
    v.writeSized("Logs/l", 5000);
    v.mkdir("Empty");

    struct Inner {
        const char* path;  // below Caches
        bool reached;      // else given back to be measured alone
    };
    const Inner inner[] = {
        {"a", true},         {"a/b", true},          {"a/b/d/e", true},       {"a/f", true},
        {"lnk", true},       {"lnk/x", false},       {"a/f/below-a-file", false},
        {"missing", false},  {"a/b", false},  // asked twice: the second comes back
    };
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        std::map<std::string, int> listed;
        std::mutex listing;
        // The fault serves as a probe here: it counts each name it is asked about and returns
        // false, so nothing is skipped. Worker threads may call it at once, hence the lock.
        const TreeWalker walker(TreeWalker::Options{threads, [&](std::string_view name) {
                                                        std::lock_guard lock(listing);
                                                        ++listed[std::string(name)];
                                                        return false;
                                                    }});
        std::vector<TreeWalker::Root> roots(3);
        const std::vector<std::string> rootPaths = {v.home("Caches"), v.home("Logs"), v.home("Empty")};
        for (std::size_t i = 0; i < roots.size(); ++i) {
            roots[i].fd = open(rootPaths[i].c_str(), O_RDONLY | O_DIRECTORY);
            roots[i].id = i;
        }
        std::vector<std::string> innerPaths;
        for (const auto& in : inner) {
            // The id is taken before the push below, so entry k gets id 10 + k: 10 to 18, clear of
            // the root ids 0 to 2.
            roots[0].inner.emplace_back(in.path, 10 + innerPaths.size());
            innerPaths.push_back(v.home(std::string("Caches/") + in.path));
        }
        std::map<std::size_t, WalkResult> reported;
        std::mutex reporting;
        // The callback may come from several threads, hence the lock. The checks below read the
        // map without it, so they rely on no report arriving after this call returns.
        const auto unreached = walker.sizesBelow(std::move(roots), [&](std::size_t id, WalkResult r) {
            std::lock_guard lock(reporting);
            EXPECT_FALSE(reported.count(id)) << "reported twice: " << id;
            reported[id] = r;
        });

        for (std::size_t i = 0; i < rootPaths.size(); ++i) {
            ASSERT_TRUE(reported.count(i)) << rootPaths[i];
            EXPECT_EQ(reported[i].bytes, walk(rootPaths[i], 1).bytes) << rootPaths[i];
            EXPECT_TRUE(reported[i].complete);
        }
        // Each asked path must go exactly one way, reported or given back. The path "a/b" stands
        // at k = 1 and k = 8, so id 11 is reported and id 18 returns.
        for (std::size_t k = 0; k < std::size(inner); ++k) {
            const std::size_t id = 10 + k;
            const bool back = std::find(unreached.begin(), unreached.end(), id) != unreached.end();
            EXPECT_EQ(reported.count(id) == 1, inner[k].reached) << inner[k].path;
            EXPECT_EQ(back, !inner[k].reached) << inner[k].path;
            if (inner[k].reached) {
                EXPECT_EQ(reported[id].bytes, walk(innerPaths[k], 1).bytes) << inner[k].path;
            }
        }
        // Counting by bare name works because no two entries below the three roots share one; a
        // new entry in this tree needs a name of its own.
        for (const auto& [name, times] : listed)
            EXPECT_EQ(times, 1) << name << " listed more than once";
        // The loop above would pass on an empty map; this shows that the probe was asked, down to
        // the deepest file.
        EXPECT_EQ(listed.count("e"), 1u);
    }
}

} // namespace
} // namespace sweepora
