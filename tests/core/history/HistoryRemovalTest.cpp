/*
 * Checks how adult addresses are removed from the history databases of Chrome, Safari and Firefox,
 * built in a temporary home from each browser's schema. The parameterised tests fill a database,
 * call that browser's removal through a member pointer, then open the file again and compare the
 * rows left, their visits and the log lines. Two of them also run a reference deletion on a copy
 * and want the same survivors. The other tests cover Chrome's session files, a database held by
 * another writer, and the choice of browser from an item. The home must be granted before a
 * removal, or the rows stay.
 */
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserTable.h"
#include "core/files/PosixFileManager.h"
#include "support/HistoryFixtures.h"
#include "support/RecordBuilders.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using test::Browser;
using test::Db;
using Ids = std::vector<std::int64_t>;

// The parameter describes one browser: its name, file name, schema, table names and the removal
// method to call. The tests take these from GetParam(), and where browsers differ in what they
// expect, they branch on the name or on the history table.
class HistoryRemovalTest : public ::testing::TestWithParam<Browser> {
protected:
    HistoryRemovalTest() { v.grantHome(fm); }

    // Only puts the path together and creates nothing, which the tests of missing files rely on.
    // Another name gives another folder, so one test can hold several databases side by side.
    std::string databasePath(const std::string& name = "profile") const
    {
        return v.home("Library/" + name + "/" + GetParam().fileName);
    }
    std::string newDatabase(const std::string& name = "profile") const
    {
        const auto path = databasePath(name);
        v.mkdir(parentPath(path));
        test::createDatabase(path, GetParam().schema);
        return path;
    }
    // Builds a new HistoryRemoval for each call, so no state passes from one removal to the next
    // except through the files and the shared log. The outcome is dropped here; tests that need it
    // call the method themselves.
    void remove(const std::string& path, std::shared_ptr<const WordList> words)
    {
        HistoryRemoval removal(std::move(words), fm, log);
        (removal.*GetParam().remove)(path);
    }
    std::string logLine() const { return std::string(GetParam().name) + " Deleted"; }
    // ORDER BY 1 sorts by the selected column, so visits of the same address stand next to each
    // other, in the form twoVisitsEach builds.
    [[nodiscard]] Ids visitsOf(const std::string& path) const
    {
        const auto& t = GetParam().tables;
        return Db(path).ints(std::string("SELECT ") + t.visitsColumn + " FROM " + t.visitsTable + " ORDER BY 1");
    }
    // Each remaining row should keep exactly its own two visits.
    static Ids twoVisitsEach(const Ids& ids)
    {
        // The ids {1, 4} become {1, 1, 4, 4}. The input must be in ascending order to match the
        // sorted list from visitsOf.
        Ids out;
        for (const auto id : ids)
            out.insert(out.end(), {id, id});
        return out;
    }

    test::TempVolume v;
    PosixFileManager fm;
    CapturingLog log;
};

std::shared_ptr<const WordList> words(WordList list)
{
    return std::make_shared<const WordList>(std::move(list));
}

TEST_P(HistoryRemovalTest, MatchesByLikeRulesAndAgreesWithTheReference)
{
    // Where the url column allows NULL, one such row is added at the end of the filling; for
    // Safari the insert would fail.
    const bool nullable = std::string(GetParam().name) != "Safari";  // Safari's url is NOT NULL
    // One address with the verdict expected for it. The text in why also serves as the row's name
    // when the results are compared.
    struct Row {
        std::optional<std::string> url;
        bool deleted;
        const char* why;
    };
    const std::vector<Row> rows = {
        {"https://www.pornhub.com/view_video.php?viewkey=1", true, "contains a word"},
        {"https://WWW.PORNHUB.COM/", true, "ASCII letters compare without case"},
        {"https://example.com/tag/xxx", true, "an upper-case word matches lower case"},
        {"https://pornxxx.example/", true, "two words: one row deleted once"},
        {"https://sax.example.com/", true, "\"_\" matches one character"},
        {"https://six.example.org/", true, "\"_\" matches any character"},
        {"https://sx.example.org/", false, "\"_\" needs one character"},
        {"https://camXYZgirl.example/", true, "\"%\" matches a run"},
        {"https://girlcam.example/", false, "\"%\" keeps the order"},
        {"https://caf\xc3\xa9.example/", true, "non-ASCII matches itself"},
        {"https://CAF\xc3\x89.example/", false, "non-ASCII letters compare exactly"},
        {"https://nud\xc3\xa9.example/", false, "no fold from \xc3\xa9 to e"},
        {"https://ok.example/" + std::string(1, '\0') + "porn", false, "LIKE reads an address up to a NUL"},
        {"https://\xff\xfeporn.example/", true, "invalid UTF-8 before a word"},
        {"https://x\xc3porn.example/", true, "a lone lead byte before a word"},
        {"https://news.example.com/", false, "no word"},
        {"", false, "an empty address"},
    };
    // "XXX" is in upper case on purpose, to meet lower-case addresses. "s_x" needs exactly one
    // character between its letters, so it finds "sax" and "six" but not "sx".
    const auto list = words({"porn", "XXX", "s_x", "cam%girl", "caf\xc3\xa9", "nude"});
    const auto& t = GetParam().tables;

    const auto mine = newDatabase("mine");
    // Maps the id the database gave to the row it came from. The pointers lead into rows, which is
    // const and outlives the map.
    std::map<std::int64_t, const Row*> byId;
    {
        // The block closes the connection, so that the inserts are in the file before it is
        // copied.
        Db db(mine);
        for (const auto& row : rows) {
            // Each address gets two visits, so a removal that drops only one visit of a deleted
            // row, or touches those of a kept row, shows up in visitsOf.
            const auto id = db.addUrl(t, row.url);
            db.addVisit(t, id);
            db.addVisit(t, id);
            byId[id] = &row;
        }
        if (nullable)
            byId[db.addUrl(t, std::nullopt)] = nullptr;  // a NULL url is never matched
    }
    const auto reference = databasePath("reference");
    v.mkdir(parentPath(reference));
    // The copy is made before the removal, so both deletions start from the same bytes.
    fs::copy_file(mine, reference);

    remove(mine, list);
    test::referenceRemove(reference, t.table, *list);

    // Compared by the rows' reasons, so that a failure names the rule.
    auto reasons = [&](const Ids& ids) {
        std::vector<std::string> out;
        for (const auto id : ids)
            out.push_back(byId[id] ? byId[id]->why : "a NULL address");
        return out;
    };
    // Two lists, because the NULL row was added without visits: it belongs to the rows expected to
    // stay but not to those whose visits are counted. The map runs through the ids in ascending
    // order, so both lists come out sorted.
    Ids expected, kept;
    for (const auto& [id, row] : byId) {
        if (!row || !row->deleted)
            expected.push_back(id);
        if (row && !row->deleted)
            kept.push_back(id);
    }
    // Each side is compared with the table of verdicts and not just with the other, so a mistake
    // made by both would still be caught.
    EXPECT_EQ(reasons(test::remainingIds(mine, t.table)), reasons(expected));
    EXPECT_EQ(reasons(test::remainingIds(reference, t.table)), reasons(expected));
    EXPECT_EQ(visitsOf(mine), twoVisitsEach(kept)) << "the visits of deleted rows go with them";
    EXPECT_EQ(log.lines(), std::vector<std::string>{logLine()});
}

TEST_P(HistoryRemovalTest, TouchesNoOtherTable)
{
    const auto path = newDatabase();
    const auto& t = GetParam().tables;
    std::int64_t id = 0;
    {
        Db db(path);
        id = db.addUrl(t, "https://www.xvideos.com/");
        db.addVisit(t, id);
        // A search term of the deleted address goes with it; a bookmark row and a tombstone
        // (which carries the deletion to other devices) stay where they are.
        const std::string other = t.table == std::string("urls")
                                      ? "INSERT INTO keyword_search_terms VALUES (1, " + std::to_string(id) + ", 'x', 'x')"
                                  : t.table == std::string("moz_places")
                                      ? "INSERT INTO moz_bookmarks (type, fk, parent, title) VALUES (1, " +
                                            std::to_string(id) + ", 1, 'x')"
                                      : "INSERT INTO history_tombstones (start_time, end_time, url) VALUES (0, 1, "
                                        "'https://www.xvideos.com/')";
        db.exec(other);
    }
    // Adds the number of objects in the schema to the number of rows in the side table, so a
    // dropped table or index changes the result as much as a lost row does.
    const auto count = [&] {
        return Db(path).ints("SELECT (SELECT count(*) FROM sqlite_master) + "
                             "(SELECT count(*) FROM " +
                             std::string(t.table == std::string("urls")           ? "keyword_search_terms"
                                         : t.table == std::string("moz_places") ? "moz_bookmarks"
                                                                                : "history_tombstones") +
                             ")")[0];
    };
    const auto before = count();
    remove(path, words({"xvideos"}));
    EXPECT_TRUE(test::remainingIds(path, t.table).empty());
    EXPECT_TRUE(visitsOf(path).empty());
    // Only the urls layout loses one: the search term of the deleted address goes with it. The
    // bookmark and the tombstone stay, so the other two sums do not change.
    EXPECT_EQ(count(), t.table == std::string("urls") ? before - 1 : before);
}

TEST_P(HistoryRemovalTest, VisitsAreLeftAloneWhereTheirTableOrColumnIsMissing)
{
    const auto& t = GetParam().tables;
    // The first round has no visits table at all. The second has one with that name but without
    // the column that points at the address.
    for (const bool dropColumn : {false, true}) {
        const auto path = newDatabase(dropColumn ? "no-column" : "no-table");
        // This connection stays open during the removal. Its statements have each been committed,
        // so it holds no lock that would stop the removal.
        Db db(path);
        db.exec(std::string("DROP TABLE ") + t.visitsTable);
        if (dropColumn)
            db.exec(std::string("CREATE TABLE ") + t.visitsTable + " (id INTEGER PRIMARY KEY, other INTEGER)");
        const auto kept = db.addUrl(t, "https://example.com/");
        const auto gone = db.addUrl(t, "https://hentai.example/");
        // The other column holds the id of the deleted address, so a removal that guessed at the
        // column would delete this row. The count of 1 below shows that it did not.
        if (dropColumn)
            db.exec(std::string("INSERT INTO ") + t.visitsTable + " (other) VALUES (" + std::to_string(gone) + ")");
        remove(path, words({"hentai"}));
        EXPECT_EQ(test::remainingIds(path, t.table), Ids{kept});
        if (dropColumn) {
            EXPECT_EQ(db.ints(std::string("SELECT count(*) FROM ") + t.visitsTable)[0], 1);
        }
    }
}

TEST_P(HistoryRemovalTest, AgreesWithTheReferenceOnRandomDatabases)
{
    const bool safari = std::string(GetParam().name) == "Safari";
    const auto& t = GetParam().tables;
    // Small alphabets, so that words match often; wildcards, case, non-ASCII, NUL and bytes
    // that are not UTF-8 on both sides.
    const std::vector<std::string> addressPieces = {"a", "b", "A", "B", "%", "_", "/", ".", "\xc3\xa9", "\xc3\x89",
                                                    "\xff", "\xc3", "\x80", std::string(1, '\0'), "ab", "porn"};
    const std::vector<std::string> wordPieces = {"a", "b", "A", "B", "%", "_", "\xc3\xa9", "\xc3\x89", "\xff", "\xc3",
                                                 "ab", std::string(1, '\0')};
    // Fixed seeds, so a failure can be repeated with the seed its message names.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        // Joins between 1 and maxCount pieces drawn at random, so a result is never empty, though
        // it may consist of a single wildcard or a NUL.
        auto pick = [&](const std::vector<std::string>& pieces, int maxCount) {
            std::string s;
            const int n = std::uniform_int_distribution<int>(1, maxCount)(rng);
            for (int i = 0; i < n; ++i)
                s += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
            return s;
        };
        const auto mine = newDatabase("random-" + std::to_string(seed));
        {
            Db db(mine);
            // One transaction for all 4500 inserts, 1500 addresses with two visits each. Otherwise
            // SQLite would commit each insert by itself, which is far slower.
            db.exec("BEGIN");
            for (int i = 0; i < 1500; ++i) {
                // The running number after the last slash keeps the stored addresses distinct,
                // since the random pieces hold no digits.
                std::optional<std::string> url = "https://" + pick(addressPieces, 8) + "/" + std::to_string(i);
                // Every 97th address is NULL, from i = 0 to i = 1455, which makes 16 of them.
                // Safari's column does not take NULL, so there the address stays.
                if (!safari && i % 97 == 0)
                    url.reset();
                const auto id = db.addUrl(t, url);
                db.addVisit(t, id);
                db.addVisit(t, id);
            }
            db.exec("COMMIT");
        }
        WordList list;
        for (int i = 0; i < 25; ++i)
            list.push_back(pick(wordPieces, 4));
        // Added to the random words so that the list holds one that is also a whole piece of the
        // addresses and is sure to have something to find.
        list.push_back("porn");

        const auto reference = mine + "-reference";
        fs::copy_file(mine, reference);
        remove(mine, words(list));
        test::referenceRemove(reference, t.table, list);

        const auto left = test::remainingIds(mine, t.table);
        EXPECT_EQ(left, test::remainingIds(reference, t.table)) << "seed " << seed;
        // Here the NULL rows have visits too, so every row that is left must have its two.
        EXPECT_EQ(visitsOf(mine), twoVisitsEach(left)) << "seed " << seed;
        // Two removals that both deleted nothing would agree as well, so at least one row has to
        // be gone.
        EXPECT_LT(left.size(), 1500u);
    }
}

// Shows that a list of this size still gives the right matches, with an address on each side of
// its limits.
TEST_P(HistoryRemovalTest, AHundredThousandWords)
{
    // The words run from w100000 to w199999, all with six digits. So w123456 is in the list and
    // W199999 matches without regard to case, while w99999 has a digit too few and w1 is only the
    // start of a word.
    WordList list;
    for (int i = 0; i < 100'000; ++i)
        list.push_back("w" + std::to_string(100'000 + i));
    const auto path = newDatabase();
    const auto& t = GetParam().tables;
    Ids kept;
    {
        Db db(path);
        db.addUrl(t, "https://example.com/w123456/");
        db.addUrl(t, "https://example.com/W199999");
        kept.push_back(db.addUrl(t, "https://example.com/w99999"));
        kept.push_back(db.addUrl(t, "https://example.com/w1"));
    }
    remove(path, words(std::move(list)));
    EXPECT_EQ(test::remainingIds(path, t.table), kept);
}

// A null list and an empty one are treated alike: the database counts as cleaned with nothing to
// delete, so each of the two calls adds its line to the log.
TEST_P(HistoryRemovalTest, NoListOrAnEmptyOneDeletesNothingAndStillLogs)
{
    const auto path = newDatabase();
    Db(path).addUrl(GetParam().tables, "https://www.xnxx.com/");
    remove(path, nullptr);
    remove(path, words({}));
    EXPECT_EQ(test::remainingIds(path, GetParam().tables.table).size(), 1u);
    EXPECT_EQ(log.count(logLine()), 2u);
}

TEST_P(HistoryRemovalTest, ADatabaseThatWillNotOpenIsLeftAloneAndSaidSo)
{
    // Three ways to fail: a folder without the file, a path whose folder does not exist, and a
    // file whose content is not SQLite.
    const std::string missing = databasePath("missing");
    v.mkdir(parentPath(missing));
    const std::string noFolder = databasePath("no/such/folder");
    const std::string notADatabase = v.write("Library/garbage/" + std::string(GetParam().fileName),
                                             std::string(4096, 'x'));
    for (const auto& path : {missing, noFolder, notADatabase}) {
        remove(path, words({"porn"}));
        // SQLite creates a missing file when it is opened for writing with the create flag. Only
        // the garbage file, which was there before, may exist afterwards.
        EXPECT_EQ(test::exists(path), path == notADatabase) << path << ": never created";
    }
    EXPECT_EQ(test::readAll(notADatabase), std::string(4096, 'x'));
    // Nothing there is nothing to clean; a file that is not a database is reported.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"History not cleaned: " + notADatabase + " (not a history database)"});
}

// A database given a second name outside the home (or its write-ahead log or journal given one)
// keeps every row under both: a copy renamed over it would leave the old rows readable through
// the other name. It is left whole, and said so.
TEST_P(HistoryRemovalTest, ADatabaseWithASecondNameIsLeftWholeAndSaidSo)
{
    // Each round gives a second name to one of the three files: the database, its write-ahead log
    // or its journal.
    for (const char* suffix : {"", "-wal", "-journal"}) {
        SCOPED_TRACE(std::string("a second name for the database") + suffix);
        const auto path = newDatabase(std::string("named") + suffix);
        Db(path).addUrl(GetParam().tables, "https://www.xnxx.com/");
        // The log and the journal are made by hand as empty files, so that there is something to
        // link to.
        if (*suffix)
            v.write(path + suffix, "");
        const std::string other = v.root() + "/outside" + suffix;
        fs::remove(other);
        // A hard link has no path of its own that leads back to the first name. Both names are the
        // same file, which shows only in its link count.
        fs::create_hard_link(path + suffix, other);
        const std::string bytes = test::readAll(path);
        // The log is shared by all three rounds, so only the lines added after this point are
        // compared.
        const std::size_t earlier = log.lines().size();
        remove(path, words({"xnxx"}));
        EXPECT_EQ(test::readAll(path), bytes);
        const auto lines = log.lines();
        // The line names the database even when its log or journal is the file with the second
        // name.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(earlier), lines.end()),
                  std::vector<std::string>{"History not cleaned: " + path + " (has other names; left as it was)"});
    }
}

TEST_P(HistoryRemovalTest, AMissingTableIsSkipped)
{
    const auto path = databasePath("empty");
    v.mkdir(parentPath(path));
    // The table holds a word from the list in a url column, but it is not the browser's history
    // table, so it must stay untouched.
    Db(path).exec("CREATE TABLE unrelated (id INTEGER PRIMARY KEY, url TEXT); INSERT INTO unrelated VALUES (1, 'porn');");
    remove(path, words({"porn"}));
    EXPECT_EQ(Db(path).ints("SELECT count(*) FROM unrelated")[0], 1);
    // A database without the history table counts as done, with the usual line and no reason
    // given.
    EXPECT_EQ(log.lines(), std::vector<std::string>{logLine()});
}

TEST_P(HistoryRemovalTest, AReadOnlyDatabaseIsLeftAsItWas)
{
    const auto path = newDatabase();
    Db(path).addUrl(GetParam().tables, "https://www.xhamster.com/");
    // Root may write anything that is not immutable.
    const bool root = geteuid() == 0;
    // Permission bits do not stop root, so under root the file is made immutable instead.
    const std::string lock = std::string(root ? "chattr +i '" : "chmod a-w '") + path + "' 2>/dev/null";
    const std::string unlock = std::string(root ? "chattr -i '" : "chmod u+w '") + path + "' 2>/dev/null";
    // The command can fail, for instance where the file system has no immutable flag. Then the
    // case is skipped, since the file could still be written.
    if (std::system(lock.c_str()) != 0)
        GTEST_SKIP() << "cannot make a file read-only here";
    remove(path, words({"xhamster"}));
    const auto left = test::remainingIds(path, GetParam().tables.table);
    // Unlocked before the check and whatever its result will be, because an immutable file cannot
    // be deleted when the temporary folder is cleared.
    [[maybe_unused]] const int unlocked = std::system(unlock.c_str());
    EXPECT_EQ(left.size(), 1u);
}

// Each case is named after its browser, so a failure or a test filter shows the name and not a
// number. GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Browsers, HistoryRemovalTest, ::testing::ValuesIn(test::browsers()),
                         [](const auto& info) { return std::string(info.param.name); });

// A Chrome profile with one adult address. The constructor gives no grant, so each test decides
// for itself how far the file manager may go.
class ChromeSessionFilesTest : public ::testing::Test {
protected:
    ChromeSessionFilesTest()
    {
        // The file was just written empty, and SQLite takes a file of zero length as a new
        // database, so the schema can be created in it.
        test::createDatabase(history, cli::kChromeHistorySchema);
        Db(history).addUrl(kChromeHistoryTables, "https://chaturbate.com/");
    }
    std::string profile() const { return v.home("Library/Application Support/Google/Chrome/Default"); }

    test::TempVolume v;
    // Initialised by a call on v, so it must stay declared after it.
    std::string history = v.write("Library/Application Support/Google/Chrome/Default/History", "");
    PosixFileManager fm;
    CapturingLog log;
};

TEST_F(ChromeSessionFilesTest, GoWithAnEmptyListAndAreSkippedWhenMissing)
{
    v.grantHome(fm);
    const auto session = v.write(joinPath(profile(), "Current Session"), "tabs");
    const auto tabs = v.write(joinPath(profile(), "Current Tabs"), "tabs");
    const auto lastSession = v.write(joinPath(profile(), "Last Session"), "kept");
    // With an empty list no row is deleted, yet the two current session files go. "Last Session"
    // is not one of them and stays.
    HistoryRemoval(std::make_shared<const WordList>(), fm, log).deleteChromeAdultHistory(history);
    EXPECT_FALSE(test::exists(session));
    EXPECT_FALSE(test::exists(tabs));
    EXPECT_TRUE(test::exists(lastSession));
    EXPECT_EQ(test::remainingIds(history, "urls").size(), 1u);

    // The session files are gone by now, and the removal still runs to its end: it deletes the row
    // and logs a second time.
    HistoryRemoval(words({"chaturbate"}), fm, log).deleteChromeAdultHistory(history);
    EXPECT_TRUE(test::remainingIds(history, "urls").empty());
    EXPECT_EQ(log.count("Chrome Deleted"), 2u);
}

TEST_F(ChromeSessionFilesTest, StayOutsideTheGrantsAndSoDoTheRows)
{
    // Without the grant the removal must stop before it changes anything, so the session file
    // stays along with the row.
    v.useHome(fm);  // the home, but no grant
    const auto session = v.write(joinPath(profile(), "Current Session"), "tabs");
    EXPECT_EQ(HistoryRemoval(words({"chaturbate"}), fm, log).deleteChromeAdultHistory(history),
              HistoryOutcome::Refused);
    EXPECT_TRUE(test::exists(session));
    EXPECT_EQ(test::remainingIds(history, "urls").size(), 1u) << "a database is changed only under a grant";
}

TEST_F(ChromeSessionFilesTest, StayWhenTheDatabaseWillNotOpen)
{
    v.grantHome(fm);
    const auto session = v.write(joinPath(profile(), "Current Session"), "tabs");
    // Replaces the database the constructor made with plain text. The session files must outlast
    // this: they go only when the history could be opened.
    v.write(history, "this is not a database, it is a text file of some length........");
    EXPECT_EQ(HistoryRemoval(words({"porn"}), fm, log).deleteChromeAdultHistory(history),
              HistoryOutcome::NotADatabase);
    EXPECT_TRUE(test::exists(session));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"History not cleaned: " + history + " (not a history database)"});
}

// A writer holding the database: the removal waits its two seconds, gives up, and the rows stay.
TEST(HistoryRemovalLock, GivesUpOnADatabaseHeldByAnotherWriter)
{
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    CapturingLog log;
    const auto path = v.write("Library/Safari/History.db", "");
    test::createDatabase(path, cli::kSafariHistorySchema);
    Db(path).addUrl(kSafariHistoryTables, "https://www.youporn.com/");

    // The mutex and the condition variable pass two signals: locked tells the test that the writer
    // has the database, release tells the writer to let it go.
    std::mutex m;
    std::condition_variable cv;
    bool locked = false, release = false;
    std::thread writer([&] {
        Db db(path);
        // BEGIN EXCLUSIVE takes the lock at once, before any write, so the database is held as
        // soon as exec returns.
        db.exec("BEGIN EXCLUSIVE");
        {
            std::unique_lock lock(m);
            locked = true;
            cv.notify_all();
            // Waiting gives up the mutex but not the database lock. The predicate covers a wake-up
            // without cause and a release set before the wait began.
            cv.wait(lock, [&] { return release; });
        }
        db.exec("ROLLBACK");
    });
    {
        std::unique_lock lock(m);
        // Without this wait the removal could reach the database before the writer and find it
        // free.
        cv.wait(lock, [&] { return locked; });
    }
    const auto start = std::chrono::steady_clock::now();
    // Runs while the writer still holds the lock and returns only after its own waiting time is
    // over.
    const HistoryOutcome outcome = HistoryRemoval(words({"youporn"}), fm, log).deleteSafariAdultHistory(path);
    const auto waited = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Joined before the rows are read below, since the ROLLBACK has to be done for another
    // connection to get in.
    writer.join();

    // The writer lets go only once the removal has returned: it gave up while the lock was held,
    // after waiting its busy timeout.
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(test::remainingIds(path, "history_items").size(), 1u);
    // Said, not passed over in silence.
    EXPECT_EQ(outcome, HistoryOutcome::Locked);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"History not cleaned: " + path + " (locked by another program)"});
}

TEST(HistoryRemovalDispatch, ByItemBrowser)
{
    test::TempVolume v;
    PosixFileManager fm;
    v.grantHome(fm);
    CapturingLog log;
    // No word list, so nothing is deleted here. The log line alone shows which browser's removal
    // ran.
    HistoryRemoval removal(nullptr, fm, log);
    for (const auto& b : test::browsers()) {
        const auto path = v.write(std::string("Library/") + b.name + "/" + b.fileName, "");
        test::createDatabase(path, b.schema);
    }
    EXPECT_TRUE(removal.deleteForItem(*test::historyItem(chromeBrowser(), v.home("Library/Chrome/History"))));
    EXPECT_TRUE(removal.deleteForItem(*test::historyItem(safariBrowser(), v.home("Library/Safari/History.db"))));
    EXPECT_TRUE(removal.deleteForItem(*test::historyItem(firefoxBrowser(), v.home("Library/Firefox/places.sqlite"))));
    // A plain file item is turned down even though its path is that of a history database: the
    // kind of item decides, not the file.
    EXPECT_FALSE(removal.deleteForItem(*test::fileItem("Cookies", {v.home("Library/Safari/History.db")})));
    EXPECT_FALSE(removal.deleteForItem(*test::unknownHistoryItem("Safari Adult History", v.home("Library/Safari/History.db"))))
        << "an item of no browser: its name alone names none";
    // Three lines in the order of the calls. The two items that were turned down added none.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Chrome Deleted", "Safari Deleted", "Firefox Deleted"}));
}

} // namespace
} // namespace sweepora
