// The adult-history removal of GNOME Web, Falkon and qutebrowser, on their own table layouts
// (tests/fixtures/profiles): the adult rows go with the rows that point at them, the stores of the
// same addresses beside the history and beside the caches, and the session files; no byte of the
// address is left in the databases or their logs; bookmarks, saved logins and the rest stay. A
// history that is a view, has triggers or is a link is refused with its reason, and the scan runs on.

#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserTable.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/FileCleanSink.h"
#include "core/files/PosixFileManager.h"
#include "core/steps/ScanSteps.h"
#include "support/DesktopBrowserHomes.h"
#include "support/RecordLookups.h"
#include "support/SameBytes.h"
#include "support/TempLinuxHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using test::Db;

// Reads the file as raw bytes. A path that cannot be opened gives an empty string and not an
// error, so a search in a log file that is gone finds nothing and the check on it passes.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files below the folders whose bytes hold the adult address, home-relative, sorted.
std::set<std::string> filesHoldingTheAddress(const test::TempLinuxHome& h, const Strings& folders)
{
    // A sorted set, so the order in which the folders are walked does not show in the comparison.
    std::set<std::string> found;
    for (const auto& folder : folders) {
        // recursive_directory_iterator throws on a folder that does not exist, so a missing folder
        // is passed over and adds nothing to the result.
        if (!fs::exists(h.home(folder)))
            continue;
        // The search goes through raw bytes and not through SQL, so it also finds text left in the
        // freed pages of a database or in its log, which no query would return.
        for (const auto& entry : fs::recursive_directory_iterator(h.home(folder)))
            if (entry.is_regular_file() && bytesOf(entry.path()).find(test::kDesktopAdultWord) != std::string::npos)
                found.insert(fs::relative(entry.path(), h.home()).string());
    }
    return found;
}

// For queries that give one number. at(0) throws when the query returns no row, which fails the
// test instead of reading past the end.
std::int64_t count(const std::string& path, const std::string& sql)
{
    return Db(path, SQLITE_OPEN_READONLY).ints(sql).at(0);
}

// For queries that give a list. The numbers come in the order the SQL asks for, so an expected
// list must follow its ORDER BY.
std::vector<std::int64_t> ints(const std::string& path, const std::string& sql)
{
    return Db(path, SQLITE_OPEN_READONLY).ints(sql);
}

// Each case both ways a database is cleaned: in a copy in memory written back once, and in the
// file itself, then rebuilt.
struct DesktopHistoryRemovalTest : ::testing::TestWithParam<std::int64_t> {
    // The order of these members matters: env is built from h, files and log, so all three must be
    // declared, and so constructed, before it.
    test::TempLinuxHome h;
    PosixFileManager files;
    CapturingLog log;
    ScanEnv env{h.volume(), files, &log};
    // The grant for the home is given before a test body runs, because a history database that
    // lies under no grant is refused and not changed.
    DesktopHistoryRemovalTest() { h.grantHome(files); }

    // The single word is the one the queries below look for with LIKE '%xxx-video%'. With
    // withVolume false the volume stays unset, and the stores beside the caches are then left
    // alone.
    HistoryRemoval removal(bool withVolume = true)
    {
        HistoryRemoval removal(std::make_shared<const WordList>(WordList{"xxx-video"}), files, log);
        // The suite's parameter picks the way: at 0 the database is cleaned in the file itself, at
        // the default limit in a copy in memory.
        removal.inMemoryLimit = GetParam();
        if (withVolume)
            removal.volume = h.volume();
        return removal;
    }
    // The browser's "Adult History" item as the scan makes it, removed as a clean removes it.
    std::vector<NotCleaned> cleanAdultHistoryOf(const Browser& browser, HistoryRemoval removal)
    {
        // Items are picked by the address of their Browser object and not by name, so callers must
        // pass the table's own object, as gnomeWebBrowser() returns it, and never a copy.
        const auto adult = addAdultContent(env);
        ItemList items;
        for (const auto& item : adult->items)
            if (item->browser == &browser)
                items.push_back(item);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(items.size(), 1u);
        // The sink gets the removal to use for the history item and gathers what could not be
        // cleaned. An empty list handed back means that no store was refused.
        FileCleanSink sink(files, removal);
        cleanItems(items, sink);
        return sink.notCleaned();
    }
};

// Both limits must lead to the same result: the tests hand the value on to the removal and expect
// nothing different for it.
INSTANTIATE_TEST_SUITE_P(BothWays, DesktopHistoryRemovalTest,
                         ::testing::Values(HistoryRemoval::kDefaultInMemoryLimit, std::int64_t{0}));

// Follows one removal through the stores GNOME Web keeps. Rows are checked by id and files by
// their bytes, since a row can be gone from its table while its text still stands in the file.
TEST_P(DesktopHistoryRemovalTest, GnomeWebLosesTheAddressesWithTheirVisitsHostIconsThumbnailsAndSession)
{
    test::writeGnomeWeb(h);
    const std::string data = h.home(".local/share/epiphany"), cache = h.home(".cache/epiphany");
    const std::string history = data + "/ephy-history.db", icons = cache + "/icondatabase/WebpageIcons.db";
    const std::string bookmarks = bytesOf(data + "/bookmarks.gvdb");

    EXPECT_EQ(cleanAdultHistoryOf(gnomeWebBrowser(), removal()), std::vector<NotCleaned>{});

    // Ids and not a count: three rows would also be left if the wrong ones had gone.
    EXPECT_EQ(ints(history, "SELECT id FROM urls ORDER BY id"), (std::vector<std::int64_t>{1, 4, 6}));
    EXPECT_EQ(ints(history, "SELECT id FROM visits ORDER BY id"), (std::vector<std::int64_t>{1, 4, 6}));
    // Visits 1, 4 and 6 are still there, so a visit that came from a deleted one is kept and only
    // its referring_visit is emptied. Deleting it would lose an ordinary page, and keeping the old
    // id would point at a row that is gone.
    EXPECT_EQ(count(history, "SELECT count(*) FROM visits WHERE referring_visit IS NOT NULL"), 0)
        << "the news page was reached from the form's visit, which is gone";
    EXPECT_EQ(ints(history, "SELECT id FROM hosts ORDER BY id"), (std::vector<std::int64_t>{1, 2}))
        << "localhost had the adult page only; GNOME Web's own about:blank host stays";
    // The three icon tables must end with the same icon. An icon goes once no remaining page uses
    // it; icon 2 still has a page, so its rows stay in all three.
    EXPECT_EQ(ints(icons, "SELECT iconID FROM PageURL"), std::vector<std::int64_t>{2});
    EXPECT_EQ(ints(icons, "SELECT iconID FROM IconInfo"), std::vector<std::int64_t>{2}) << "the shared icon stays";
    EXPECT_EQ(ints(icons, "SELECT iconID FROM IconData"), std::vector<std::int64_t>{2});
    // The text of a deleted row can stay in the free space of the database file or in its
    // write-ahead log, so each log is searched beside its database.
    for (const auto& file : {history, history + "-wal", icons, icons + "-wal"})
        EXPECT_EQ(bytesOf(file).find(test::kDesktopAdultWord), std::string::npos) << file;
    EXPECT_FALSE(fs::exists(cache + "/thumbnails"));
    EXPECT_FALSE(fs::exists(data + "/session_state.xml"));
    EXPECT_FALSE(fs::exists(data + "/session_state.xml~"));
    EXPECT_TRUE(test::sameBytes(bytesOf(data + "/bookmarks.gvdb"), bookmarks));
    // What still holds the address is the sites' own data and the caches, which are items of
    // their own.
    EXPECT_EQ(filesHoldingTheAddress(h, {".local/share/epiphany", ".cache/epiphany"}),
              (std::set<std::string>{".cache/epiphany/CacheStorage/cc/Version 16/Records/dd/ee/ff",
                                     ".cache/epiphany/WebKitCache/Version 17/Records/aa/Resource/bb",
                                     ".local/share/epiphany/cookies.sqlite",
                                     ".local/share/epiphany/databases/indexeddb/v1/http_127.0.0.1_48197/0a1b/IndexedDB.sqlite3",
                                     ".local/share/epiphany/localstorage/http_127.0.0.1_48197.localstorage"}));
    // Rows were taken out of linked tables and the file may have been rebuilt. integrity_check
    // goes over the whole database and returns the single text "ok" when it finds nothing wrong.
    for (const auto& file : {history, icons})
        EXPECT_EQ(Db::text(Db(file, SQLITE_OPEN_READONLY).get(), "PRAGMA integrity_check"), "ok") << file;
    // One line for the whole item, although two databases, the thumbnails and the session files
    // were dealt with.
    EXPECT_EQ(log.count("GNOME Web Deleted"), 1u);
}

// No volume means a narrower job and not a failure: the list of stores not cleaned is still empty,
// and the history itself is still cleaned.
TEST_P(DesktopHistoryRemovalTest, WithoutTheVolumeTheStoresBesideTheCachesAreLeftAlone)
{
    test::writeGnomeWeb(h);
    const std::string icons = h.home(".cache/epiphany/icondatabase/WebpageIcons.db");
    const std::string before = bytesOf(icons);
    EXPECT_EQ(cleanAdultHistoryOf(gnomeWebBrowser(), removal(false)), std::vector<NotCleaned>{});
    EXPECT_EQ(count(h.home(".local/share/epiphany/ephy-history.db"), "SELECT count(*) FROM urls"), 3);
    // Bytes are compared and not rows, so even a rewrite that kept every row would show here.
    EXPECT_TRUE(test::sameBytes(bytesOf(icons), before));
    EXPECT_TRUE(fs::exists(h.home(".cache/epiphany/thumbnails")));
}

// Falkon keeps history, icons, logins and search engines in one database file, so the removal has
// to choose between tables and cannot treat the file as a whole.
TEST_P(DesktopHistoryRemovalTest, FalkonLosesTheAddressesAndTheirIconsAndKeepsLoginsAndBookmarks)
{
    test::writeFalkon(h);
    const std::string profile = h.home(".config/falkon/profiles/default");
    const std::string db = profile + "/browsedata.db";
    const std::string bookmarks = bytesOf(profile + "/bookmarks.json");

    EXPECT_EQ(cleanAdultHistoryOf(falkonBrowser(), removal()), std::vector<NotCleaned>{});

    EXPECT_EQ(ints(db, "SELECT id FROM history ORDER BY id"), (std::vector<std::int64_t>{1, 4, 6}));
    EXPECT_EQ(ints(db, "SELECT id FROM icons ORDER BY id"), std::vector<std::int64_t>{2});
    EXPECT_EQ(count(db, "SELECT count(*) FROM autofill"), 1) << "the saved login stays";
    EXPECT_EQ(count(db, "SELECT count(*) FROM search_engines"), 1);
    EXPECT_EQ(bytesOf(db).find(test::kDesktopAdultWord), std::string::npos);
    // A rollback journal holds earlier pages of the database, deleted addresses included, and
    // SQLite may play a leftover one back at the next open. None may remain, whichever way the
    // database was cleaned.
    EXPECT_FALSE(fs::exists(db + "-journal"));
    for (const char* session : {"session.dat", "session.dat.old"})
        EXPECT_FALSE(fs::exists(profile + "/" + session)) << session;
    EXPECT_TRUE(test::sameBytes(bytesOf(profile + "/bookmarks.json"), bookmarks));
    // The set is compared whole, so it can fail both ways: a name too many is an address left
    // behind, a name too few is site data or cache that belongs to another item and should have
    // stayed.
    EXPECT_EQ(filesHoldingTheAddress(h, {".config/falkon", ".cache/falkon"}),
              (std::set<std::string>{".cache/falkon/default/Cache/0123456789abcdef_0",
                                     ".config/falkon/profiles/default/Cookies",
                                     ".config/falkon/profiles/default/IndexedDB/http_127.0.0.1_48197.indexeddb.leveldb/000009.ldb",
                                     ".config/falkon/profiles/default/Local Storage/leveldb/000003.log",
                                     ".config/falkon/profiles/default/Service Worker/CacheStorage/aa/bb/cc_0",
                                     ".config/falkon/profiles/default/Session Storage/000003.log"}));
    EXPECT_EQ(log.count("Falkon Deleted"), 1u);
}

// The History table here has no id column, so the checks count rows and match the text of the url,
// where the other two browsers are checked by id.
TEST_P(DesktopHistoryRemovalTest, QutebrowserLosesEveryVisitAndItsCompletionAndStaysAtItsVersion)
{
    test::writeQutebrowser(h);
    const std::string db = h.home(".local/share/qutebrowser/history.sqlite");
    const std::string session = bytesOf(h.home(".local/share/qutebrowser/sessions/work.yml"));

    EXPECT_EQ(cleanAdultHistoryOf(qutebrowserBrowser(), removal()), std::vector<NotCleaned>{});

    EXPECT_EQ(count(db, "SELECT count(*) FROM History"), 4) << "about:blank, index, news, bookmarked";
    EXPECT_EQ(count(db, "SELECT count(*) FROM History WHERE url LIKE '%xxx-video%'"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM CompletionHistory"), 3);
    EXPECT_EQ(count(db, "SELECT count(*) FROM CompletionMetaInfo"), 2);
    // Another version would make qutebrowser migrate the file at its next start.
    EXPECT_EQ(count(db, "PRAGMA user_version"), 4);
    for (const auto& file : {db, db + "-wal"})
        EXPECT_EQ(bytesOf(file).find(test::kDesktopAdultWord), std::string::npos) << file;
    EXPECT_TRUE(test::sameBytes(bytesOf(h.home(".local/share/qutebrowser/sessions/work.yml")), session))
        << "a session saved by name is the user's";
    for (const char* kept : {".config/qutebrowser/bookmarks/urls", ".config/qutebrowser/quickmarks",
                             ".config/qutebrowser/autoconfig.yml", ".config/qutebrowser/config.py"})
        EXPECT_TRUE(fs::exists(h.home(kept))) << kept;
    EXPECT_EQ(filesHoldingTheAddress(h, {".local/share/qutebrowser", ".cache/qutebrowser"}),
              (std::set<std::string>{
                  ".cache/qutebrowser/webengine/Cache/0123456789abcdef_0",
                  ".local/share/qutebrowser/webengine/Cookies",
                  ".local/share/qutebrowser/webengine/IndexedDB/http_127.0.0.1_48197.indexeddb.leveldb/000009.ldb",
                  ".local/share/qutebrowser/webengine/Local Storage/leveldb/000003.log",
                  ".local/share/qutebrowser/webengine/Service Worker/CacheStorage/aa/bb/cc_0",
                  ".local/share/qutebrowser/webengine/Session Storage/000003.log"}));
}

TEST_P(DesktopHistoryRemovalTest, FalkonsHistoryItemForgetsEveryPageAndKeepsTheLogins)
{
    test::writeFalkon(h);
    const std::string db = h.home(".config/falkon/profiles/default/browsedata.db");
    ScanItem item;
    item.name = "History";
    // With HistoryRows::All the word list does not decide: news.html and index.html match no word,
    // and their rows must go too.
    item.content = HistoryItem{.rows = HistoryRows::All, .database = db};
    item.browser = &falkonBrowser();
    // The result is empty for an item that is not a history item, so it is asserted before
    // anything is read through it.
    const auto result = removal().deleteForItem(item);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, HistoryOutcome::Done);
    // Six counts the history table alone: the three rows an adult removal takes and the three it
    // leaves, ids 1, 4 and 6. The icon rows are gone as well but are not in the number.
    EXPECT_EQ(result->rowsRemoved, 6u);
    EXPECT_EQ(count(db, "SELECT count(*) FROM history"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM icons"), 0);
    EXPECT_EQ(count(db, "SELECT count(*) FROM autofill"), 1);
    for (const char* address : {"xxx-video", "news.html", "index.html"})
        EXPECT_EQ(bytesOf(db).find(address), std::string::npos) << address;
    EXPECT_TRUE(fs::exists(h.home(".config/falkon/profiles/default/session.dat"))) << "the session is its own item";
}

// A history database that is not what the browser writes: each kind is refused or passed over with
// its reason, nothing outside the home is read or changed, and a scan of the home runs to its end.
TEST_P(DesktopHistoryRemovalTest, AHostileHistoryIsRefusedWithItsReasonAndTheScanRunsOn)
{
    // The browser is held by reference, so the removal gets the table's own object. The local name
    // hides sweepora::Layout, which is why the call to scanStepsFor below spells that one out in
    // full.
    struct Layout {
        const Browser& browser;
        std::function<void(const test::TempLinuxHome&)> write;
        const char* database;  // home-relative
        const char* table;     // the history table
        const char* columns;   // a real table's columns to put behind a view of the history table's name
    };
    // The table's name differs from browser to browser (urls, history, History) and goes into the
    // SQL below as it stands.
    const Layout layouts[] = {
        {gnomeWebBrowser(), [](const test::TempLinuxHome& home) { test::writeGnomeWeb(home); },
         ".local/share/epiphany/ephy-history.db", "urls", "id INTEGER PRIMARY KEY, host, url"},
        {falkonBrowser(), [](const test::TempLinuxHome& home) { test::writeFalkon(home); },
         ".config/falkon/profiles/default/browsedata.db", "history", "id INTEGER PRIMARY KEY, url"},
        {qutebrowserBrowser(), [](const test::TempLinuxHome& home) { test::writeQutebrowser(home); },
         ".local/share/qutebrowser/history.sqlite", "History", "url, title, atime, redirect"},
    };
    // Trigger is the odd one out: the rows are removed and the outcome is Done, only the trigger
    // does not fire. The other three kinds are refused and must be left as they were.
    enum class Kind { View, Trigger, LinkOutOfTheHome, NotADatabase };
    const struct {
        Kind kind;
        const char* why;
        HistoryOutcome outcome;
    } kinds[] = {
        {Kind::View, "the history table is a view", HistoryOutcome::NotADatabase},
        {Kind::Trigger, "the history table has triggers, which do not run", HistoryOutcome::Done},
        {Kind::LinkOutOfTheHome, "the database is a link out of the home", HistoryOutcome::ThroughLink},
        {Kind::NotADatabase, "the database is not SQLite", HistoryOutcome::NotADatabase},
    };
    // Three layouts by four kinds make 12 cases, and each of them runs under both memory limits.
    for (const auto& layout : layouts)
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(layout.browser.categoryName) + ": " + k.why);
            // Each case damages its database, so it gets a home and a file manager of its own and
            // leaves those of the fixture alone.
            test::TempLinuxHome home;
            PosixFileManager fm;
            home.grantHome(fm);
            layout.write(home);
            const std::string database = home.home(layout.database);
            const std::string outside = home.outside("history.db");
            // Copied before anything is damaged, so the link case points at a copy of the
            // browser's own history database: it is refused for being a link and not for what it
            // holds.
            fs::copy_file(database, outside);
            const std::string t = layout.table;
            switch (k.kind) {
            case Kind::View: {
                fs::remove(database + "-wal");
                const Db db(database);
                // The view takes over the table's name and columns, so a SELECT still works as
                // before, but SQLite cannot delete from a view that has no INSTEAD OF trigger. The
                // rows themselves now lie in real_history.
                db.exec("ALTER TABLE " + t + " RENAME TO real_history; CREATE VIEW " + t + " AS SELECT * FROM real_history;");
                break;
            }
            case Kind::Trigger: {
                const Db db(database);
                // If this trigger ran, each deleted address would be copied into canary and so
                // outlive the removal. An empty canary afterwards shows that it did not run.
                db.exec("CREATE TABLE canary (what TEXT); CREATE TRIGGER keep AFTER DELETE ON " + t +
                        " BEGIN INSERT INTO canary VALUES (old.url); END;");
                break;
            }
            case Kind::LinkOutOfTheHome:
                fs::remove(database);
                fs::remove(database + "-wal");
                fs::create_symlink(outside, database);
                break;
            case Kind::NotADatabase:
                fs::remove(database + "-wal");
                // The text starts with the fifteen characters of SQLite's header but lacks the
                // zero byte that must follow as the sixteenth, so it looks like a database only at
                // first sight.
                home.writeAt(database, std::string("SQLite format 3") + test::kDesktopAdult);
                break;
            }
            const std::string outsideBefore = bytesOf(outside);
            // Reading a link gives the bytes of its target, which outsideBefore already holds. The
            // empty string means that there is nothing to compare, and the check below tests for
            // it.
            const std::string before = fs::is_symlink(database) ? "" : bytesOf(database);

            CapturingLog lines;
            const ScanEnv here{home.volume(), fm, &lines};
            HistoryRemoval remover(std::make_shared<const WordList>(WordList{"xxx-video"}), fm, lines);
            remover.inMemoryLimit = GetParam();
            remover.volume = home.volume();
            // Called with the path itself, so that the case does not depend on the scan making an
            // item out of a damaged history.
            const HistoryResult result = remover.deleteHistory(layout.browser, HistoryRows::Adult, database);
            EXPECT_EQ(result.outcome, k.outcome);
            EXPECT_TRUE(test::sameBytes(bytesOf(outside), outsideBefore)) << "nothing outside the home changes";
            if (k.outcome == HistoryOutcome::Done) {
                EXPECT_EQ(count(database, "SELECT count(*) FROM canary"), 0) << "no stored code ran";
                EXPECT_EQ(count(database, "SELECT count(*) FROM " + t + " WHERE url LIKE '%xxx-video%'"), 0);
            } else {
                // ASSERT, because front() on an empty vector is undefined. A failure here leaves
                // the whole test, so the cases after it do not run.
                ASSERT_FALSE(result.notCleaned.empty());
                EXPECT_EQ(result.notCleaned.front().path, database);
                EXPECT_EQ(result.notCleaned.front().reason, describe(k.outcome));
                if (!before.empty())
                    EXPECT_TRUE(test::sameBytes(bytesOf(database), before)) << "left as it was";
            }
            // The scan lists the browser and every category after it, whatever its history is.
            std::vector<std::string> names;
            // Runs each step on the home as the removal left it. A step with nothing to show gives
            // an empty result and adds no name.
            for (const auto& step : scanStepsFor(sweepora::Layout::LinuxHome))
                if (const auto category = step.run(here))
                    names.push_back(category->name);
            EXPECT_NE(std::find(names.begin(), names.end(), layout.browser.categoryName), names.end());
            EXPECT_NE(std::find(names.begin(), names.end(), "System"), names.end()) << "the scan ran to its end";
        }
}

// GNOME Web's favicons kept as a view, or as a link out of the home: that store is passed over
// with its reason, and the history is cleaned all the same.
TEST_P(DesktopHistoryRemovalTest, AHostileStoreBesideGnomeWebsCachesIsPassedOverWithItsReason)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link out of the home" : "a view");
        test::TempLinuxHome home;
        PosixFileManager fm;
        home.grantHome(fm);
        test::writeGnomeWeb(home);
        const std::string icons = home.home(".cache/epiphany/icondatabase/WebpageIcons.db");
        const std::string outside = home.outside("icons.db");
        fs::copy_file(icons, outside);
        fs::remove(icons + "-wal");
        if (link) {
            fs::remove(icons);
            fs::create_symlink(outside, icons);
        } else {
            const Db db(icons);
            // A query on PageURL still gives the same rows, but they can no longer be deleted
            // under that name.
            db.exec("ALTER TABLE PageURL RENAME TO pages; CREATE VIEW PageURL AS SELECT * FROM pages;");
        }
        const std::string outsideBefore = bytesOf(outside);
        CapturingLog lines;
        HistoryRemoval remover(std::make_shared<const WordList>(WordList{"xxx-video"}), fm, lines);
        remover.inMemoryLimit = GetParam();
        remover.volume = home.volume();
        const auto result = remover.deleteHistory(gnomeWebBrowser(), HistoryRows::Adult,
                                                  home.home(".local/share/epiphany/ephy-history.db"));
        // The outcome speaks for the history database alone: a store that is refused beside the
        // caches does not change it from Done and shows only in notCleaned.
        EXPECT_EQ(result.outcome, HistoryOutcome::Done);
        // The list must hold this one entry, under the path inside the home even when the file
        // there is a link to somewhere else.
        EXPECT_EQ(result.notCleaned,
                  (std::vector<StoreNotCleaned>{
                      {icons, describe(link ? HistoryOutcome::ThroughLink : HistoryOutcome::NotADatabase)}}));
        EXPECT_EQ(count(home.home(".local/share/epiphany/ephy-history.db"), "SELECT count(*) FROM urls"), 3);
        EXPECT_TRUE(test::sameBytes(bytesOf(outside), outsideBefore));
    }
}

} // namespace
} // namespace sweepora
