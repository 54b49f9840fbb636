// History databases that fight back, in each browser's own layout: a database reached through a
// link or outside the grant, code stored in the database (triggers, endless views), and a
// removal too long for its time budget. Whatever the database holds, only the matching rows of
// a database below the granted home may go, and nothing else in any file changes.
#include "support/HistoryFixtures.h"
#include "support/HistoryState.h"
#include "core/history/HistoryRemoval.h"
#include "core/files/PosixFileManager.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using test::Browser;
using test::Db;
using test::HistoryState;
using test::cleanedState;
using test::stateOf;
using test::untouchedState;
using Clock = std::chrono::steady_clock;

// One of the endless views below spells this word out in its own SQL, so the two have to change
// together.
constexpr const char* kWord = "casino";

std::shared_ptr<const WordList> casinoWords()
{
    return std::make_shared<const WordList>(WordList{kWord});
}

// A history of `rows` rows with `visitsEach` visits each; every tenth row (id % 10 == 0) holds
// the word, the others do not.
void fillHistory(const std::string& path, const Browser& b, int rows, int visitsEach = 1)
{
    // Makes the parent folders too, so callers can pass a path whose folders do not exist yet.
    fs::create_directories(fs::path(path).parent_path());
    test::createDatabase(path, b.schema);
    const Db db(path);
    const test::RowShape s = test::rowShapeOf(b.tables);
    db.exec("BEGIN");
    db.exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
            std::to_string(rows) + ") INSERT INTO " + b.tables.table + " (id, url, " + s.urlColumns +
            ") SELECT i, CASE WHEN i % 10 = 0 THEN 'https://" + kWord + "' || i || '.example/' ELSE 'https://news' || i "
            "|| '.example/page' END, " + s.urlValues + " FROM n");
    // Each pass adds one visit to every history row: 40,000 rows with three passes give 120,000
    // visits, of which 12,000 belong to matching rows.
    for (int k = 0; k < visitsEach; ++k)
        db.exec(std::string("INSERT INTO ") + b.tables.visitsTable + " (" + b.tables.visitsColumn + ", " +
                s.visitColumns + ") SELECT id, " + s.visitValues + " FROM " + b.tables.table);
    db.exec("COMMIT");
}

// Uses lstat, so a link would be measured itself and not its target. A file that cannot be
// examined gives -1.
std::int64_t fileSize(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// "{T}", "{V}" and "{C}" in a statement: the history table, the visits table and its column.
std::string forLayout(std::string sql, const HistoryTables& t)
{
    // Each mark is three characters long, hence the 3. The search starts again from the front
    // after every replacement, so a name that contained its own mark would never let the loop end.
    for (const auto& [mark, name] : {std::pair{"{T}", t.table}, {"{V}", t.visitsTable}, {"{C}", t.visitsColumn}})
        for (auto at = sql.find(mark); at != std::string::npos; at = sql.find(mark))
            sql.replace(at, 3, name);
    return sql;
}

// A clock that moves on one millisecond at each reading, and the readings it gave: a budget of
// N ms is then N readings, N thousand steps of SQLite's machine, on a fast machine as on a slow one.
struct SteppingClock {
    std::shared_ptr<std::atomic<std::int64_t>> readings = std::make_shared<std::atomic<std::int64_t>>(0);
    [[nodiscard]] HistoryRemoval::Clock clock() const
    {
        return [r = readings] { return Clock::time_point(std::chrono::milliseconds(++*r)); };
    }
};

// The real clock, counting its readings.
struct CountingClock {
    std::shared_ptr<std::atomic<std::int64_t>> readings = std::make_shared<std::atomic<std::int64_t>>(0);
    [[nodiscard]] HistoryRemoval::Clock clock() const
    {
        return [r = readings] {
            ++*r;
            return Clock::now();
        };
    }
};

class HostileDatabaseTest : public ::testing::TestWithParam<Browser> {
protected:
    HistoryOutcome remove(FileManager& fm, const std::string& path,
                          std::chrono::milliseconds budget = HistoryRemoval::kDefaultBudget,
                          HistoryRemoval::Clock clock = {})
    {
        HistoryRemoval removal(casinoWords(), fm, log);
        removal.budget = budget;
        if (clock)
            removal.clock = std::move(clock);
        return (removal.*GetParam().remove)(path);
    }
    CapturingLog log;
};

// ---- Reached through a link, or outside the grant -----------------------------------------

TEST_P(HostileDatabaseTest, ADatabaseThroughALinkOrOutsideTheGrantKeepsEveryRow)
{
    const Browser& b = GetParam();
    constexpr int kRows = 200;
    struct Case {
        const char* name;
        // Lays out the database, returns where it really is; the removal is given `named`.
        std::function<std::string(const test::TempVolume& v, const std::string& named)> layOut;
        bool granted;
        HistoryOutcome expected;
    };
    const std::vector<Case> cases = {
        {"the database is a link to one outside the home",
         [&](const test::TempVolume& v, const std::string& named) {
             const std::string real = v.root() + "/Outside/" + b.fileName;
             fillHistory(real, b, kRows);
             fs::create_directories(fs::path(named).parent_path());
             fs::create_symlink(real, named);
             return real;
         },
         true, HistoryOutcome::ThroughLink},
        {"its folder is a link to a folder outside the home",
         [&](const test::TempVolume& v, const std::string& named) {
             const std::string real = v.root() + "/Outside/profile/" + b.fileName;
             fillHistory(real, b, kRows);
             fs::create_directories(fs::path(named).parent_path().parent_path());
             fs::create_directory_symlink(v.root() + "/Outside/profile", fs::path(named).parent_path());
             return real;
         },
         true, HistoryOutcome::ThroughLink},
        {"Library is a link to a folder outside the home",
         [&](const test::TempVolume& v, const std::string& named) {
             const std::string below = named.substr(v.home("Library").size());
             const std::string real = v.root() + "/Outside/Library" + below;
             fillHistory(real, b, kRows);
             fs::create_directory_symlink(v.root() + "/Outside/Library", v.home("Library"));
             return real;
         },
         true, HistoryOutcome::ThroughLink},
        {"in the home, with no grant",
         [&](const test::TempVolume&, const std::string& named) {
             fillHistory(named, b, kRows);
             return named;
         },
         false, HistoryOutcome::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempVolume v;
        const std::string named = v.home(std::string("Library/") + b.name + "/profile/" + b.fileName);
        const std::string real = c.layOut(v, named);
        const std::string session = v.write(parentPath(real) + "/Current Session", "tabs");
        const std::string bytes = test::readAll(real);
        PosixFileManager fm;
        if (c.granted)
            v.grantHome(fm);
        else
            v.useHome(fm);

        EXPECT_EQ(remove(fm, named), c.expected);
        EXPECT_EQ(stateOf(real, b.tables), untouchedState(kRows));
        EXPECT_TRUE(test::sameBytes(test::readAll(real), bytes)) << "the file changed";
        EXPECT_EQ(test::readAll(session), "tabs");
    }
}

// ---- Code stored in the database ------------------------------------------------------------

TEST_P(HostileDatabaseTest, CodeStoredInTheDatabaseNeverRuns)
{
    const Browser& b = GetParam();
    constexpr int kRows = 200;
    struct Case {
        const char* name;
        const char* sql;  // with {T}, {V}, {C}
        HistoryOutcome expected;
    };
    const std::vector<Case> cases = {
        {"a trigger that empties the history", "CREATE TRIGGER wipe AFTER DELETE ON {T} BEGIN DELETE FROM {T}; "
                                               "DELETE FROM {V}; END;",
         HistoryOutcome::Done},
        {"a trigger on the visits that empties the history", "CREATE TRIGGER wipe BEFORE DELETE ON {V} BEGIN "
                                                             "DELETE FROM {T} WHERE id % 10 != 0; END;",
         HistoryOutcome::Done},
        {"a trigger that writes a megabyte per deleted row",
         "CREATE TABLE ballast (b BLOB); CREATE TRIGGER bloat AFTER DELETE ON {T} BEGIN "
         "INSERT INTO ballast VALUES (randomblob(1000000)); END;",
         HistoryOutcome::Done},
        {"a trigger that never ends", "CREATE TRIGGER spin AFTER DELETE ON {T} BEGIN SELECT count(*) FROM "
                                      "(WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) SELECT i "
                                      "FROM r); END;",
         HistoryOutcome::Done},
        {"the history table an endless view",
         "DROP TABLE {T}; CREATE VIEW {T} AS WITH RECURSIVE r(id, url) AS (SELECT 1, 'https://casino.example/' "
         "UNION ALL SELECT id + 1, url FROM r) SELECT id, url FROM r;",
         HistoryOutcome::NotADatabase},
        {"the visits table an endless view",
         "DROP TABLE {V}; CREATE VIEW {V} AS WITH RECURSIVE r(id, {C}) AS (SELECT 1, 10 UNION ALL "
         "SELECT id + 1, {C} FROM r) SELECT id, {C} FROM r;",
         HistoryOutcome::NotADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempVolume v;
        PosixFileManager fm;
        v.grantHome(fm);
        const std::string path = v.home(std::string("Library/") + b.name + "/" + b.fileName);
        fillHistory(path, b, kRows);
        Db(path).exec(forLayout(c.sql, b.tables));
        const std::string bytes = test::readAll(path);
        const std::int64_t size = fileSize(path);

        // On a clock that moves a millisecond per thousand steps: a trigger that ran would spend
        // the budget's 30 million steps and end the removal as TimedOut, on any machine.
        const SteppingClock stepping;
        EXPECT_EQ(remove(fm, path, HistoryRemoval::kDefaultBudget, stepping.clock()), c.expected);
        EXPECT_LE(fileSize(path), size) << "the database grew";
        if (c.expected == HistoryOutcome::Done)
            EXPECT_EQ(stateOf(path, b.tables), cleanedState(kRows));
        else
            EXPECT_TRUE(test::sameBytes(test::readAll(path), bytes)) << "the database changed";
        EXPECT_EQ(Db::text(Db(path, SQLITE_OPEN_READONLY).get(), "PRAGMA integrity_check"), "ok");
        RecordProperty(std::string(b.name) + ": " + c.name + " (clock readings)",
                       std::to_string(stepping.readings->load()));
    }
}

// ---- Longer than the time budget --------------------------------------------------------------

// A history whose visits table has lost its indexes: each of the removal's deletes of visits
// reads the whole table, so removing tens of thousands of rows takes seconds. Cut by a short
// budget, the removal rolls back: all of the matching rows stay, or none would.
TEST_P(HostileDatabaseTest, ARemovalPastItsBudgetIsRolledBackWhole)
{
    const Browser& b = GetParam();
    constexpr int kRows = 40'000;
    constexpr int kVisitsEach = 3;
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    const std::string path = v.home(std::string("Library/") + b.name + "/" + b.fileName);
    fillHistory(path, b, kRows, kVisitsEach);
    {
        const Db db(path);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?1 "
                                               "AND sql IS NOT NULL",
                                     -1, &s, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(s, 1, b.tables.visitsTable, -1, SQLITE_STATIC);
        std::vector<std::string> indexes;
        while (sqlite3_step(s) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        for (const auto& index : indexes)
            db.exec("DROP INDEX \"" + index + "\"");
    }
    const std::string copy = v.home(std::string("Library/") + b.name + "/copy/" + b.fileName);
    fs::create_directories(parentPath(copy));
    fs::copy_file(path, copy);
    const std::string bytes = test::readAll(path);

    // 50 readings of a clock that moves on a millisecond at each: past the budget after 50,000
    // steps, whatever this machine's speed.
    constexpr auto kBudget = std::chrono::milliseconds(50);
    const SteppingClock stepping;
    EXPECT_EQ(remove(fm, path, kBudget, stepping.clock()), HistoryOutcome::TimedOut);
    EXPECT_EQ(stateOf(path, b.tables), untouchedState(kRows, kVisitsEach));
    EXPECT_TRUE(test::sameBytes(test::readAll(path), bytes)) << "the database changed";
    EXPECT_FALSE(test::exists(path + "-journal"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"History not cleaned: " + path +
                                                    " (took longer than its time budget; left as it was)"});

    // The same removal with the whole budget, on the real clock: it reads the clock more often
    // than the cut one could, so the cut fell inside it, and then it is complete.
    const CountingClock counting;
    EXPECT_EQ(remove(fm, copy, HistoryRemoval::kDefaultBudget, counting.clock()), HistoryOutcome::Done);
    EXPECT_EQ(stateOf(copy, b.tables), cleanedState(kRows, kVisitsEach));
    EXPECT_GT(*counting.readings, 2 * kBudget.count()) << "too short to show the budget";
    RecordProperty("cutAfterReadings", std::to_string(stepping.readings->load()));
    RecordProperty("wholeRemovalReadings", std::to_string(counting.readings->load()));
}

// Runs every test once for each browser layout and puts the browser's name into the test name.
INSTANTIATE_TEST_SUITE_P(Browsers, HostileDatabaseTest, ::testing::ValuesIn(test::browsers()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sweepora
