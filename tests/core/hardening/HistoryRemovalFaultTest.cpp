// The history removal under hostile conditions on real databases: a sweep tick and a clean on
// the same files at once, a database held by another process, the removing process killed
// part-way, and memory that runs out. Every case ends with `PRAGMA integrity_check` and a count of the rows that must stay.
#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/adult/SweepTick.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/FileCleanSink.h"
#include "core/sqlite/HeldDatabase.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "support/HistoryFixtures.h"
#include "support/HistoryState.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"
#include "support/WithinMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using test::Browser;
using test::Db;
using test::HistoryState;
using test::cleanedState;
using test::stateOf;
using test::untouchedState;

// Every tenth row (id % 10 == 0) holds one of these words; the others hold none of them.
constexpr int kWordCount = 500;

// The words run from aw0z to aw499z. The closing z keeps one word from being the start of another:
// without it, aw1 would also be found inside aw12.
std::shared_ptr<const WordList> fillerWords()
{
    auto words = std::make_shared<WordList>();
    for (int k = 0; k < kWordCount; ++k)
        words->push_back("aw" + std::to_string(k) + "z");
    return words;
}

// A history database of `rows` rows, one visit each, in the given journal mode.
void fillHistory(const std::string& path, const Browser& b, int rows, const char* journalMode = "DELETE")
{
    test::createDatabase(path, b.schema);
    Db db(path);
    // SQLite cannot switch into or out of WAL inside a transaction, so this comes before BEGIN.
    // WAL mode is stored in the file, so connections opened later use it without asking.
    db.exec(std::string("PRAGMA journal_mode = ") + journalMode);
    const test::RowShape s = test::rowShapeOf(b.tables);
    db.exec("BEGIN");
    db.exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
            std::to_string(rows) + ") INSERT INTO " + b.tables.table + " (id, url, " + s.urlColumns +
            ") SELECT i, CASE WHEN i % 10 = 0 THEN 'https://site' || i || '.example/aw' || (i / 10 % " +
            std::to_string(kWordCount) + ") || 'z/' ELSE 'https://news' || i || '.example/page' END, " + s.urlValues +
            " FROM n");
    // Visits take their ids from the history table, so that table has to be filled first.
    db.exec(std::string("INSERT INTO ") + b.tables.visitsTable + " (" + b.tables.visitsColumn + ", " +
            s.visitColumns + ") SELECT id, " + s.visitValues + " FROM " + b.tables.table);
    db.exec("COMMIT");
}

// ---- A sweep tick and a clean on the same databases at once --------------------------------

TEST(HistoryRemovalFault, ASweepTickAndACleanAtOnceRemoveEveryMatchingRowOnce)
{
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    test::RecordingWorkspace workspace;
    RunLoopDispatch dispatch;
    CapturingLog log;
    const auto words = fillerWords();
    SweepTick sweep(v.volume(), fm, workspace, dispatch, log, [&] { return words; });
    HistoryRemoval removal(words, fm, log);

    for (const char* bundle : {"/Applications/Safari.app", "/Applications/Google Chrome.app", "/Applications/Firefox.app"})
        v.install(bundle);
    const std::string chromeProfile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::vector<std::pair<std::string, const Browser*>> databases = {
        {chromeProfile + "/History", &test::browserNamed("Chrome")},
        {v.home("Library/Safari/History.db"), &test::browserNamed("Safari")},
        {v.home("Library/Application Support/Firefox/Profiles/k3.default-release/places.sqlite"),
         &test::browserNamed("Firefox")},
    };
    constexpr int kRows = 8'000;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& [path, browser] : databases) {
            v.mkdir(parentPath(path));
            fs::remove(path);
            fillHistory(path, *browser, kRows, round == 1 ? "WAL" : "DELETE");
        }
        v.write(chromeProfile + "/Current Session", "s");
        const CategoryList list = {addAdultContent(ScanEnv{v.volume(), fm})};
        ASSERT_EQ(list[0]->items.size(), 3u);

        std::latch start(2);
        std::thread clean([&] {
            FileCleanSink sink(fm, removal);
            start.arrive_and_wait();
            cleanSelected(list, sink);
        });
        start.arrive_and_wait();
        sweep.addAdultContents();
        dispatch.waitForWorkers();
        clean.join();

        for (const auto& [path, browser] : databases)
            EXPECT_EQ(stateOf(path, browser->tables), cleanedState(kRows)) << browser->name << " round " << round;
        EXPECT_FALSE(test::exists(chromeProfile + "/Current Session"));
    }
    for (const char* line : {"Chrome Deleted", "Safari Deleted", "Firefox Deleted"})
        EXPECT_EQ(log.count(line), 2u * kRounds) << line;
}

// Whether a descriptor of this process other than `own` is open on the file with this inode.
bool anotherDescriptorOpenOn(ino_t inode, int own)
{
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        const int fd = std::atoi(entry.path().filename().c_str());
        if (fd != own && stat(entry.path().c_str(), &st) == 0 && st.st_ino == inode)
            return true;
    }
    return false;
}

// A removal that began on a database which another removal then replaced by its result (the
// other one's turn held meanwhile) cleans the new file, and never puts a result made from the
// old rows over it.
TEST(HistoryRemovalFault, ARemovalWhoseDatabaseWasReplacedWhileItWaitedCleansTheNewOne)
{
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    CapturingLog log;
    const Browser& chrome = test::browserNamed("Chrome");
    const std::string path = v.home("Library/Application Support/Google/Chrome/Default/History");
    v.mkdir(parentPath(path));
    fillHistory(path, chrome, 1000);
    const std::string replacement = path + ".other";
    fillHistory(replacement, chrome, 500);

    // The other removal's turn: a flock on the file as it is now.
    const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    struct stat old {};
    ASSERT_EQ(fstat(other, &old), 0);

    HistoryOutcome outcome = HistoryOutcome::Failed;
    std::thread removal([&] { outcome = HistoryRemoval(fillerWords(), fm, log).deleteChromeAdultHistory(path); });
    // Once the removal has the old file open (it waits for the turn), the other removal's
    // result takes the name, and its turn ends.
    for (int i = 0; i < 100000 && !anotherDescriptorOpenOn(old.st_ino, other); ++i)
        std::this_thread::yield();
    ASSERT_EQ(rename(replacement.c_str(), path.c_str()), 0);
    close(other);
    removal.join();

    EXPECT_EQ(outcome, HistoryOutcome::Done);
    EXPECT_EQ(stateOf(path, chrome.tables), cleanedState(500)) << "the file at the name is not the new one, cleaned";
}

// ---- Another process holds the database --------------------------------------------------

class HistoryRemovalJournalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HistoryRemovalJournalTest, ADatabaseLockedByAnotherProcessIsGivenUpAndLeftWhole)
{
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    CapturingLog log;
    const Browser& chrome = test::browserNamed("Chrome");
    const auto path = v.home("Library/Application Support/Google/Chrome/Default/History");
    v.mkdir(parentPath(path));
    constexpr int kRows = 1000;
    fillHistory(path, chrome, kRows, GetParam());

    // The holder keeps its lock until the test closes `release`, so the removal meets it held
    // however long the removal takes.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(release[1]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(1);
        (void)!write(ready[1], "l", 1);
        char end = 0;
        (void)!read(release[0], &end, 1);
        _exit(0);
    }
    close(ready[1]);  // a holder that fails ends the read instead of leaving it waiting
    close(release[0]);
    char locked = 0;
    const bool holding = read(ready[0], &locked, 1) == 1;
    close(ready[0]);
    if (!holding) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        FAIL() << "the other process could not lock the database";
    }

    const auto started = std::chrono::steady_clock::now();
    const HistoryOutcome outcome = HistoryRemoval(fillerWords(), fm, log).deleteChromeAdultHistory(path);
    const auto took = std::chrono::steady_clock::now() - started;
    close(release[1]);
    waitpid(holder, nullptr, 0);

    // The holder still held the database when the removal returned: it gave up.
    EXPECT_EQ(outcome, HistoryOutcome::Locked);
    RecordProperty("removalReturnedAfterMs",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_EQ(stateOf(path, chrome.tables), untouchedState(kRows));
}

// ---- The removing process killed part-way --------------------------------------------------

// A child that runs one removal; returns once the removal is about to start (-1: no child).
pid_t startRemoval(const test::TempVolume& v, const std::string& path)
{
    // The child sends one byte when its setup is done, so the caller's clock starts next to the
    // removal and leaves out the fork and the word list.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        PosixFileManager fm;
        v.grantHome(fm);
        CapturingLog log;
        HistoryRemoval removal(fillerWords(), fm, log);
        (void)!write(ready[1], "r", 1);
        removal.deleteChromeAdultHistory(path);
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early ends the read below.
    close(ready[1]);
    char started = 0;
    // A failed fork gives -1 and skips the read, which would have no child to wait for.
    const bool ok = child > 0 && read(ready[0], &started, 1) == 1;
    close(ready[0]);
    if (!ok && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    // The caller owns the returned child and has to reap it with waitpid.
    return ok ? child : -1;
}

// Holds only if the removal commits all its deletes in one transaction. After a kill, the next
// connection rolls back a leftover journal or ignores WAL frames that were never committed.
TEST_P(HistoryRemovalJournalTest, ARemovalKilledAtAnyPointLeavesAllOrNoneOfTheMatchingRows)
{
    test::TempVolume v;
    const Browser& chrome = test::browserNamed("Chrome");
    const auto folder = v.mkdir("Library/Application Support/Google/Chrome/Default");
    const auto pristine = v.home("pristine.db");
    constexpr int kRows = 50'000;
    // Filled once and copied for each run. Only the main file is copied, so it must hold every row
    // by then, as it does once the last connection to a WAL database has closed.
    fillHistory(pristine, chrome, kRows, GetParam());
    const auto path = folder + "/History";

    // One whole run first: the kill points are fractions of its length, so they fall inside the
    // removal however fast this machine (or sanitizer build) is.
    fs::copy_file(pristine, path);
    pid_t child = startRemoval(v, path);
    ASSERT_GT(child, 0);
    const auto begun = std::chrono::steady_clock::now();
    waitpid(child, nullptr, 0);
    const auto whole = std::chrono::steady_clock::now() - begun;
    // An assertion and not an expectation: if this run had not removed the rows, its length would
    // be no measure for the kill points.
    ASSERT_EQ(stateOf(path, chrome.tables), cleanedState(kRows));

    int none = 0, all = 0;
    // If the whole run took 400 ms, the kills come after 60, 200, 340 and 520 ms. The last
    // normally finds the child finished but not yet reaped, so the signal does nothing.
    for (const double fraction : {0.15, 0.5, 0.85, 1.3}) {
        // A journal or WAL left by the previous kill belongs to the old file; SQLite could apply
        // it to the fresh copy and spoil it.
        for (const char* leftover : {"", "-journal", "-wal", "-shm"})
            fs::remove(path + leftover);
        fs::copy_file(pristine, path);
        child = startRemoval(v, path);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(whole * fraction));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const auto after = stateOf(path, chrome.tables);
        if (after == untouchedState(kRows))
            ++none;
        else if (after == cleanedState(kRows))
            ++all;
        else
            ADD_FAILURE() << "killed at " << fraction << " of the removal: " << after;
    }
    // Recorded and not asserted, because which side of the commit a kill falls on depends on
    // timing.
    RecordProperty("killedWithNoneRemoved", std::to_string(none));
    RecordProperty("killedWithAllRemoved", std::to_string(all));
    RecordProperty("wholeRemovalMs",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));
}

// ---- Memory that runs out -----------------------------------------------------------------

// A history cleaned under a ceiling on the address space, from too little for its copy in memory
// (or for the threads that read it) to room for it and little else: each removal ends with the
// database cleaned (in place where no copy could be had) or, as OutOfMemory, whole; none takes
// the process down.
TEST_P(HistoryRemovalJournalTest, MemoryThatRunsOutEndsTheDatabaseCleanedOrWholeNeverTheProcess)
{
    if (!test::kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitizer build cannot limit its address space";
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    CapturingLog log;
    const Browser& chrome = test::browserNamed("Chrome");
    const auto folder = v.mkdir("Library/Application Support/Google/Chrome/Default");
    const auto pristine = v.home("pristine.db");
    constexpr int kRows = 200'000;
    fillHistory(pristine, chrome, kRows, GetParam());
    const auto path = folder + "/History";
    HistoryRemoval removal(fillerWords(), fm, log);
    ASSERT_TRUE(registerHeldFolderVfs());  // once, before any ceiling
    RecordProperty("databaseBytes", std::to_string(fs::file_size(pristine)));

    constexpr std::uint64_t MiB = 1u << 20;
    int cleaned = 0, outOfMemory = 0;
    for (const std::uint64_t headroom : {2 * MiB, 20 * MiB, 36 * MiB, 38 * MiB, 39 * MiB, 40 * MiB, 41 * MiB, 42 * MiB, 43 * MiB,
                                          44 * MiB, 46 * MiB, 48 * MiB, 56 * MiB, 128 * MiB}) {
        SCOPED_TRACE(std::to_string(headroom / MiB) + " MiB to spare");
        for (const char* leftover : {"", "-journal", "-wal", "-shm"})
            fs::remove(path + leftover);
        fs::copy_file(pristine, path);
        const auto end = test::runWithinMemory(headroom, [&] {
            const HistoryOutcome outcome = removal.deleteChromeAdultHistory(path);
            return outcome == HistoryOutcome::Done ? 0 : outcome == HistoryOutcome::OutOfMemory ? 1 : 2 + static_cast<int>(outcome);
        });
        ASSERT_TRUE(end.exited) << "the removal ended the process";
        const auto after = stateOf(path, chrome.tables);
        if (end.status == 0) {
            ++cleaned;
            EXPECT_EQ(after, cleanedState(kRows));
        } else if (end.status == 1) {
            ++outOfMemory;
            EXPECT_EQ(after, untouchedState(kRows));
        } else {
            ADD_FAILURE() << "ended as " << describe(static_cast<HistoryOutcome>(end.status - 2)) << ": " << after;
        }
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find("sweepora"), std::string::npos) << entry.path();
    }
    EXPECT_GT(cleaned, 0);
    RecordProperty("cleaned", std::to_string(cleaned));
    RecordProperty("outOfMemory", std::to_string(outOfMemory));
}

// Runs both tests in each journal mode and ends their names in DELETE or WAL.
INSTANTIATE_TEST_SUITE_P(JournalModes, HistoryRemovalJournalTest, ::testing::Values("DELETE", "WAL"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace sweepora
