/*
 * Checks what a clean selects, what it hands to a sink, and what then changes on disk. The disk
 * tests take a listing of a temporary volume, run cleanSelected over a selection full of traps,
 * and compare a second listing with the first less the paths that should have gone. A wrapper
 * round the real file layer makes one removal fail and records the removals asked for, so the dry
 * run can be held against the real clean. The last tests kill a clean partway and check the text
 * that reports what stayed.
 */
#include "core/clean/CleanEngine.h"
#include "core/browsers/BrowserTable.h"
#include "core/clean/PreviewCleanSink.h"
#include "core/clean/FileCleanSink.h"
#include "core/files/PosixFileManager.h"
#include "core/system/SystemLog.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using test::categoryOf;
using test::fileItem;
using test::historyItem;

// Every entry below a folder, links not followed: path -> kind and size (or link target).
std::map<std::string, std::string> listing(const std::string& root)
{
    // A file is represented by its size only, so tests that care about content read the file as
    // well.
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const auto& p = it->path();
        struct stat st {};
        // An entry that cannot be examined is left out of the listing instead of ending the walk.
        if (lstat(p.c_str(), &st) != 0)
            continue;
        // lstat describes the link itself, so a link to a folder is recorded as a link and not as
        // "dir".
        if (S_ISLNK(st.st_mode))
            out[p.string()] = "link " + fs::read_symlink(p).string();
        else if (S_ISDIR(st.st_mode))
            out[p.string()] = "dir";
        else
            out[p.string()] = "file " + std::to_string(st.st_size);
    }
    return out;
}

// The listing without the given paths and everything below them.
std::map<std::string, std::string> without(std::map<std::string, std::string> list,
                                           const std::vector<std::string>& gone)
{
    // The list is the function's own copy, so the caller's listing stays whole. The "/" added to a
    // path keeps its siblings: taking out ".../big" drops ".../big/f1" but not ".../big-keep/a".
    std::erase_if(list, [&](const auto& entry) {
        for (const auto& g : gone)
            if (entry.first == g || entry.first.starts_with(g + "/"))
                return true;
        return false;
    });
    return list;
}

// The real file layer, except that one path cannot be removed (permissions do not bite as root).
class OnePathFails final : public FileManager {
public:
    // The inner layer is held by reference and has to outlive this object. An empty failing path
    // matches no real one, which turns the wrapper into a plain recorder.
    OnePathFails(FileManager& inner, std::string failing) : inner_(inner), failing_(std::move(failing)) {}
    // Apart from removeItem, calls are passed on unchanged, grants and home included, so refusals
    // are still decided by the real layer.
    bool fileExistsAtPath(const std::string& p) override { return inner_.fileExistsAtPath(p); }
    bool isDirectory(const std::string& p) override { return inner_.isDirectory(p); }
    bool isWritableFileAtPath(const std::string& p) override { return inner_.isWritableFileAtPath(p); }
    std::vector<std::string> contentsOfDirectory(const std::string& p) override { return inner_.contentsOfDirectory(p); }
    std::optional<std::string> contentsAtPath(const std::string& p, std::uint64_t m) override
    {
        return inner_.contentsAtPath(p, m);
    }
    std::int64_t allocatedSize(const std::string& p) override { return inner_.allocatedSize(p); }
    SizeResult totalAllocatedSize(const std::string& p) override { return inner_.totalAllocatedSize(p); }
    RemoveResult removeItem(const std::string& p) override
    {
        // Recorded before the outcome is known, so failed and refused removals are in the list
        // too.
        asked.push_back(p);
        return p == failing_ ? RemoveResult::Failed : inner_.removeItem(p);
    }
    // The staged failure is not reported here; only an actual removal runs into it.
    RemoveResult checkRemoval(const std::string& p) override { return inner_.checkRemoval(p); }
    OpenedParent openParentForChange(const std::string& p) override { return inner_.openParentForChange(p); }
    RemoveResult replaceFileContents(const std::string& p, std::string_view b) override
    {
        return inner_.replaceFileContents(p, b);
    }
    void useHome(std::shared_ptr<const HomeFolder> home) override { inner_.useHome(std::move(home)); }
    std::optional<std::string> trashDirectory(const Volume& v) override { return inner_.trashDirectory(v); }
    void addGrant(const std::string& f) override { inner_.addGrant(f); }
    void clearGrants() override { inner_.clearGrants(); }
    bool isGranted(const std::string& p) const override { return inner_.isGranted(p); }

    std::vector<std::string> asked;

private:
    FileManager& inner_;
    std::string failing_;
};

TEST(CleanEngine, SelectedCategoriesAndTickedItems)
{
    auto a = fileItem("a", {"/a"});
    auto b = fileItem("b", {"/b"}, CheckState::Unticked);
    auto mixedHeader = fileItem("header", {}, CheckState::Mixed);
    auto c = fileItem("c", {"/c"});
    auto promotion = test::promotionRow();
    // c is ticked inside an unticked category, and the header is mixed inside a mixed one, so
    // choosing by category and choosing by item give different answers on this list.
    const CategoryList list = {categoryOf("Safari", CheckState::Ticked, {a, b}), categoryOf("Chrome", CheckState::Unticked, {c}),
                               categoryOf("Browser Extensions", CheckState::Mixed, {mixedHeader}), promotion};

    const auto selected = selectedCategories(list);
    // The ticked and the mixed category count as selected; the unticked one and the promotion row
    // do not.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], list[0]);
    EXPECT_EQ(selected[1], list[2]);
    // An item goes when it is ticked, whatever its category shows; a mixed header does not.
    EXPECT_EQ(tickedItems(list), (ItemList{a, c}));
}

TEST(CleanEngine, EachKindOfItemReachesTheSinkInOrder)
{
    const CategoryList list = {
        categoryOf("Browser Extensions", CheckState::Ticked,
                   {fileItem("Safari Extensions", {}), fileItem("Ext", {"/x/ext1", "/x/ext2"}),
                    fileItem("Unticked", {"/x/no"}, CheckState::Unticked)}),
        categoryOf("Adult History", CheckState::Ticked,
                   {historyItem(safariBrowser(), "/h/History.db"),
                    historyItem(chromeBrowser(), "/h/Chrome", CheckState::Unticked)}),
        categoryOf("Odd", CheckState::Ticked, {std::make_shared<ScanItem>()}),  // neither key: left alone
    };
    test::EventLog events;
    test::RecordingSink sink(events);
    cleanSelected(list, sink);
    // An item without paths gives no event, and one with two paths gives two, in the order of its
    // paths. The unticked file and the unticked Chrome history are passed over, although their
    // categories are ticked.
    EXPECT_EQ(events.all(), (std::vector<std::string>{"remove /x/ext1", "remove /x/ext2",
                                                      "history Safari Adult History /h/History.db"}));
}

TEST(CleanEngine, TheDryRunSearchesOnlyTheHistoriesTheRemovalKnows)
{
    const CategoryList list = {categoryOf(
        "Adult History", CheckState::Ticked,
        {historyItem(firefoxBrowser(), "/p/places.sqlite"), test::unknownHistoryItem("Opera Adult History", "/o")})};
    PosixFileManager files;  // no home: the database would be refused, and the dry run says so
    CapturingLog log;
    const HistoryRemoval history(nullptr, files, log);
    PreviewCleanSink sink(files, history);
    cleanSelected(list, sink);
    // The item the removal does not know yields no entry at all, not even a refused one, while the
    // Firefox item is listed with the refusal as its description.
    ASSERT_EQ(sink.entries().size(), 1u);
    EXPECT_EQ(sink.entries()[0], (PreviewCleanSink::Entry{PreviewCleanSink::Entry::Kind::History, "/p/places.sqlite",
                                                          "Firefox Adult History",
                                                          describe(HistoryOutcome::Refused), {}, &firefoxBrowser(),
                                                          HistoryRows::Adult}));
}

// A home with the traps a cleaner meets, and a selection over it.
struct TrapVolume {
    test::TempVolume v;
    CategoryList list;
    std::vector<std::string> expectedGone;

    TrapVolume()
    {
        // Below the volume's root but not in the home, so the grant given to the home does not
        // cover it.
        const std::string outside = v.root() + "/outside";
        v.write(outside + "/keep/data.bin", std::string(3000, 'k'));
        v.write(outside + "/direct.txt", "outside the grant");
        v.write("Library/Caches/com.app/cache.db", std::string(5000, 'c'));
        v.write("Library/Caches/odd\nname", "newline in a removed name");
        // Lies inside a folder that is removed whole: the link has to go without the removal
        // following it into outside/keep.
        fs::create_directory_symlink(outside + "/keep", v.home("Library/Caches/linkOut"));
        v.write("Documents/report.txt", "the user's own document");
        v.write(".Trash/old.txt", "trashed");
        // Here the link itself is a ticked path, and its target is a document that must survive.
        fs::create_symlink(v.home("Documents/report.txt"), v.home(".Trash/linkDoc"));
        v.write("Library/Logs/stuck.log", "cannot be removed");
        v.write("Library/Logs/after.log", "removed after the failure");
        v.write("Library/Safari/Bookmarks.plist", "bookmarks");
        v.write("Library/Safari/keep\nme.plist", "newline in a kept name");
        v.write("Library/Safari/History.db", "history");
        v.write("Library/Safari/LastSession.plist", "session");
        v.write("Library/Mail/Downloads/a.pdf", "mail download");

        // The state of the item decides, not that of its category: Mail is unticked, but its
        // ticked download folder goes; Safari is mixed, and of its items only the ticked ones are
        // tried. The "Group" item is mixed, so LastSession.plist stays.
        list = {
            categoryOf("System", CheckState::Ticked,
                       {fileItem("System Cache Files", {v.home("Library/Caches")}),
                        fileItem("Trash Files", {v.home(".Trash/linkDoc"), v.home(".Trash/old.txt")}),
                        fileItem("Logs", {v.home("Library/Logs/stuck.log"), v.home("Library/Logs/after.log")}),
                        fileItem("Outside", {outside + "/direct.txt"})}),
            categoryOf("Safari", CheckState::Mixed,
                       {fileItem("Bookmarks", {v.home("Library/Safari/Bookmarks.plist")}, CheckState::Unticked),
                        fileItem("Odd", {v.home("Library/Safari/keep\nme.plist")}, CheckState::Unticked),
                        fileItem("Missing", {v.home("Library/Safari/never-there")}),
                        fileItem("History", {v.home("Library/Safari/History.db")}),
                        fileItem("Group", {v.home("Library/Safari/LastSession.plist")}, CheckState::Mixed)}),
            categoryOf("Mail", CheckState::Unticked, {fileItem("Mail Download", {v.home("Library/Mail/Downloads")})}),
        };
        // Three paths are left out on purpose: stuck.log, whose removal is made to fail in one
        // test, direct.txt, which lies outside the grant, and never-there, which has nothing at
        // it.
        expectedGone = {v.home("Library/Caches"), v.home(".Trash/linkDoc"), v.home(".Trash/old.txt"),
                        v.home("Library/Logs/after.log"), v.home("Library/Safari/History.db"),
                        v.home("Library/Mail/Downloads")};
    }
};

TEST(CleanEngine, RemovesExactlyTheTickedSetAndKeepsEveryOtherByte)
{
    TrapVolume t;
    const auto before = listing(t.v.root());
    PosixFileManager posix;
    t.v.grantHome(posix);
    // The grant goes to the real layer, which the wrapper then asks, so both see the same
    // permissions.
    OnePathFails files(posix, t.v.home("Library/Logs/stuck.log"));
    CapturingLog log;
    HistoryRemoval history(nullptr, files, log);
    FileCleanSink sink(files, history);

    // The ticked path never-there shows up neither as a change on disk nor in notCleaned: finding
    // nothing to remove is not reported as something that stayed.
    cleanSelected(t.list, sink);

    EXPECT_EQ(listing(t.v.root()), without(before, t.expectedGone));
    // The link in the Trash went as a link; the folder outside the home behind the cache link stays.
    EXPECT_EQ(test::readAll(t.v.home("Documents/report.txt")), "the user's own document");
    EXPECT_EQ(test::readAll(t.v.root() + "/outside/keep/data.bin"), std::string(3000, 'k'));
    // The clean went on past the failure, and past the path outside the grant.
    EXPECT_EQ(sink.notCleaned(),
              (std::vector<NotCleaned>{{t.v.home("Library/Logs/stuck.log"), describe(RemoveResult::Failed)},
                                       {t.v.root() + "/outside/direct.txt", describe(RemoveResult::Refused)}}));
}

TEST(CleanEngine, TheDryRunListsWhatTheCleanRemovesAndRemovesNothing)
{
    TrapVolume t;
    const auto before = listing(t.v.root());
    PosixFileManager posix;
    t.v.grantHome(posix);
    // No path is made to fail here; the wrapper only records what is asked for.
    OnePathFails files(posix, "");
    CapturingLog log;
    HistoryRemoval history(nullptr, files, log);
    PreviewCleanSink dry(files, history);
    // The dry run has to come first, since the real clean takes away the files it would list.
    cleanSelected(t.list, dry);
    EXPECT_EQ(listing(t.v.root()), before);
    EXPECT_TRUE(files.asked.empty());

    FileCleanSink real(files, history);
    cleanSelected(t.list, real);

    // The preview lists what the clean then removed, and as refused exactly what it refused;
    // a path with nothing at it is not listed.
    std::vector<std::string> previewed, refused;
    // An entry with an empty refusal is one the clean would remove; the others go to the refused
    // list.
    for (const auto& e : dry.entries())
        (e.refusal.empty() ? previewed : refused).push_back(e.path);
    std::vector<std::string> removed;
    // The record holds every request, so the missing path and the refused one are taken out before
    // comparing. Of the nine ticked paths seven are left, stuck.log among them because nothing
    // fails in this test.
    for (const auto& p : files.asked)
        if (p != t.v.home("Library/Safari/never-there") && p != t.v.root() + "/outside/direct.txt")
            removed.push_back(p);
    EXPECT_EQ(previewed, removed);
    EXPECT_EQ(refused, std::vector<std::string>{t.v.root() + "/outside/direct.txt"});
    ASSERT_EQ(real.notCleaned().size(), 1u);
    EXPECT_EQ(real.notCleaned()[0].path, refused[0]);
}

TEST(CleanEngine, ACleanKilledHalfwayHasRemovedNothingUnticked)
{
    test::TempVolume v;
    // This many files give the parent time to see the removal under way and stop it before the
    // folder is empty.
    for (int i = 0; i < 2500; ++i)
        v.write("Library/Caches/big/f" + std::to_string(i), "x");
    // These siblings share the start of the ticked folder's name, so a removal that matched by
    // prefix instead of by path would take them along.
    v.write("Library/Caches/big-keep/a", "kept");
    v.write("Library/Caches/bi", "kept, a prefix of the ticked name");
    v.write("Library/Safari/Bookmarks.plist", "kept");
    const std::string ticked = v.home("Library/Caches/big");
    // The ticked folder is left out of both listings, because how much of it remains depends on
    // when the kill lands.
    const auto keptBefore = without(listing(v.root()), {ticked});
    const CategoryList list = {categoryOf(
        "System", CheckState::Ticked,
        {fileItem("Big", {ticked}), fileItem("Bookmarks", {v.home("Library/Safari/Bookmarks.plist")}, CheckState::Unticked)})};

    // Made before the fork so that both processes hold its ends. The child's single byte says that
    // its setup is over and the clean is about to start.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixFileManager files;
        v.grantHome(files);
        CapturingLog log;
        HistoryRemoval history(nullptr, files, log);
        FileCleanSink sink(files, history);
        (void)!write(ready[1], "g", 1);
        cleanSelected(list, sink);
        // Leaves without running destructors or the rest of the test program, so the child does
        // not tear down its copies of the parent's objects, the volume among them.
        _exit(0);
    }
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    // Killed as soon as the removal is seen under way (or once the child has ended).
    auto entriesLeft = [&] {
        // With the error code form a folder that has already gone gives an end iterator, and so a
        // count of 0, instead of an exception.
        std::error_code ec;
        return std::distance(fs::directory_iterator(ticked, ec), fs::directory_iterator());
    };
    bool reaped = false;
    // Ends on the first change in the count or when the child has finished. WNOHANG makes waitpid
    // return at once while the child still runs, so the folder is looked at again without a pause.
    while (!reaped && entriesLeft() == 2500)
        reaped = waitpid(child, nullptr, WNOHANG) == child;
    // A child that ended but was not yet waited for still holds its process id, so the kill cannot
    // reach another process. The wait after it collects the child in either case.
    if (!reaped) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(ready[0]);
    close(ready[1]);

    // Whether the kill came during the clean or after it, only the ticked folder was touched.
    RecordProperty("killedWithFilesLeft", std::to_string(test::exists(ticked) ? listing(ticked).size() : 0));
    // Equal listings show that the siblings and the unticked bookmarks are as they were, however
    // far the removal got.
    EXPECT_EQ(without(listing(v.root()), {ticked}), keptBefore);
}

TEST(CleanEngine, WhatStayedIsSaidFromTheHomeFolderAndCutAfterALimit)
{
    std::vector<NotCleaned> stayed;
    for (int i = 0; i < 10; ++i)
        stayed.push_back({"/V/Users/u/Library/f" + std::to_string(i), "refused as a link"});
    // Replacing the home by its bare text would turn this path into "~u/other"; it has to stay
    // written out in full.
    stayed[1].path = "/V/Users/uu/other";  // a sibling whose name starts like the home's
    // With ten entries and a limit of 3, the first three are written out in order and the other
    // seven become "and 7 more".
    const std::string text = notCleanedText(stayed, "/V/Users/u", 3);
    EXPECT_EQ(text, "~/Library/f0 — refused as a link\n/V/Users/uu/other — refused as a link\n"
                    "~/Library/f2 — refused as a link\nand 7 more");
    // Nothing left behind gives an empty text, with no heading or count.
    EXPECT_EQ(notCleanedText({}, "/V/Users/u"), "");
}

} // namespace
} // namespace sweepora
