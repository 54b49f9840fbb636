/*
 * Runs PosixFileManager against real files in a temporary volume, covering its reads (existence,
 * listing, sizes) and its changes (removal and replacement). The tests that change files grant a
 * home first, then check both the RemoveResult and what is left on disk. Many of them plant a
 * link, or a path, that leads to a folder outside the home, and read the file there afterwards to
 * show that it kept its bytes. The batch calls are measured against the single calls: same paths,
 * same answers, each told once. The last test cancels a batch half way through its first path.
 */
#include "core/files/PosixFileManager.h"
#include "core/files/RemovalProgress.h"

#include "support/LockedFolder.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

// A home folder granted for removal, with a folder outside it that must survive every trap.
struct GrantedHome {
    // The volume has to stay the first member: members are initialised in declaration order, and
    // the two paths below are created in it by their initialisers.
    test::TempVolume v;
    PosixFileManager files{4};
    std::string outside = v.mkdir("/Outside");
    std::string outsideFile = v.write("/Outside/keep.txt", "precious");

    GrantedHome() { v.grantHome(files); }
};

// No grant is given here, as these reads work without one. Links are judged as themselves: a
// broken link exists, and a link to a folder is not a folder.
TEST(PosixFileManager, ExistenceAndKinds)
{
    test::TempVolume v;
    PosixFileManager files;
    const std::string file = v.write("file", "x");
    const std::string folder = v.mkdir("folder");
    fs::create_symlink(folder, v.home("linkToFolder"));
    fs::create_symlink(v.home("nothing"), v.home("broken"));
    EXPECT_TRUE(files.fileExistsAtPath(file));
    EXPECT_TRUE(files.fileExistsAtPath(v.home("broken"))) << "a broken link is something";
    EXPECT_FALSE(files.fileExistsAtPath(v.home("nothing")));
    EXPECT_TRUE(files.isDirectory(folder));
    EXPECT_FALSE(files.isDirectory(v.home("linkToFolder")));
    EXPECT_FALSE(files.isDirectory(file));
    EXPECT_TRUE(files.isWritableFileAtPath(file));
    // Compared with the helper's figure and not with a number, since the space a one-byte file
    // takes up depends on the file system.
    EXPECT_EQ(files.allocatedSize(file), test::TempVolume::allocated(file));
    EXPECT_EQ(files.allocatedSize(v.home("nothing")), 0);
    EXPECT_EQ(files.trashDirectory(v.volume()), v.home(".Trash"));
}

TEST(PosixFileManager, ListingIsOneLevelWithHiddenEntries)
{
    test::TempVolume v;
    PosixFileManager files;
    v.write("Extensions/.DS_Store", "");
    v.write("Extensions/a/deep/file", "");
    // Linux allows any byte in a name but a slash and NUL, so a newline and a byte that is not
    // UTF-8 must come back unchanged.
    v.write(std::string("Extensions/odd\nname\xff"), "");
    fs::create_symlink(v.home("Extensions"), v.home("link"));
    auto names = files.contentsOfDirectory(v.home("Extensions"));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".DS_Store", "a", std::string("odd\nname\xff")}));
    EXPECT_TRUE(files.contentsOfDirectory(v.home("link")).empty()) << "a link is not listed through";
    EXPECT_TRUE(files.contentsOfDirectory(v.home("Extensions/.DS_Store")).empty());
    EXPECT_TRUE(files.contentsOfDirectory(v.home("missing")).empty());
    EXPECT_TRUE(files.contentsOfDirectory(v.mkdir("empty")).empty());
}

// The names are compared unsorted, with what directory_iterator yields for the same folder.
// Nothing may be written to the folder between the two readings, or their order could differ for a
// reason that has nothing to do with the manager.
TEST(PosixFileManager, ListingKeepsTheFileSystemOrder)
{
    test::TempVolume v;
    PosixFileManager files;
    for (int i = 0; i < 200; ++i)
        v.write("many/n" + std::to_string(i), "");
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(v.home("many")))
        expected.push_back(entry.path().filename().string());
    EXPECT_EQ(files.contentsOfDirectory(v.home("many")), expected);
}

TEST(PosixFileManager, TotalSizeOfOneSmallFileIsItsAllocation)
{
    test::TempVolume v;
    PosixFileManager files;
    const std::string one = v.write("Caches/one", "1");
    EXPECT_EQ(files.totalAllocatedSize(v.home("Caches")).bytes, test::TempVolume::allocated(one));
    EXPECT_EQ(files.totalAllocatedSize(one).bytes, test::TempVolume::allocated(one));
    EXPECT_EQ(files.totalAllocatedSize(v.home("missing")).bytes, 0);
}

// Many paths measured together give each the size it has measured alone, whether it lies
// inside another of them, is asked twice or in another spelling, lies below a link, is missing,
// is the home itself or lies outside it; and with no home held every path is read by its name.
TEST(PosixFileManager, SizesMeasuredTogetherAreEachTheSizeMeasuredAlone)
{
    for (const bool withHome : {true, false}) {
        SCOPED_TRACE(withHome ? "below a held home" : "no home held");
        test::TempVolume v;
        PosixFileManager files{4};
        if (withHome)
            v.grantHome(files);
        v.writeSized("Library/Caches/com.apple.Safari/Cache.db", 20000);
        v.writeSized("Library/Caches/com.apple.Safari/fsCachedData/a", 5000);
        v.writeSized("Library/Caches/Google/Chrome/Default/Cache/data_1", 70000);
        v.writeSized("Library/Caches/other/x", 3000);
        v.writeSized("Library/Logs/l", 100);
        v.writeSized("/Outside/big", 50000);
        v.writeSized("/Outside/inner/small", 500);
        fs::create_symlink(v.home("Library/Caches"), v.home("CachesLink"));
        fs::create_symlink(v.root() + "/Outside", v.home("Library/Caches/to-outside"));
        // The check after the loop uses positions in this list: entries 0 and 3 are separate
        // folders inside entry 1. Whoever reorders the paths has to change those indexes too.
        const std::vector<std::string> paths = {
            v.home("Library/Caches/com.apple.Safari"),
            v.home("Library/Caches"),
            v.home("Library/Caches/com.apple.Safari/Cache.db"),
            v.home("Library/Caches/Google/Chrome/Default/Cache"),
            v.home("Library/Caches/com.apple.Safari"),   // twice
            v.home("Library/Caches/com.apple.Safari/"),  // another spelling
            v.home("CachesLink/other"),                  // below a link
            v.home("Library/Caches/to-outside/big"),     // below a link the walk meets
            v.home("Library/Caches/missing/deeper"),
            v.home("Library/Caches/../Logs"),
            v.home(""),
            v.root() + "/Outside",
            v.root() + "/Outside/inner",
            v.home("Library/Logs/l"),
        };
        std::vector<int> times(paths.size(), 0);
        std::vector<SizeResult> together(paths.size());
        std::mutex guard;
        files.totalAllocatedSizes(paths, [&](std::size_t i, SizeResult size) {
            // The manager is built for four threads, so the callback guards the counts and sizes
            // it shares with a lock.
            std::lock_guard lock(guard);
            ++times[i];
            together[i] = size;
        });
        // Each path must be told exactly once, the repeated one at both of its positions, and must
        // agree with its own single call in completeness as well as in bytes.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const SizeResult alone = files.totalAllocatedSize(paths[i]);
            EXPECT_EQ(times[i], 1) << paths[i];
            EXPECT_EQ(together[i].bytes, alone.bytes) << paths[i];
            EXPECT_EQ(together[i].complete, alone.complete) << paths[i];
        }
        // Keeps the comparison above from passing on zeros alone. Safari's 25000 bytes and
        // Chrome's 70000 both lie in Caches, which also holds the 3000 of other/x, so the whole
        // must be strictly larger than the two parts.
        EXPECT_GT(together[1].bytes, together[0].bytes + together[3].bytes);
    }
}

TEST(PosixFileManager, RefusesPathsOutsideTheGrants)
{
    GrantedHome h;
    const std::string victim = h.v.write("Library/Caches/data", "x");
    const std::vector<std::string> refused = {
        "/",
        "",
        "Library/Caches/data",                                 // relative
        h.v.home("Library/./Caches/data"),
        h.v.home("Library/Caches/../Caches/data"),
        h.v.home("Library/../../tester/Library/Caches/data"),
        h.v.home("Library//Caches/data"),
        h.v.home(),                                            // the grant folder itself
        h.v.home() + "/",
        h.outsideFile,
        h.outside,
        h.v.root() + "/Users/tester2/x",                       // shares the grant's prefix
        h.v.root(),
    };
    // Several of these spellings lead to the victim itself: from the home,
    // Library/../../tester/Library/Caches/data goes up to Users and back down. They are refused
    // for how they are written, not for where they end, so the victim must still exist afterwards.
    for (const auto& path : refused)
        EXPECT_EQ(h.files.removeItem(path), RemoveResult::Refused) << path;
    EXPECT_TRUE(test::exists(victim));
    // Nor does a read climb out of the home through "..", though the path leads there.
    const std::string climbing = h.v.home("Library/../../../Outside/keep.txt");
    // Shows that the path does resolve for the system (Library/.. is the home, two more steps up
    // reach the volume's root), so the refusals below come from the manager and not from a
    // mistyped path.
    ASSERT_TRUE(test::exists(climbing));
    EXPECT_FALSE(h.files.fileExistsAtPath(climbing));
    EXPECT_FALSE(h.files.contentsAtPath(climbing, 1024));
    EXPECT_TRUE(test::exists(h.outsideFile));

    PosixFileManager ungranted;
    EXPECT_EQ(ungranted.removeItem(victim), RemoveResult::Refused);
    // Taken as a plain prefix, an empty grant would match every path.
    ungranted.addGrant("");
    ungranted.addGrant("relative");
    EXPECT_EQ(ungranted.removeItem(victim), RemoveResult::Refused) << "an empty or relative grant grants nothing";
    EXPECT_TRUE(test::exists(victim));

    // The path that was refused without a grant goes with one. A second attempt gives NotFound, so
    // a path that is allowed but absent can be told apart from a forbidden one.
    EXPECT_EQ(h.files.removeItem(victim), RemoveResult::Removed);
    EXPECT_EQ(h.files.removeItem(victim), RemoveResult::NotFound);
    EXPECT_EQ(h.files.removeItem(h.v.home("no/such/path")), RemoveResult::NotFound);
    h.files.clearGrants();
    EXPECT_EQ(h.files.removeItem(h.v.write("again", "x")), RemoveResult::Refused);
}

// A link is removed as an entry of its folder, whether it is met inside a tree or is itself the
// path given. Reading the targets back shows more than that they exist: a file that had been
// emptied would be noticed too.
TEST(PosixFileManager, LinksAreRemovedAsLinks)
{
    GrantedHome h;
    // A link inside Caches to a folder outside the home.
    h.v.write("Library/Caches/com.app/blob", "cache");
    fs::create_symlink(h.outside, h.v.home("Library/Caches/com.app/escape"));
    // A link in the Trash to a document.
    const std::string document = h.v.write("Documents/thesis.txt", "years of work");
    h.v.write(".Trash/old.txt", "old");
    fs::create_symlink(document, h.v.home(".Trash/thesis alias"));
    // A link given directly.
    fs::create_symlink(h.outside, h.v.home("Library/direct"));

    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Caches")), RemoveResult::Removed);
    EXPECT_EQ(h.files.removeItem(h.v.home(".Trash")), RemoveResult::Removed);
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/direct")), RemoveResult::Removed);
    EXPECT_FALSE(test::exists(h.v.home("Library/Caches")));
    EXPECT_FALSE(test::exists(h.v.home(".Trash")));
    EXPECT_FALSE(test::exists(h.v.home("Library/direct")));
    EXPECT_EQ(test::readAll(document), "years of work");
    EXPECT_EQ(test::readAll(h.outsideFile), "precious");
}

// A link in any place before the last part of a path stops the removal with ThroughLink, be it the
// first folder below the home or a deeper one. keep.txt does exist behind both links, so following
// them would hit a real file.
TEST(PosixFileManager, LinkOnTheWayIsRefused)
{
    GrantedHome h;
    fs::create_symlink(h.outside, h.v.home("Library"));
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/keep.txt")), RemoveResult::ThroughLink);
    // Takes away the link, not the folder it points to. It must go before the next mkdir, which
    // would otherwise create Containers in the outside folder.
    fs::remove(h.v.home("Library"));
    h.v.mkdir("Library/Containers");
    fs::create_symlink(h.outside, h.v.home("Library/Containers/evil"));
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Containers/evil/keep.txt")), RemoveResult::ThroughLink);
    // A file in the middle of the path: nothing is there.
    h.v.write("Library/plain", "x");
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/plain/x")), RemoveResult::NotFound);
    EXPECT_EQ(test::readAll(h.outsideFile), "precious");
}

TEST(PosixFileManager, FolderReplacedByLinkAfterListingIsNotFollowed)
{
    GrantedHome h;
    h.v.write("Library/Caches/com.app/data", "x");
    // The scan listed "Library/Caches/com.app/data"; then the folder became a link to outside.
    fs::rename(h.v.home("Library/Caches/com.app"), h.v.home("moved"));
    fs::create_symlink(h.outside, h.v.home("Library/Caches/com.app"));
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Caches/com.app/keep.txt")), RemoveResult::ThroughLink);
    // The same link is now the last part of the path, so it is the thing to remove and no longer
    // something to pass through.
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Caches/com.app")), RemoveResult::Removed);
    EXPECT_TRUE(test::exists(h.outsideFile));
    EXPECT_FALSE(test::exists(h.v.home("Library/Caches/com.app")));
}

// Links above the home are accepted, unlike those below it: the home is opened through the linked
// root, and the grant is given in that same spelling.
TEST(PosixFileManager, TheVolumeRootMayLieBelowALink)
{
    test::TempVolume v;
    v.write("Library/Logs/a.log", "x");
    const std::string viaLink = v.root() + "-link";
    fs::create_directory_symlink(v.root(), viaLink);
    const Volume volume(viaLink, "tester");
    PosixFileManager files;
    files.useHome(volume.openHome());
    files.addGrant(volume.homeUrl());
    EXPECT_EQ(volume.homeUrl(), viaLink + "/Users/tester");
    EXPECT_EQ(files.removeItem(volume.home("Library/Logs")), RemoveResult::Removed);
    EXPECT_FALSE(test::exists(v.home("Library/Logs")));
    // The link lies beside the temporary volume, not in it, so the test removes it itself.
    fs::remove(viaLink);
}

TEST(PosixFileManager, OddNamesAreRemoved)
{
    GrantedHome h;
    // The bytes ff and fe never occur in valid UTF-8. Removal must work on raw bytes, as any
    // conversion could end up naming a different entry.
    const std::string odd = std::string("Library/Caches/new\nline\xff\xfe/") + "tab\tname";
    h.v.write(odd, "x");
    // c3 opens a two-byte sequence that 28 cannot complete. The space after \x28 also ends the
    // escape: a b directly behind it would be read as one more hex digit.
    h.v.write(std::string("Library/Caches/\xc3\x28 bad utf8"), "x");
    EXPECT_EQ(h.files.removeItem(h.v.home(std::string("Library/Caches/new\nline\xff\xfe"))), RemoveResult::Removed);
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Caches")), RemoveResult::Removed);
    EXPECT_FALSE(test::exists(h.v.home("Library/Caches")));
}

TEST(PosixFileManager, FileInReadOnlyFolderFailsTheRestGoes)
{
    GrantedHome h;
    const std::string locked = h.v.mkdir("Library/Caches/locked");
    h.v.write("Library/Caches/locked/stays", "x");
    h.v.write("Library/Caches/goes", "x");
    h.v.write("Library/Caches/other/goes", "x");
    // The files are written before the lock is made. Being declared after h, the lock is also
    // destroyed before the volume.
    test::LockedFolder lock(locked);
    if (!lock.locked())
        GTEST_SKIP() << "this file system cannot make a folder unremovable for root";
    // One entry that cannot go does not stop the others, but it decides the result for the whole
    // path. The folders above it stay as well, since they are not empty.
    EXPECT_EQ(h.files.removeItem(h.v.home("Library/Caches")), RemoveResult::ReadOnly);
    EXPECT_TRUE(test::exists(h.v.home("Library/Caches/locked/stays")));
    EXPECT_FALSE(test::exists(h.v.home("Library/Caches/goes")));
    EXPECT_FALSE(test::exists(h.v.home("Library/Caches/other")));
}

// The entries of a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Names starting with a dot are listed too, so a hidden leftover would show up in the
    // comparisons. A missing folder throws and so fails the test.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PosixFileManager, ReplacingAFileKeepsItsModeAndLeavesNothingBeside)
{
    GrantedHome h;
    const std::string file = h.v.write("Profile/session.bin", "old bytes");
    h.v.write("Profile/other", "x");
    chmod(file.c_str(), 0640);
    // A successful replacement is reported as Removed, the same value a successful removal gives.
    EXPECT_EQ(h.files.replaceFileContents(file, "new"), RemoveResult::Removed);
    EXPECT_EQ(test::readAll(file), "new");
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The full listing is compared, so a temporary file left beside the new one would fail here.
    EXPECT_EQ(namesIn(h.v.home("Profile")), (std::vector<std::string>{"other", "session.bin"}));
}

// Replacing is stricter than removing about the last part of the path: a link there gives
// ThroughLink, where removeItem would take the link away. Folders fail, and whatever is refused
// keeps its bytes and gains no neighbours.
TEST(PosixFileManager, ReplacingRefusesWhatIsNotAGrantedRegularFile)
{
    GrantedHome h;
    h.v.write("Profile/real", "real");
    fs::create_symlink(h.v.home("Profile/real"), h.v.home("Profile/link"));
    h.v.mkdir("Profile/folder");
    fs::create_symlink(h.v.home("Profile"), h.v.home("LinkedProfile"));
    h.v.write("Locked/file", "locked");
    test::LockedFolder lock(h.v.home("Locked"));
    const struct {
        std::string path;
        RemoveResult expected;
    } cases[] = {
        {h.v.home("Profile/link"), RemoveResult::ThroughLink},
        {h.v.home("Profile/folder"), RemoveResult::Failed},
        {h.v.home("Profile/missing"), RemoveResult::NotFound},
        {h.v.home("LinkedProfile/real"), RemoveResult::ThroughLink},
        {h.outsideFile, RemoveResult::Refused},
        {h.v.home("Locked/file"), lock.locked() ? RemoveResult::ReadOnly : RemoveResult::Removed},
    };
    const auto before = namesIn(h.v.home("Profile"));
    for (const auto& c : cases)
        EXPECT_EQ(h.files.replaceFileContents(c.path, "new"), c.expected) << c.path;
    EXPECT_EQ(namesIn(h.v.home("Profile")), before);
    EXPECT_EQ(test::readAll(h.v.home("Profile/real")), "real");
    EXPECT_EQ(test::readAll(h.outsideFile), "precious");
    if (lock.locked()) {
        EXPECT_EQ(test::readAll(h.v.home("Locked/file")), "locked");
        EXPECT_EQ(namesIn(h.v.home("Locked")), (std::vector<std::string>{"file"}));
    }
}

TEST(PosixFileManager, BigTreesAndConcurrentCalls)
{
    GrantedHome h;
    // A fixed seed gives the same tree in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> dirs;
    for (int tree = 0; tree < 4; ++tree)
        dirs.push_back(h.v.mkdir("Library/Caches/tree" + std::to_string(tree)));
    // Taken before the loop, because dirs grows from 4 entries to 404 while only the first 4 are
    // the trees to remove.
    const std::size_t tops = dirs.size();
    for (int i = 0; i < 400; ++i) {
        // The parent is drawn from all folders made so far, which nests them to varying depths.
        // The running number keeps the names unique, so no folder is created twice.
        const std::string dir = dirs[random() % dirs.size()] + "/d" + std::to_string(i);
        fs::create_directory(dir);
        dirs.push_back(dir);
        for (int f = 0; f < 3; ++f)
            h.v.write(dir + "/f" + std::to_string(f), "data");
        if (i % 10 == 0)
            fs::create_symlink(h.outside, dir + "/escape");
    }
    std::vector<std::thread> threads;
    std::vector<RemoveResult> results(tops);
    // All threads share one manager. Each writes only its own slot of results and dirs is only
    // read, so no lock is needed; the slots are read after the joins.
    for (std::size_t t = 0; t < tops; ++t)
        threads.emplace_back([&, t] { results[t] = h.files.removeItem(dirs[t]); });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < tops; ++t) {
        EXPECT_EQ(results[t], RemoveResult::Removed);
        EXPECT_FALSE(test::exists(dirs[t]));
    }
    EXPECT_EQ(test::readAll(h.outsideFile), "precious");
}

// Several paths at once: each meets what it would meet were they removed one after another in
// their order (a path inside, around or equal to one before it; refusals; links), on one
// thread and on several, and each is told once.
TEST(PosixFileManager, PathsRemovedTogetherMeetWhatTheyWouldMeetOneAfterAnother)
{
    const auto fill = [](GrantedHome& h) {
        for (int i = 0; i < 40; ++i) {
            h.v.write("Caches/big/f" + std::to_string(i), "x");
            h.v.write("Caches/big/sub/g" + std::to_string(i), "x");
        }
        h.v.write("Caches/around/inner/file", "x");
        h.v.write("Caches/around/other", "x");
        h.v.write("Logs/a.log", "x");
        fs::create_symlink(h.outside, h.v.home("Linked"));
    };
    const auto pathsOf = [](const GrantedHome& h) {
        return std::vector<std::string>{
            h.v.home("Caches/big"),
            h.v.home("Caches/big/sub/g3"),      // inside one before it: already gone
            h.v.home("Caches/around/inner"),
            h.v.home("Caches/around/"),         // around one before it, with a trailing slash
            h.v.home("Logs/a.log"),
            h.v.home("Logs/a.log"),             // the same again
            h.v.home("Linked/keep.txt"),        // through a link
            h.outsideFile,                      // outside the grants
            h.v.home("no/such/thing"),
            h.v.home("Logs"),
        };
    };
    // The reference run: the same tree and paths, removed by one call each. The four checks on it
    // pin the cases that matter, so that the batch is not compared with answers that are
    // themselves wrong.
    GrantedHome one;
    fill(one);
    std::vector<RemoveResult> oneByOne;
    for (const auto& path : pathsOf(one))
        oneByOne.push_back(one.files.removeItem(path));
    EXPECT_EQ(oneByOne[1], RemoveResult::NotFound);
    EXPECT_EQ(oneByOne[5], RemoveResult::NotFound);
    EXPECT_EQ(oneByOne[6], RemoveResult::ThroughLink);
    EXPECT_EQ(oneByOne[7], RemoveResult::Refused);

    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        GrantedHome h;
        // A manager of its own, as the one in GrantedHome has a fixed number of threads.
        PosixFileManager files(threads);
        h.v.grantHome(files);
        fill(h);
        const auto paths = pathsOf(h);
        std::vector<int> told(paths.size(), 0);
        // Starts as Failed, which none of these paths should give, so a path that is never told
        // also shows as a mismatch.
        std::vector<RemoveResult> results(paths.size(), RemoveResult::Failed);
        // The first callback is asked whether to stop; it always says no here, so the call must
        // report that it reached every path.
        const bool reachedAll = files.removeItems(paths, [] { return false; }, [&](std::size_t i, RemoveResult r) {
            ++told[i];
            results[i] = r;
        });
        EXPECT_TRUE(reachedAll);
        EXPECT_EQ(told, std::vector<int>(paths.size(), 1));
        EXPECT_EQ(results, oneByOne);
        EXPECT_FALSE(test::exists(h.v.home("Caches/big")));
        EXPECT_FALSE(test::exists(h.v.home("Caches/around")));
        EXPECT_FALSE(test::exists(h.v.home("Logs")));
        EXPECT_EQ(test::readAll(h.outsideFile), "precious");
    }
}

// A cancel during the first of several paths: it says Cancelled, and the paths after it are
// neither begun nor told.
TEST(PosixFileManager, ACancelLeavesThePathsNotBegunUntoldAndWhole)
{
    GrantedHome h;
    // One thread makes the counts below exact: with several, other files could go while the cancel
    // is on its way.
    PosixFileManager files(1);
    h.v.grantHome(files);
    for (int i = 0; i < 10; ++i)
        h.v.write("Caches/first/f" + std::to_string(i), "x");
    h.v.write("Caches/second/f", "x");
    h.v.write("Logs/third.log", "x");
    RemovalProgress progress;
    progress.entryRemoved = [](RemovalProgress& p) {
        // Cancels from inside the removal, once the fourth of the ten files has gone. The count
        // must still be 4 at the end, so no further file went after the cancel.
        if (p.files() == 4)
            p.cancel();
    };
    // removeItems is not handed the progress itself; this scope ties the two together and has to
    // outlive the call.
    const RemovalProgress::Scope scope(&progress);
    const std::vector<std::string> paths = {h.v.home("Caches/first"), h.v.home("Caches/second"),
                                            h.v.home("Logs/third.log")};
    std::vector<std::pair<std::size_t, RemoveResult>> told;
    const bool reachedAll = files.removeItems(paths, [&] { return progress.cancelled(); },
                                              [&](std::size_t i, RemoveResult r) { told.emplace_back(i, r); });
    EXPECT_FALSE(reachedAll);
    // Stops the test when nothing was told, as the next line reads the first element.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(std::size_t{0}, RemoveResult::Cancelled));
    EXPECT_EQ(progress.files(), 4u);
    // Only the first path was under way when the cancel came; the two after it were never begun
    // and so do not count as interrupted.
    EXPECT_EQ(progress.interrupted(), 1u);
    EXPECT_TRUE(test::exists(h.v.home("Caches/second/f")));
    EXPECT_TRUE(test::exists(h.v.home("Logs/third.log")));
}

} // namespace
} // namespace sweepora
