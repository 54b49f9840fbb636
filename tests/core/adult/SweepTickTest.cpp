#include "core/adult/SweepTick.h"
#include "core/browsers/BrowserTable.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "support/DesktopBrowserHomes.h"
#include "support/HistoryFixtures.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <deque>

namespace sweepora {
namespace {

using Lines = std::vector<std::string>;

// Keeps the worker tasks until the test runs them, so that it can reload the list in between.
class QueuedDispatch final : public Dispatch {
public:
    void async(Task task) override { task(); }
    void sync(Task task) override { task(); }
    void after(std::chrono::milliseconds, Task task) override { task(); }
    void global(Task task) override { tasks.push_back(std::move(task)); }
    [[nodiscard]] bool isMainThread() const override { return true; }
    void runOne()
    {
        auto task = std::move(tasks.front());
        tasks.pop_front();
        task();
    }
    std::deque<Task> tasks;
};

class SweepTickTest : public ::testing::Test {
protected:
    SweepTickTest() { v.grantHome(fm); }

    std::string chromeDefault() const { return v.home("Library/Application Support/Google/Chrome/Default"); }
    std::string chromeHistory() const { return chromeDefault() + "/History"; }
    std::string safariHistory() const { return v.home("Library/Safari/History.db"); }
    std::string firefoxPlaces() const
    {
        return v.home("Library/Application Support/Firefox/Profiles/k3.default-release/places.sqlite");
    }

    // A history database with one matching and one ordinary row, each with a visit.
    void writeHistory(const std::string& path, const char* schema, const HistoryTables& t) const
    {
        v.mkdir(parentPath(path));
        test::createDatabase(path, schema);
        test::Db db(path);
        for (const char* url : {"https://www.pornhub.com/", "https://news.example.com/"})
            db.addVisit(t, db.addUrl(t, std::string(url)));
    }
    void writeSessionFiles() const
    {
        v.write(chromeDefault() + "/Current Session", "s");
        v.write(chromeDefault() + "/Current Tabs", "t");
    }
    void installEverything() const
    {
        for (const char* bundle : {"/Applications/Safari.app", "/Applications/Google Chrome.app", "/Applications/Firefox.app"})
            v.install(bundle);
        writeHistory(chromeHistory(), cli::kChromeHistorySchema, kChromeHistoryTables);
        writeHistory(safariHistory(), cli::kSafariHistorySchema, kSafariHistoryTables);
        writeHistory(firefoxPlaces(), cli::kFirefoxPlacesSchema, kFirefoxHistoryTables);
        writeSessionFiles();
    }
    [[nodiscard]] std::size_t rowsLeft() const
    {
        std::size_t n = 0;
        for (const auto& [path, table] : {std::pair{chromeHistory(), "urls"}, std::pair{safariHistory(), "history_items"},
                                          std::pair{firefoxPlaces(), "moz_places"}})
            if (test::exists(path))
                n += test::remainingIds(path, table).size();
        return n;
    }
    void tick()
    {
        sweep.addAdultContents();
        dispatch.waitForWorkers();
    }

    test::TempVolume v;
    PosixFileManager fm;
    test::RecordingWorkspace workspace;
    RunLoopDispatch dispatch;
    CapturingLog log;
    std::shared_ptr<const WordList> words = std::make_shared<const WordList>(WordList{"porn"});
    SweepTick sweep{v.volume(), fm, workspace, dispatch, log, [this] { return words; }};
};

TEST_F(SweepTickTest, ARunningBrowserSkipsTheWholeTick)
{
    installEverything();
    for (const Lines& running : {Lines{"Safari"}, Lines{"Finder", "Google Chrome"}, Lines{"Firefox"}}) {
        workspace.running = running;
        const auto before = log.lines().size();
        tick();
        EXPECT_EQ(log.lines().size(), before + 1) << running.back();
        EXPECT_EQ(log.lines().back(), "App Opens") << running.back();
        EXPECT_EQ(rowsLeft(), 6u);
        EXPECT_TRUE(test::exists(chromeDefault() + "/Current Session"));
    }
}

TEST_F(SweepTickTest, ARunningFirefoxSkipsTheTickEvenWhenNotInstalled)
{
    v.install("/Applications/Google Chrome.app");
    writeHistory(chromeHistory(), cli::kChromeHistorySchema, kChromeHistoryTables);
    workspace.running = {"Firefox"};
    tick();
    EXPECT_EQ(log.lines(), Lines{"App Opens"});
    EXPECT_EQ(rowsLeft(), 2u);

    workspace.running = {"firefox", "Safari Technology Preview"};  // exact names only
    tick();
    EXPECT_EQ(rowsLeft(), 1u);
}

TEST_F(SweepTickTest, NothingInstalledRemovesNothing)
{
    writeHistory(chromeHistory(), cli::kChromeHistorySchema, kChromeHistoryTables);
    writeSessionFiles();
    tick();
    EXPECT_EQ(log.lines(), (Lines{"Data Collection", "Remove Start"}));
    EXPECT_EQ(rowsLeft(), 2u);
    EXPECT_TRUE(test::exists(chromeDefault() + "/Current Tabs"));
}

TEST_F(SweepTickTest, EveryTickCleansEveryInstalledBrowser)
{
    installEverything();
    tick();
    EXPECT_EQ(rowsLeft(), 3u);
    EXPECT_EQ(test::Db(chromeHistory()).ints("SELECT count(*) FROM visits")[0], 1);
    EXPECT_FALSE(test::exists(chromeDefault() + "/Current Session"));
    EXPECT_FALSE(test::exists(chromeDefault() + "/Current Tabs"));

    // Nothing left to match: the next tick still runs, logs, and takes the session files again.
    writeSessionFiles();
    words = nullptr;
    tick();
    EXPECT_FALSE(test::exists(chromeDefault() + "/Current Session"));
    EXPECT_EQ(rowsLeft(), 3u);
    const auto lines = log.lines();
    EXPECT_EQ(log.count("Data Collection"), 2u);
    EXPECT_EQ(log.count("Remove Start"), 2u);
    for (const char* line : {"Chrome Deleted", "Safari Deleted", "Firefox Deleted"})
        EXPECT_EQ(log.count(line), 2u) << line;
    EXPECT_EQ(lines[0], "Data Collection");
    EXPECT_EQ(lines[1], "Remove Start");
}

TEST_F(SweepTickTest, ATickHandsItsRemovalsTheListItLoaded)
{
    v.install("/Applications/Google Chrome.app");
    v.mkdir(chromeDefault());
    test::createDatabase(chromeHistory(), cli::kChromeHistorySchema);
    {
        test::Db db(chromeHistory());
        db.addUrl(kChromeHistoryTables, std::string("https://alpha.example/"));
        db.addUrl(kChromeHistoryTables, std::string("https://beta.example/"));
    }
    QueuedDispatch queued;
    std::shared_ptr<const WordList> next;
    SweepTick held(v.volume(), fm, workspace, queued, log, [&] { return next; });

    next = std::make_shared<const WordList>(WordList{"alpha"});
    held.addAdultContents();
    const auto first = held.adultWords();
    next = std::make_shared<const WordList>(WordList{"beta"});
    held.addAdultContents();
    ASSERT_EQ(queued.tasks.size(), 2u);
    EXPECT_EQ(*first, WordList{"alpha"});
    EXPECT_EQ(*held.adultWords(), WordList{"beta"});

    queued.runOne();  // the first tick's removal, run after the reload
    EXPECT_EQ(test::remainingIds(chromeHistory(), "urls"), (std::vector<std::int64_t>{2}));
    queued.runOne();
    EXPECT_TRUE(test::remainingIds(chromeHistory(), "urls").empty());
}

TEST_F(SweepTickTest, CleanSelectedSubmitsOnlyTickedHistoryItems)
{
    QueuedDispatch queued;
    SweepTick held(v.volume(), fm, workspace, queued, log, [] { return nullptr; });
    using test::historyItem;
    const auto category = test::categoryOf(
        "Adult History", CheckState::Ticked,
        {historyItem(safariBrowser(), "/a"), historyItem(safariBrowser(), "/b", CheckState::Unticked),
         test::fileItem("Firefox Adult History", {}),
         historyItem(firefoxBrowser(), "/c", CheckState::Ticked, HistoryRows::All),
         historyItem(chromeBrowser(), "/d", CheckState::Mixed)});
    const auto second = test::categoryOf("Adult History", CheckState::Ticked, {historyItem(firefoxBrowser(), "/e")});
    held.cleanSelected({category, second});
    EXPECT_EQ(queued.tasks.size(), 2u);
    EXPECT_EQ(log.lines(), Lines{"Remove Start"});
}

// The sweep of a Linux home cleans what GNOME Web keeps of the adult pages beside its caches too
// (its favicons and thumbnails), which only the volume places.
TEST(LinuxSweepTick, GnomeWebsFaviconsAndThumbnailsGoWithItsHistory)
{
    test::TempLinuxHome h;
    PosixFileManager files;
    h.grantHome(files);
    test::writeGnomeWeb(h);
    test::RecordingWorkspace workspace;
    RunLoopDispatch dispatch;
    CapturingLog log;
    SweepTick sweep{h.volume(), files, workspace, dispatch, log,
                    [] { return std::make_shared<const WordList>(WordList{"xxx-video"}); }};
    sweep.addAdultContents();
    dispatch.waitForWorkers();
    EXPECT_EQ(log.count("GNOME Web Deleted"), 1u);
    EXPECT_EQ(test::Db(h.home(".cache/epiphany/icondatabase/WebpageIcons.db")).ints("SELECT count(*) FROM PageURL")[0], 1);
    EXPECT_FALSE(test::exists(h.home(".cache/epiphany/thumbnails")));
}

} // namespace
} // namespace sweepora
