// The keep list on the SQLite site stores, in the layouts today's Chromium and Firefox write
// (their schemas under tests/fixtures/profiles, rows of our own): the kept hosts' rows stay,
// the others go and leave no byte in the files, and a store that cannot be read safely is left
// as it was.

#include "core/keep/stores/SiteStores.h"
#include "support/KeepStoreSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using test::Db;
using Outcome = SiteStoreResult::Outcome;

// One store in its browser's layout: how a row for a host is written.
struct SqlStore {
    const char* name;
    SiteStoreKind kind;
    const char* schema;  // under tests/fixtures/profiles
    const char* file;
    const char* table;
    const char* hostColumn;
    // Gives the SQL statement that inserts one row.
    std::string (*row)(const std::string& host, const std::string& value);
    // In the singular; the expected lines add an "s" where a site has more than one.
    const char* unit;
};

// GoogleTest finds this by its name and argument type and prints the store's name; without it,
// failures would show the struct as raw bytes.
void PrintTo(const SqlStore& store, std::ostream* out)
{
    *out << store.name;
}

// Nothing is escaped, so the text must hold no single quote; the hosts and values used here have
// none.
std::string quote(const std::string& text)
{
    return "'" + text + "'";
}

// Turns the bytes round, which is enough because the hosts here are plain ASCII.
std::string reversed(std::string text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

// Each row carries its value twice, in the name or key and in the value column, so a search for
// that text finds remains of either.
const SqlStore kStores[] = {
    {"ChromeCookies", SiteStoreKind::ChromeCookies, "chrome-Cookies", "Default/Cookies", "cookies", "host_key",
     [](const std::string& host, const std::string& value) {
         // Without a column list the values go by position, so their number and order have to
         // match the schema file.
         return "INSERT INTO cookies VALUES (13300000000000000, " + quote(host) + ", '', 'n_' || " + quote(value) + ", " +
                quote(value) + ", x'', '/', 13400000000000000, 0, 0, 13300000000000000, 1, 1, 1, 0, 1, 80, 0, 0, 0);";
     },
     "cookie"},
    {"FirefoxCookies", SiteStoreKind::FirefoxCookies, "firefox-cookies", "profile/cookies.sqlite", "moz_cookies", "host",
     [](const std::string& host, const std::string& value) {
         return "INSERT INTO moz_cookies (name, value, host, path, expiry, lastAccessed, creationTime, isSecure, "
                "isHttpOnly) VALUES ('n_' || " + quote(value) + ", " + quote(value) + ", " + quote(host) +
                ", '/', 1800000000, 1700000000000000, 1700000000000000, 0, 0);";
     },
     "cookie"},
    {"FirefoxWebappsStore", SiteStoreKind::FirefoxWebappsStore, "firefox-webappsstore", "profile/webappsstore.sqlite",
     "webappsstore2", "originKey",
     [](const std::string& host, const std::string& value) {
         // Web storage writes the host backwards, followed by a dot, the scheme and the port:
         // localhost becomes "tsohlacol.:https:443".
         return "INSERT INTO webappsstore2 VALUES ('', " + quote(reversed(host) + ".:https:443") + ", '', 'k_' || " +
                quote(value) + ", " + quote(value) + ");";
     },
     "key"},
};

struct CookieDatabasesTest : ::testing::TestWithParam<SqlStore> {
    test::TempVolume v;
    // Not constant, since one of the cases below points it at another file for a moment.
    std::string path = v.home(std::string("Library/Store/") + GetParam().file);

    // The database with one row per (host, value), in WAL mode when asked.
    void make(const std::vector<std::pair<std::string, std::string>>& rows, bool writeAhead = false)
    {
        fs::create_directories(fs::path(path).parent_path());
        const Db db(path);
        // SQLite records this mode in the database file, so the connection the filter opens later
        // finds the store in WAL mode too.
        if (writeAhead)
            db.exec("PRAGMA journal_mode = WAL");
        db.exec(test::profileSchema(GetParam().schema));
        for (const auto& [host, value] : rows)
            db.exec(GetParam().row(host, value));
    }
    [[nodiscard]] std::vector<std::string> hosts() const
    {
        std::vector<std::string> out;
        const Db db(path, SQLITE_OPEN_READONLY);
        sqlite3_stmt* s = nullptr;
        // The default order compares bytes, as std::sort does on strings, so callers can sort
        // their expected hosts and compare directly.
        const std::string sql = std::string("SELECT ") + GetParam().hostColumn + " FROM " + GetParam().table + " ORDER BY 1";
        sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        return out;
    }
    // Every file of the store's folder, byte for byte (SQLite's shared-memory index aside,
    // which a reader writes too).
    [[nodiscard]] std::string folderBytes() const
    {
        std::string all;
        // Empty files are passed over, so a log without content that comes or goes does not count
        // as a change. Names are part of the text, so a renamed file does.
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
            if (!entry.path().string().ends_with("-shm") && fs::file_size(entry.path()) > 0)
                all += entry.path().filename().string() + ":" + test::readAll(entry.path().string());
        return all;
    }
    // A short stand-in for those bytes, for comparing.
    [[nodiscard]] std::size_t folderDigest() const { return std::hash<std::string>{}(folderBytes()); }
    // What the host column holds for a host: the reversed origin key in web storage, the host
    // itself in the cookie tables.
    [[nodiscard]] std::string hostOf(const std::string& host) const
    {
        return GetParam().kind == SiteStoreKind::FirefoxWebappsStore ? reversed(host) + ".:https:443" : host;
    }
};

const std::vector<std::pair<std::string, std::string>> kRows = {
    {".example.com", "kept-dot"},      {"Mail.Example.COM", "kept-upper"}, {"xn--bcher-kva.example", "gone-idn"},
    {"badexample.com", "gone-bad"},    {"127.0.0.1", "kept-ip"},          {"localhost", "gone-local"},
    {"localhost", "gone-local-2"},
};

TEST_P(CookieDatabasesTest, KeepsTheKeptHostsRowsAndLeavesNoByteOfTheOthers)
{
    // Chrome's store runs with a rollback journal and both Firefox stores in WAL mode, so the
    // filter is tried on either kind.
    make(kRows, GetParam().kind != SiteStoreKind::ChromeCookies);
    const test::RecordingKeeps keeps{{"example.com", "127.0.0.1"}};
    const SiteStoreResult result = filterSiteStore(GetParam().kind, path, keeps.keeps());

    ASSERT_EQ(test::outcomeName(result.outcome), std::string("Filtered")) << result.reason;
    const std::string unit = GetParam().unit;
    // The report puts sites in lower case and without a leading dot: Mail.Example.COM is listed as
    // mail.example.com.
    std::vector<std::string> expected = {"127.0.0.1 1 " + unit + " kept", "badexample.com 1 " + unit + " removed",
                                         "localhost 2 " + unit + "s removed", "mail.example.com 1 " + unit + " kept",
                                         "xn--bcher-kva.example 1 " + unit + " removed"};
    expected.push_back("example.com 1 " + unit + " kept");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::entryLines(result), expected);
    // Unlike the report, the rows that stay keep the spelling they had.
    std::vector<std::string> left = {hostOf(".example.com"), hostOf("127.0.0.1"), hostOf("Mail.Example.COM")};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(hosts(), left);
    const std::string bytes = folderBytes();
    // Deleting rows alone can leave their text in free pages, where no query shows it, so the raw
    // bytes of the files are searched. The last two words are localhost and badexample backwards,
    // as the origin keys hold them.
    for (const char* gone : {"gone-idn", "gone-bad", "gone-local", "xn--bcher", "badexample", "localhost", "tsohlacol",
                             "elpmaxedab"})
        EXPECT_EQ(bytes.find(gone), std::string::npos) << gone << " is still in the files";
    // Shows that the search does look at the rows' text; otherwise the checks above would pass on
    // any unrelated bytes.
    EXPECT_NE(bytes.find("kept-upper"), std::string::npos);
    // Covers the indexes as well, which have to agree with the rows that are left.
    EXPECT_EQ(Db::text(Db(path).get(), "PRAGMA integrity_check"), "ok");
    // The rebuilt file keeps the journal mode the browser gave it.
    EXPECT_EQ(Db::text(Db(path).get(), "PRAGMA journal_mode"),
              GetParam().kind != SiteStoreKind::ChromeCookies ? "wal" : "delete");
}

TEST_P(CookieDatabasesTest, AsksTheKeepListWithTheHostsAsWritten)
{
    make(kRows);
    const test::RecordingKeeps keeps{{"example.com"}};
    (void)previewSiteStore(GetParam().kind, path, keeps.keeps());
    // The order of the questions is no part of the rule, so it is taken out before comparing.
    // localhost has two rows and is asked about once.
    std::sort(keeps.asked->begin(), keeps.asked->end());
    const std::vector<std::string> asWritten = {".example.com", "127.0.0.1", "Mail.Example.COM", "badexample.com",
                                                "localhost", "xn--bcher-kva.example"};
    if (GetParam().kind == SiteStoreKind::FirefoxWebappsStore) {
        // The reversed origin key names the site; it holds neither case nor dot of its own.
        EXPECT_EQ(*keeps.asked, (std::vector<std::string>{"127.0.0.1", "badexample.com", "example.com",
                                                          "localhost", "mail.example.com", "xn--bcher-kva.example"}));
    } else {
        EXPECT_EQ(*keeps.asked, asWritten);
    }
}

TEST_P(CookieDatabasesTest, APreviewTellsTheSameAndChangesNothing)
{
    std::vector<std::pair<std::string, std::string>> rows = kRows;
    // 300 rows with over 200 bytes of text each come to more than 60,000 bytes, so their removal
    // frees whole pages and both byte counts rise above zero.
    for (int i = 0; i < 300; ++i)
        rows.push_back({"bulk.test", "bulk-" + std::to_string(i) + std::string(100, 'b')});
    make(rows, true);
    const std::size_t before = folderDigest();
    const test::RecordingKeeps keeps{{"example.com", "127.0.0.1"}};
    const SiteStoreResult preview = previewSiteStore(GetParam().kind, path, keeps.keeps());
    // Has to be compared before the filter runs, since the filter does change the folder.
    EXPECT_EQ(folderDigest(), before);
    const SiteStoreResult filtered = filterSiteStore(GetParam().kind, path, keeps.keeps());
    EXPECT_EQ(test::outcomeName(preview.outcome), std::string("Filtered"));
    EXPECT_EQ(test::entryLines(preview), test::entryLines(filtered));
    // The preview's count and the filter's are each checked for being above zero, not for being
    // equal.
    EXPECT_GT(preview.bytesRemoved, 0u);
    EXPECT_GT(filtered.bytesRemoved, 0u);
}

TEST_P(CookieDatabasesTest, NothingKeptLeavesTheFileToTheCaller)
{
    make(kRows);
    const std::size_t before = folderDigest();
    const SiteStoreResult result = filterSiteStore(GetParam().kind, path, test::RecordingKeeps{{"nowhere.test"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("NothingKept"));
    // Entries count sites, not rows: the seven rows belong to six sites.
    EXPECT_EQ(result.entries.size(), 6u);
    EXPECT_EQ(folderDigest(), before);
    // A database that does not exist is no error and counts as holding nothing to keep. No keep
    // list is given, as there is no host to ask it about.
    EXPECT_EQ(test::outcomeName(filterSiteStore(GetParam().kind, path + ".missing", {}).outcome),
              std::string("NothingKept"));
}

TEST_P(CookieDatabasesTest, EverySiteKeptChangesNothing)
{
    make({{"example.com", "a"}, {".example.com", "b"}});
    const std::size_t before = folderDigest();
    const SiteStoreResult result = filterSiteStore(GetParam().kind, path, test::RecordingKeeps{{"example.com"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Filtered"));
    // The outcome is still Filtered, which tells this case from NothingKept, where the file is
    // left to the caller. The equal digest shows that the database is not rebuilt when no row has
    // to go.
    EXPECT_EQ(result.bytesRemoved, 0u);
    EXPECT_EQ(folderDigest(), before);
}

// A store that cannot be read or rewritten safely stays byte for byte as it was.
struct BadStore {
    const char* name;
    // Gets the whole test, so a case can use its path, its store's table and column names, and
    // make().
    std::function<void(CookieDatabasesTest&)> make;
};

TEST_P(CookieDatabasesTest, AStoreThatCannotBeReadSafelyIsUntouched)
{
    const std::vector<BadStore> cases = {
        {"unknown layout", [](CookieDatabasesTest& t) {
             // The table has the right name but no host column, so its rows cannot be told apart
             // by site.
             const Db db(t.path);
             db.exec(std::string("CREATE TABLE ") + t.GetParam().table + " (site TEXT, value TEXT);"
                     "INSERT INTO " + t.GetParam().table + " VALUES ('localhost', 'x');");
         }},
        {"no such table", [](CookieDatabasesTest& t) { Db(t.path).exec("CREATE TABLE other (host TEXT)"); }},
        {"a view in the table's place", [](CookieDatabasesTest& t) {
             // The view answers a query for the host column just as the table would, so looking at
             // column names alone would not tell them apart.
             Db(t.path).exec(std::string("CREATE VIEW ") + t.GetParam().table + " AS SELECT 'localhost' AS " +
                             t.GetParam().hostColumn);
         }},
        {"a NULL host", [](CookieDatabasesTest& t) {
             t.make({{"127.0.0.1", "kept"}, {"localhost", "gone"}});
             const Db db(t.path);
             const std::string column = t.GetParam().hostColumn;
             // The second pattern finds the origin key, where localhost is written as tsohlacol.
             const std::string where = " WHERE " + column + " LIKE '%local%' OR " + column + " LIKE '%lacol%'";
             try {
                 db.exec(std::string("UPDATE ") + t.GetParam().table + " SET " + t.GetParam().hostColumn + " = NULL" + where);
             } catch (const std::runtime_error&) {  // NOT NULL (Chrome's host_key): a host that is no text
                 // A blob is not NULL, so the constraint lets it in, and SQLite does not turn
                 // blobs into text in a text column.
                 db.exec(std::string("UPDATE ") + t.GetParam().table + " SET " + t.GetParam().hostColumn + " = x'00'" + where);
             }
         }},
        {"not a database", [](CookieDatabasesTest& t) {
             fs::create_directories(fs::path(t.path).parent_path());
             std::ofstream(t.path) << std::string(4096, 'x');
         }},
        {"corrupt pages", [](CookieDatabasesTest& t) {
             std::vector<std::pair<std::string, std::string>> rows = {{"127.0.0.1", "kept"}};
             // 400 rows spread the table and its index over several pages, so the middle one is
             // not the first, which holds the file's header.
             for (int i = 0; i < 400; ++i)
                 rows.push_back({"host" + std::to_string(i) + ".test", std::string(60, 'v')});
             t.make(rows);
             // The header of a page in the middle of the file: one of the table's or its index's.
             const auto pages = fs::file_size(t.path) / 4096;
             // Opened for reading and writing, because writing alone would empty the file. The
             // offset is the start of the middle page: with 31 pages, 15 * 4096 = 61,440. The byte
             // ee is no valid page type in SQLite.
             std::fstream f(t.path, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(pages / 2 * 4096));
             f << std::string(100, '\xee');
         }},
        // A second name outside the home: the rebuilt copy would leave the removed rows there.
        {"a second name outside the home", [](CookieDatabasesTest& t) {
             t.make({{"localhost", "gone"}, {"127.0.0.1", "kept"}});
             fs::create_hard_link(t.path, t.v.root() + "/second-name.sqlite");
         }},
        {"a log beside it with a second name", [](CookieDatabasesTest& t) {
             // The database has a single name here and the log beside it has two, so the logs have
             // to be checked as well as the main file.
             t.make({{"localhost", "gone"}, {"127.0.0.1", "kept"}});
             std::ofstream(t.path + "-journal") << "";
             fs::create_hard_link(t.path + "-journal", t.v.root() + "/second-name-journal");
         }},
        {"a link in the database's place", [](CookieDatabasesTest& t) {
             const std::string real = t.v.home("elsewhere.sqlite");
             const std::string saved = t.path;
             // make() writes to the test's path, so that is pointed at the real file for the call
             // and put back before the link is made.
             t.path = real;
             t.make({{"localhost", "gone"}, {"127.0.0.1", "kept"}});
             t.path = saved;
             fs::create_directories(fs::path(t.path).parent_path());
             fs::create_symlink(real, t.path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before has left. The second names and the link's target lie outside
        // the store's folder and go one by one; a hard link could not be made over an old one.
        fs::remove_all(v.home("Library/Store"));
        fs::remove(v.home("elsewhere.sqlite"));
        fs::remove(v.root() + "/second-name.sqlite");
        fs::remove(v.root() + "/second-name-journal");
        fs::create_directories(fs::path(path).parent_path());
        c.make(*this);
        // Taken after the case has made its store, so it stands for the spoiled state that the
        // filter has to preserve.
        const std::size_t before = folderDigest();
        const SiteStoreResult result = filterSiteStore(GetParam().kind, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
        EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(folderDigest(), before);
    }
}

TEST_P(CookieDatabasesTest, ALockHeldPastTheBusyTimeoutLeavesTheStoreUntouched)
{
    make(kRows);
    const Db holder(path);
    // The store is made without WAL, where an exclusive transaction shuts out readers too, so the
    // filter cannot even read the hosts.
    holder.exec("BEGIN EXCLUSIVE");
    const SiteStoreResult result = filterSiteStore(GetParam().kind, path, test::RecordingKeeps{{"127.0.0.1"}}.keeps());
    EXPECT_EQ(test::outcomeName(result.outcome), std::string("Untouched"));
    EXPECT_NE(result.reason.find("locked"), std::string::npos) << result.reason;
    // Has to come before hosts(), whose own connection would meet the same lock. All seven rows
    // must still be there.
    holder.exec("ROLLBACK");
    EXPECT_EQ(hosts().size(), kRows.size());
}

TEST_P(CookieDatabasesTest, CookieSitesCountTheRowsOfEachSite)
{
    make(kRows);
    const auto sites = cookieSitesOf(GetParam().kind, path);
    if (GetParam().kind == SiteStoreKind::FirefoxWebappsStore) {
        EXPECT_TRUE(sites.empty());  // web storage holds no cookies
        return;
    }
    // Spellings are joined as in the report: the leading dot and the capitals go, and localhost
    // counts both its rows.
    const std::vector<std::pair<std::string, std::uint64_t>> expected = {
        {"127.0.0.1", 1}, {"badexample.com", 1}, {"example.com", 1}, {"localhost", 2}, {"mail.example.com", 1},
        {"xn--bcher-kva.example", 1}};
    EXPECT_EQ(sites, expected);
}

// The names become part of the test names, where GoogleTest allows letters, digits and underscores
// only.
INSTANTIATE_TEST_SUITE_P(Stores, CookieDatabasesTest, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace sweepora
