// The adult-history removal on databases in the layouts today's Chromium and Firefox write
// (their schemas under tests/fixtures/profiles, rows of our own): the matched address leaves
// no byte in any file of the profile, everything else stays, and a bookmark survives.

#include "core/history/HistoryRemoval.h"
#include "core/history/SessionStore.h"
#include "core/browsers/BrowserTable.h"
#include "core/files/PosixFileManager.h"
#include "support/HistoryFixtures.h"
#include "support/RecordBuilders.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"
#include "core/system/SystemLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using test::Db;

// The two adult addresses contain different words, "xxx-video" and "xxx-saved". A bookmarked match
// may keep its address in the database, so the byte searches look for "xxx-video" alone and can
// demand that nothing is found.
constexpr const char* kAdult = "http://127.0.0.1:48123/xxx-video.html";
constexpr const char* kNews = "http://127.0.0.1:48123/news.html";
constexpr const char* kMarked = "http://127.0.0.1:48123/bookmarked.html";
constexpr const char* kAdultBookmarked = "http://127.0.0.1:48123/xxx-saved.html";

std::string fixtureSchema(const std::string& name)
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name + ".sql");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A database in a browser's current layout, filled by `rows`.
void makeDatabase(const std::string& path, const std::string& schema, const std::string& rows)
{
    // Stores of one profile are made one after another in the same folder; create_directories
    // accepts a folder that already exists.
    fs::create_directories(fs::path(path).parent_path());
    const Db db(path);
    db.exec(fixtureSchema(schema));
    db.exec(rows);
}

// The files below a folder whose bytes hold the text anywhere.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text)
{
    // Looks at raw file bytes rather than at rows, so text left in a free page, a journal or a
    // write-ahead log counts as a trace too. Compressed content is beyond it: the Firefox session
    // files have to be decoded before they are searched.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos)
            found.push_back(fs::relative(entry.path(), folder).string());
    }
    return found;
}

// Gives the first integer of the first row, so the query must return at least one row. Aggregates
// such as count(*) do so even on an empty table.
std::int64_t count(const std::string& path, const std::string& sql)
{
    // Read-write without the create flag: a database the removal had wrongly deleted should show
    // up as a failure, not as a new empty file.
    return Db(path, SQLITE_OPEN_READWRITE).ints(sql)[0];
}

std::string check(const std::string& path, const char* pragma)
{
    return Db::text(Db(path, SQLITE_OPEN_READWRITE).get(), pragma);
}

// Each case both ways a database is cleaned: in a copy in memory written back once, and (for
// one too large for that) in the file itself, then rebuilt.
struct NoTraceTest : ::testing::TestWithParam<std::int64_t> {
    // Members are destroyed in reverse order, so the volume outlives the file manager and the log
    // that work on it.
    test::TempVolume v;
    PosixFileManager files;
    CapturingLog log;
    NoTraceTest() { v.grantHome(files); }
    // Builds a new remover for each call, so a second removal in the same test starts from what is
    // on disk and not from anything an earlier object remembered. Both words are given, which
    // makes the bookmarked adult page a match as well.
    HistoryRemoval removal()
    {
        HistoryRemoval removal(std::make_shared<const WordList>(WordList{"xxx-video", "xxx-saved"}), files, log);
        // The test parameter picks the way of cleaning: with 0 no database is small enough for the
        // copy in memory, so the work is done in the file.
        removal.inMemoryLimit = GetParam();
        return removal;
    }
};

TEST_P(NoTraceTest, ChromeLeavesTheAddressInNoFileAndKeepsTheRest)
{
    const std::string data = v.home("Library/Application Support/Google/Chrome");
    const std::string profile = data + "/Default";
    const std::string a = kAdult, n = kNews;
    // Id 1 is the adult page and id 2 the news page throughout, and the dependent tables get one
    // row for each, so a correct removal leaves exactly one. Visit 2 names visit 1 as its origin,
    // so a surviving row refers to one that goes.
    makeDatabase(profile + "/History", "chrome-History",
                 "INSERT INTO urls (id, url, title, visit_count, last_visit_time) VALUES (1, '" + a +
                     "', 'hot clips', 1, 1), (2, '" + n + "', 'news', 1, 2);"
                     "INSERT INTO visits (id, url, visit_time, from_visit) VALUES (1, 1, 1, 0), (2, 2, 2, 1);"
                     "INSERT INTO visit_source VALUES (1, 0), (2, 0);"
                     "INSERT INTO content_annotations (visit_id, annotation_flags, search_terms, has_url_keyed_image) "
                     "VALUES (1, 0, '" + a + "', 0), (2, 0, 'news', 0);"
                     "INSERT INTO context_annotations (visit_id, context_annotation_flags) VALUES (1, 0), (2, 0);"
                     "INSERT INTO clusters_and_visits (cluster_id, visit_id, url_for_deduping, normalized_url, "
                     "url_for_display) VALUES (1, 1, '" + a + "', '" + a + "', '" + a + "'), (1, 2, '" + n + "', '" +
                     n + "', '" + n + "');"
                     "INSERT INTO keyword_search_terms VALUES (1, 1, '" + a + "', '" + a + "'), (1, 2, 'n', 'n');"
                     "INSERT INTO segments VALUES (1, '" + a + "', 1), (2, '" + n + "', 2);"
                     "INSERT INTO segment_usage (segment_id, time_slot, visit_count) VALUES (1, 1, 1), (2, 1, 1);"
                     // The news page was reached from the adult one: its visited link names it.
                     "INSERT INTO visited_links (link_url_id, top_level_url, frame_url) VALUES (1, '" + a + "', '" +
                     a + "'), (2, '" + a + "', '" + a + "'), (2, '" + n + "', '" + n + "');");
    // Icon 1 belongs to the adult page alone, while icon 2 is mapped to both pages. Removing the
    // adult page's two mappings leaves icon 1 without a page, so it goes with its bitmap, and icon
    // 2 is still held by the news page.
    makeDatabase(profile + "/Favicons", "chrome-Favicons",
                 "INSERT INTO favicons VALUES (1, '" + a + ".png', 1), (2, 'http://127.0.0.1:48123/favicon.ico', 1);"
                 "INSERT INTO icon_mapping (page_url, icon_id) VALUES ('" + a + "', 1), ('" + a + "', 2), ('" + n +
                     "', 2);"
                     "INSERT INTO favicon_bitmaps (icon_id, image_data) VALUES (1, x'00'), (2, x'01');");
    makeDatabase(profile + "/Top Sites", "chrome-TopSites",
                 "INSERT INTO top_sites VALUES ('" + a + "', 0, 'hot'), ('" + n + "', 1, 'news');");
    makeDatabase(profile + "/Shortcuts", "chrome-Shortcuts",
                 "INSERT INTO omni_box_shortcuts (id, text, url, contents) VALUES ('1', 'xxx', '" + a + "', '" + a +
                     "'), ('2', 'news', '" + n + "', 'news');");
    makeDatabase(profile + "/Network Action Predictor", "chrome-NetworkActionPredictor",
                 "INSERT INTO network_action_predictor VALUES ('1', 'x', '" + a + "', 1, 0), ('2', 'n', '" + n +
                     "', 1, 0);");
    // This store lies beside the profile folder, not in it. The removal is given only the path of
    // History and has to find it from there.
    makeDatabase(data + "/segmentation_platform/ukm_db", "chrome-ukm_db",
                 "INSERT INTO urls (url_id, url, last_timestamp) VALUES (1, '" + a + "', 1), (2, '" + n + "', 2);"
                 "INSERT INTO metrics VALUES (1, 1, 1, 1, 1, 'e', 'm', 1), (2, 1, 1, 2, 1, 'e', 'm', 1);");
    v.write(profile + "/Sessions/Session_13300000000000000", std::string("SNSS") + a);
    // The content does not hold the address, so a search for it would find no reason to remove
    // this file. The folder is expected to go all the same.
    v.write(profile + "/Sessions_Encrypted/Session_13300000000000000", "sealed");
    const std::string bookmarks = v.write(profile + "/Bookmarks", std::string("{\"url\": \"") + kMarked + "\"}");

    EXPECT_EQ(removal().deleteChromeAdultHistory(profile + "/History"), HistoryOutcome::Done);

    // Searches the whole data folder, not just the profile, so the segmentation store is covered.
    // Comparing with an empty list makes a failure print the names of the files that still hold
    // the address.
    EXPECT_EQ(filesHolding(data, "xxx-video"), std::vector<std::string>{});
    const std::string h = profile + "/History";
    EXPECT_EQ(count(h, "SELECT count(*) FROM urls"), 1);
    EXPECT_EQ(count(h, "SELECT count(*) FROM visits WHERE url = 2"), 1);
    // Tables such as visit_source and context_annotations hold ids and no address, so the byte
    // search cannot notice orphans in them. These counts do.
    for (const char* table : {"visit_source", "content_annotations", "context_annotations", "clusters_and_visits",
                              "keyword_search_terms", "segments", "segment_usage"})
        EXPECT_EQ(count(h, std::string("SELECT count(*) FROM ") + table), 1) << table;
    // Two of the three links name the adult page, one of them under the news page's id. Deleting
    // by link_url_id alone would leave two rows here instead of one.
    EXPECT_EQ(count(h, "SELECT count(*) FROM visited_links"), 1);
    EXPECT_EQ(count(profile + "/Favicons", "SELECT count(*) FROM icon_mapping"), 1);
    EXPECT_EQ(count(profile + "/Favicons", "SELECT count(*) FROM favicons"), 1) << "the shared icon stays";
    EXPECT_EQ(count(profile + "/Favicons", "SELECT count(*) FROM favicon_bitmaps"), 1);
    EXPECT_EQ(count(profile + "/Top Sites", "SELECT count(*) FROM top_sites"), 1);
    EXPECT_EQ(count(profile + "/Shortcuts", "SELECT count(*) FROM omni_box_shortcuts"), 1);
    EXPECT_EQ(count(profile + "/Network Action Predictor", "SELECT count(*) FROM network_action_predictor"), 1);
    EXPECT_EQ(count(data + "/segmentation_platform/ukm_db", "SELECT count(*) FROM metrics"), 1);
    EXPECT_FALSE(test::exists(profile + "/Sessions"));
    EXPECT_FALSE(test::exists(profile + "/Sessions_Encrypted"));
    EXPECT_EQ(test::readAll(bookmarks), std::string("{\"url\": \"") + kMarked + "\"}");
    EXPECT_EQ(check(h, "PRAGMA integrity_check"), "ok");
}

// A Firefox profile as today's Firefox writes it: four pages (the adult one, the news page,
// a bookmarked page and a bookmarked adult page) with their visits and dependent rows, their
// icons, and the session store as its current file and a backup. Returns places.sqlite.
struct FirefoxProfile {
    // The order of the fields matters: the tests unpack this with structured bindings, which go by
    // position and not by name.
    std::string places, current, backup;
};
FirefoxProfile makeFirefoxProfile(test::TempVolume& v, const std::string& profile)
{
    const std::string a = kAdult, n = kNews, m = kMarked, s = kAdultBookmarked;
    const std::string places = profile + "/places.sqlite";
    // Page 1 is the only one with origin 2, so that origin loses its last page when page 1 goes.
    // Pages 3 and 4 are bookmarked: foreign_count is 1 and a moz_bookmarks row points at them. Of
    // the five visits, 1 and 2 belong to page 1, 3 to page 2, 4 to page 3 and 5 to page 4.
    makeDatabase(places, "firefox-places",
                 "INSERT INTO moz_origins (id, prefix, host, frecency) VALUES (1, 'http://', '127.0.0.1:48123', 1),"
                 "(2, 'http://', 'only-adult.example', 1);"
                 "INSERT INTO moz_places (id, url, title, visit_count, last_visit_date, foreign_count, frecency, "
                 "origin_id, guid) VALUES (1, '" + a + "', 'hot', 2, 5, 0, 100, 2, 'a'), (2, '" + n +
                     "', 'news', 1, 6, 0, 100, 1, 'b'), (3, '" + m + "', 'mark', 1, 7, 1, 100, 1, 'c'), (4, '" + s +
                     "', 'saved', 3, 8, 1, 100, 1, 'd');"
                     "INSERT INTO moz_historyvisits (id, place_id, visit_date) VALUES (1, 1, 5), (2, 1, 5), (3, 2, 6),"
                     " (4, 3, 7), (5, 4, 8);"
                     "INSERT INTO moz_historyvisits_extra VALUES (1, '{}'), (3, '{}');"
                     "INSERT INTO moz_places_extra VALUES (1, '{}'), (2, '{}'), (4, '{}');"
                     "INSERT INTO moz_inputhistory VALUES (1, 'xxx', 1), (2, 'news', 1);"
                     "INSERT INTO moz_places_metadata (id, place_id, created_at) VALUES (1, 1, 1), (2, 2, 1);"
                     "INSERT INTO moz_anno_attributes VALUES (1, 'note');"
                     "INSERT INTO moz_annos (place_id, anno_attribute_id, content) VALUES (1, 1, 'x'), (2, 1, 'y');"
                     "INSERT INTO moz_bookmarks (id, type, fk, parent, title, guid) VALUES (10, 1, 3, 3, 'mark', 'bm1'),"
                     " (11, 1, 4, 3, 'saved', 'bm2');");
    // The session Firefox wrote, as its current file and as a backup.
    std::ifstream sessionFixture(std::string(SWEEPORA_PROFILE_FIXTURES) + "/firefox-sessionstore.json");
    // The fixture is plain JSON and is encoded here, so both session files start with the same
    // content in the form the removal has to decode.
    const std::string session((std::istreambuf_iterator<char>(sessionFixture)), std::istreambuf_iterator<char>());
    const std::string current = v.write(profile + "/sessionstore.jsonlz4", encodeMozLz4(session));
    const std::string backup = v.write(profile + "/sessionstore-backups/recovery.jsonlz4", encodeMozLz4(session));
    // Only the adult page and the news page get icons; the bookmarked pages have none. That is why
    // forgetting all pages but the bookmarked ones can be expected to empty this store.
    makeDatabase(profile + "/favicons.sqlite", "firefox-favicons",
                 "INSERT INTO moz_icons (id, icon_url, fixed_icon_url_hash) VALUES (1, '" + a +
                     ".png', 1), (2, 'http://127.0.0.1:48123/favicon.ico', 2);"
                     "INSERT INTO moz_pages_w_icons VALUES (1, '" + a + "', 1), (2, '" + n + "', 2);"
                     "INSERT INTO moz_icons_to_pages (page_id, icon_id) VALUES (1, 1), (1, 2), (2, 2);");

    return {places, current, backup};
}

TEST_P(NoTraceTest, FirefoxKeepsABookmarkedPlaceAndLeavesNoOtherTrace)
{
    const std::string profile = v.home("Library/Application Support/Firefox/Profiles/abcd.default-release");
    const auto [places, current, backup] = makeFirefoxProfile(v, profile);
    EXPECT_EQ(removal().deleteFirefoxAdultHistory(places), HistoryOutcome::Done);

    // This settles the databases. In the session files the address may be broken up by the
    // compression, so they are decoded and searched separately below.
    EXPECT_EQ(filesHolding(profile, "xxx-video"), std::vector<std::string>{});
    for (const auto& file : {current, backup}) {
        // An empty result means the file no longer decodes, so this also checks that the rewritten
        // session file is still well formed.
        const auto text = decodeMozLz4(test::readAll(file));
        ASSERT_TRUE(text) << file;
        EXPECT_EQ(text->find("xxx-video"), std::string::npos) << file;
        EXPECT_NE(text->find("news.html"), std::string::npos) << file;
    }
    // The bookmarked match keeps its place, forgotten: no visits, no count, no date.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places WHERE id = 4 AND visit_count = 0 AND "
                            "last_visit_date IS NULL AND frecency = 0"),
              1);
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_bookmarks"), 2);
    // Page 4 matches a word but is bookmarked, so it loses visit 5 and keeps its row. Deleting the
    // row would leave bookmark 11 pointing at nothing.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_historyvisits WHERE place_id = 4"), 0);
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places_extra WHERE place_id = 4"), 1);
    // Everything of the other pages stays.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places"), 3);
    // Five visits less two of page 1 and one of page 4 leaves visits 3 and 4. Of the extra rows
    // for visits 1 and 3, the one for visit 3 stays.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_historyvisits"), 2);
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_historyvisits_extra"), 1);
    // The rows were for pages 1, 2 and 4. Page 4's stays because its place does, so this table
    // follows the place and not its visits.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places_extra"), 2);
    for (const char* table : {"moz_inputhistory", "moz_places_metadata", "moz_annos"})
        EXPECT_EQ(count(places, std::string("SELECT count(*) FROM ") + table), 1) << table;
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_origins"), 1) << "the adult page's own origin goes";
    EXPECT_EQ(count(profile + "/favicons.sqlite", "SELECT count(*) FROM moz_pages_w_icons"), 1);
    // The 2 is an id, not a count: group_concat lists the icons left, and that must be the shared
    // icon alone.
    EXPECT_EQ(count(profile + "/favicons.sqlite", "SELECT group_concat(id) FROM moz_icons"), 2);
    EXPECT_EQ(check(places, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(check(places, "PRAGMA foreign_key_check"), "");
}

// Firefox's "History" item: every page goes from places.sqlite and favicons.sqlite, the
// bookmarked ones keep their place without visits, and the session store is the session item's.
TEST_P(NoTraceTest, FirefoxHistoryItemForgetsEveryPageButTheBookmarkedOnes)
{
    const std::string profile = v.home("Library/Application Support/Firefox/Profiles/abcd.default-release");
    const auto [places, current, backup] = makeFirefoxProfile(v, profile);
    // Taken before the removal, to show afterwards that the current session file was not touched.
    const std::string session = test::readAll(current);

    // With HistoryRows::All the word list no longer decides what goes: the news page matches no
    // word and is still expected to be forgotten.
    const auto result = removal().deleteForItem(*test::historyItem(firefoxBrowser(), places, CheckState::Ticked, HistoryRows::All));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, HistoryOutcome::Done);
    EXPECT_EQ(result->notCleaned, std::vector<StoreNotCleaned>{});

    // Four pages less the adult and news ones leaves the bookmarked pages 3 and 4. The next count
    // names those ids, so two other survivors would not pass.
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places"), 2);
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_places WHERE id IN (3, 4) AND visit_count = 0 AND "
                            "last_visit_date IS NULL AND frecency = 0"),
              2);
    EXPECT_EQ(count(places, "SELECT count(*) FROM moz_bookmarks"), 2);
    // moz_places_extra is not in this list, because page 4 has a row there and keeps its place.
    for (const char* table : {"moz_historyvisits", "moz_historyvisits_extra", "moz_inputhistory",
                              "moz_places_metadata", "moz_annos"})
        EXPECT_EQ(count(places, std::string("SELECT count(*) FROM ") + table), 0) << table;
    EXPECT_EQ(count(profile + "/favicons.sqlite", "SELECT count(*) FROM moz_pages_w_icons"), 0);
    EXPECT_EQ(count(profile + "/favicons.sqlite", "SELECT count(*) FROM moz_icons"), 0);
    // No byte of a forgotten page is left in either database (the session files stay as they were).
    for (const char* address : {"xxx-video", "news.html"})
        for (const char* file : {"places.sqlite", "favicons.sqlite"})
            EXPECT_EQ(test::readAll(profile + "/" + file).find(address), std::string::npos) << file << " " << address;
    EXPECT_TRUE(test::sameBytes(test::readAll(current), session));
    EXPECT_EQ(check(places, "PRAGMA integrity_check"), "ok");
}

// The count a removal gives back is the history table's rows it deleted: a bookmarked match keeps
// its row (it loses its visits) and is not one, and the icons of the companion store are not.
TEST_P(NoTraceTest, TheRowsRemovedAreTheHistoryRowsDeletedNotTheBookmarkedOnesKept)
{
    // The words match pages 1 and 4, but 4 is bookmarked, so the adult item deletes one row. The
    // full item deletes pages 1 and 2 and keeps 3 and 4, which gives two. Counting visits or icons
    // as well would give higher numbers.
    const struct {
        HistoryRows item;
        std::size_t rows;
    } cases[] = {{HistoryRows::Adult, 1}, {HistoryRows::All, 2}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item == HistoryRows::Adult ? "Firefox Adult History" : "History");
        // Each case needs its own profile, since the first removal uses up the rows the second
        // case would count.
        const auto profile = makeFirefoxProfile(v, v.home("Firefox/p" + std::to_string(n++) + ".default-release"));
        const auto item = test::historyItem(firefoxBrowser(), profile.places, CheckState::Ticked, c.item);
        const auto first = removal().deleteForItem(*item);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->outcome, HistoryOutcome::Done);
        EXPECT_EQ(first->rowsRemoved, c.rows);
        // A second removal finds the kept bookmarked places only, and deletes nothing.
        const auto second = removal().deleteForItem(*item);
        ASSERT_TRUE(second);
        EXPECT_EQ(second->outcome, HistoryOutcome::Done);
        // Page 4 still matches the word list here, so a count of matches instead of deletions
        // would not be 0.
        EXPECT_EQ(second->rowsRemoved, 0u);
    }
}

TEST_P(NoTraceTest, ADatabaseInWriteAheadModeEndsWithAnEmptyLogAndNoJournal)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string h = profile + "/History";
    // Write-ahead mode is stored in the database file, so the connection opened next uses it
    // without asking again.
    makeDatabase(h, "chrome-History", "PRAGMA journal_mode = WAL;");
    {
        const Db db(h);
        // Odd numbers get the adult address and even ones the news address, 100 of each. The
        // number after the question mark makes each address different, and 200 rows leave far more
        // to erase than a single entry would.
        for (int i = 0; i < 200; ++i)
            db.exec("INSERT INTO urls (url, last_visit_time) VALUES ('" +
                    std::string(i % 2 ? kAdult : kNews) + "?" + std::to_string(i) + "', 1)");
    }
    // The copy an interrupted rebuild left beside it, and a link planted under the copy's name
    // of a second database, are taken away without being followed.
    v.write(profile + "/.History.sweepora-rebuild", "left by a killed run");
    // This lies outside the profile and is not a database, so anything written through the link
    // would show as changed text.
    const std::string outside = v.write(v.root() + "/outside.db", "not to be touched");
    // The name is the rebuild copy's own name with "-wal" added, which is where SQLite would look
    // for that copy's log.
    fs::create_symlink(outside, profile + "/.History.sweepora-rebuild-wal");
    // Owner-only access differs from what a new file usually gets, so the mode comparison below
    // notices a replacement that did not take over the old permissions.
    fs::permissions(h, fs::perms::owner_read | fs::perms::owner_write);
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat was {};
    ASSERT_EQ(stat(h.c_str(), &was), 0);

    EXPECT_EQ(removal().deleteChromeAdultHistory(h), HistoryOutcome::Done);
    EXPECT_EQ(filesHolding(profile, "xxx-video"), std::vector<std::string>{});
    EXPECT_EQ(count(h, "SELECT count(*) FROM urls"), 100);
    EXPECT_FALSE(test::exists(h + "-journal"));
    // An empty log may remain, since opening a database in write-ahead mode can create one. What
    // counts is that it holds no pages with the old rows.
    EXPECT_TRUE(!test::exists(h + "-wal") || fs::file_size(h + "-wal") == 0);
    // Rebuilt as a new file in the same mode, journal mode and permissions, with no copy left.
    struct stat now {};
    ASSERT_EQ(stat(h.c_str(), &now), 0);
    // A different inode shows that a new file took the old one's place, rather than the old one
    // being edited where it was.
    EXPECT_NE(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(check(h, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(check(h, "PRAGMA integrity_check"), "ok");
    for (const auto& entry : fs::directory_iterator(profile))
        EXPECT_EQ(entry.path().filename().string().find("sweepora"), std::string::npos) << entry.path();
    EXPECT_EQ(test::readAll(outside), "not to be touched");

    // Nothing matched: the file is not rewritten.
    const auto before = fs::last_write_time(h);
    const std::string bytes = test::readAll(h);
    EXPECT_EQ(removal().deleteChromeAdultHistory(h), HistoryOutcome::Done);
    EXPECT_TRUE(test::sameBytes(test::readAll(h), bytes));
    // The time adds to the byte comparison: writing the same bytes back would pass that one and
    // fail here.
    EXPECT_EQ(fs::last_write_time(h), before);
}

// A companion store that is broken, held by another program, a folder or a link is passed over:
// the history and the other stores are still cleaned, and the broken one is left as it was.
TEST_P(NoTraceTest, ABadCompanionStoreIsPassedOverAndLeftAsItWas)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string outside = v.root() + "/outside-top-sites";
    const std::string a = kAdult, n = kNews;
    const std::string topSitesRows = "INSERT INTO top_sites VALUES ('" + a + "', 0, 'hot'), ('" + n + "', 1, 'news');";
    struct Case {
        const char* name;
        std::function<void(const std::string& store)> make;
    };
    // The first case starts with SQLite's header text and goes on with the address, so neither a
    // glance at the first bytes nor a search for the address tells that it cannot be cleaned.
    const std::vector<Case> cases = {
        {"not a database", [&](const std::string& store) { v.write(store, "SQLite format 3" + a); }},
        {"a folder", [&](const std::string& store) { v.write(store + "/inside", a); }},
        {"a link out of the home",
         [&](const std::string& store) {
             // The link leads to a complete database with a matching row. If the removal followed
             // it, the row would go and the bytes outside would change.
             makeDatabase(outside, "chrome-TopSites", topSitesRows);
             fs::create_symlink(outside, store);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the profile takes away the link but not its target, so the outside file is
        // removed separately. Otherwise one case would inherit what another left behind.
        fs::remove_all(profile);
        fs::remove_all(outside);
        makeDatabase(profile + "/History", "chrome-History",
                     "INSERT INTO urls (id, url, last_visit_time) VALUES (1, '" + a + "', 1), (2, '" + n + "', 1);");
        makeDatabase(profile + "/Shortcuts", "chrome-Shortcuts",
                     "INSERT INTO omni_box_shortcuts (id, url) VALUES ('1', '" + a + "'), ('2', '" + n + "');");
        const std::string store = profile + "/Top Sites";
        c.make(store);
        // is_regular_file follows links, so in the link case this reads the outside file. A folder
        // has no bytes of its own to read and gets an empty string.
        const std::string before = fs::is_regular_file(store) ? test::readAll(store) : "";
        const std::string outsideBefore = fs::exists(outside) ? test::readAll(outside) : "";

        EXPECT_EQ(removal().deleteChromeAdultHistory(profile + "/History"), HistoryOutcome::Done);
        EXPECT_EQ(count(profile + "/History", "SELECT count(*) FROM urls"), 1);
        EXPECT_EQ(count(profile + "/Shortcuts", "SELECT count(*) FROM omni_box_shortcuts"), 1);
        // The link is asked about first because is_directory looks at the target of a link, not at
        // the link itself.
        if (fs::is_symlink(store))
            EXPECT_EQ(test::readAll(outside), outsideBefore);
        else if (fs::is_directory(store))
            EXPECT_EQ(test::readAll(store + "/inside"), a);
        else
            EXPECT_TRUE(test::sameBytes(test::readAll(store), before));
    }
}

// A store beside the history that has a second name (a hard link outside the home) is neither
// renamed over nor changed, and is told with its reason; the history and the other stores are
// cleaned all the same.
TEST_P(NoTraceTest, AStoreBesideTheHistoryWithASecondNameIsLeftWholeAndTold)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string a = kAdult, n = kNews;
    makeDatabase(profile + "/History", "chrome-History",
                 "INSERT INTO urls (id, url, last_visit_time) VALUES (1, '" + a + "', 1), (2, '" + n + "', 1);");
    makeDatabase(profile + "/Top Sites", "chrome-TopSites",
                 "INSERT INTO top_sites VALUES ('" + a + "', 0, 'hot'), ('" + n + "', 1, 'news');");
    makeDatabase(profile + "/Shortcuts", "chrome-Shortcuts",
                 "INSERT INTO omni_box_shortcuts (id, url) VALUES ('1', '" + a + "'), ('2', '" + n + "');");
    const std::string other = v.root() + "/top-sites-elsewhere";
    // Both names now stand for one file, so a change made in place through either would show
    // through the other.
    fs::create_hard_link(profile + "/Top Sites", other);
    const std::string before = test::readAll(other);

    // deleteForItem is used here because its result also lists the stores passed over, while
    // deleteChromeAdultHistory is compared with a bare outcome.
    const auto result = removal().deleteForItem(*test::historyItem(chromeBrowser(), profile + "/History"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, HistoryOutcome::Done);
    // The list must hold exactly this entry, so neither the history nor Shortcuts may be reported.
    // The outcome is still Done, so a caller learns of the store from this list alone.
    EXPECT_EQ(result->notCleaned,
              (std::vector<StoreNotCleaned>{{profile + "/Top Sites", "has other names; left as it was"}}));
    // Renaming a new file over "Top Sites" would take one name from the old file and drop this
    // count to 1, even if the new file had the same bytes.
    EXPECT_EQ(fs::hard_link_count(other), 2u) << "the store was renamed over";
    EXPECT_TRUE(test::sameBytes(test::readAll(profile + "/Top Sites"), before));
    EXPECT_EQ(count(profile + "/History", "SELECT count(*) FROM urls"), 1);
    EXPECT_EQ(count(profile + "/Shortcuts", "SELECT count(*) FROM omni_box_shortcuts"), 1);
}

// A history whose only trace of the address is in its own visited links: the preview names it
// once, to be rewritten, and the clean rewrites it in its one rewrite (a new file in its place)
// without a visited link of the page.
TEST_P(NoTraceTest, APreviewNamesAHistoryRewrittenForItsVisitedLinksAloneOnce)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string h = profile + "/History";
    const std::string a = kAdult, n = kNews;
    // All three links belong to the news page. The first has the adult address in both columns and
    // the second only in frame_url, so both columns must be searched; the third is clean and must
    // stay.
    makeDatabase(h, "chrome-History",
                 "INSERT INTO urls (id, url, last_visit_time) VALUES (1, '" + n + "', 1);"
                 "INSERT INTO visited_links (link_url_id, top_level_url, frame_url) VALUES (1, '" + a + "', '" + a +
                     "'), (1, '" + n + "', '" + a + "'), (1, '" + n + "', '" + n + "');");
    HistoryRemoval r = removal();
    // The list is compared whole, so naming the file a second time for its visited links would
    // fail. The preview runs before the removal, while there is still something to find.
    EXPECT_EQ(r.planHistory(chromeBrowser(), HistoryRows::Adult, h, {}),
              (std::vector<PlannedChange>{{PlannedChange::Kind::Rewrite, h, HistoryRemoval::kRowsRemovedAndRebuilt}}));
    // Taken after the preview and before the removal, so the change of inode below belongs to the
    // removal.
    struct stat was {};
    ASSERT_EQ(stat(h.c_str(), &was), 0);

    const auto result = r.deleteForItem(*test::historyItem(chromeBrowser(), h));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, HistoryOutcome::Done);
    // Zero rows removed does not mean nothing was done: the file is still rewritten, as the new
    // inode shows.
    EXPECT_EQ(result->rowsRemoved, 0u) << "no row of the history table went";
    struct stat now {};
    ASSERT_EQ(stat(h.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino) << "not rewritten";
    EXPECT_EQ(count(h, "SELECT count(*) FROM visited_links"), 1);
    EXPECT_EQ(count(h, "SELECT count(*) FROM urls"), 1);
    EXPECT_EQ(filesHolding(profile, "xxx-video"), std::vector<std::string>{});
}

// Held by another program past the busy timeout: passed over, the rest cleaned.
TEST_P(NoTraceTest, ALockedCompanionStoreIsPassedOver)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string a = kAdult, n = kNews;
    makeDatabase(profile + "/History", "chrome-History",
                 "INSERT INTO urls (id, url, last_visit_time) VALUES (1, '" + a + "', 1), (2, '" + n + "', 1);");
    makeDatabase(profile + "/Top Sites", "chrome-TopSites",
                 "INSERT INTO top_sites VALUES ('" + a + "', 0, 'hot'), ('" + n + "', 1, 'news');");
    const Db holder(profile + "/Top Sites");
    // Outside write-ahead mode an exclusive transaction shuts out readers as well as writers, so
    // the removal cannot even look for matches in this store.
    holder.exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(removal().deleteChromeAdultHistory(profile + "/History"), HistoryOutcome::Done);
    // The lock has to go before the count below opens the same database, which would otherwise be
    // shut out too.
    holder.exec("ROLLBACK");
    EXPECT_EQ(count(profile + "/History", "SELECT count(*) FROM urls"), 1);
    // Both rows are still there, the matching one included, since passing over a store means
    // leaving all of it.
    EXPECT_EQ(count(profile + "/Top Sites", "SELECT count(*) FROM top_sites"), 2);
}

// A Chrome profile whose history holds rows only in its write-ahead log, left there by a
// process that ended without closing it: the removal reads the database as the log has it,
// and no file keeps the address, the log included.
TEST_P(NoTraceTest, RowsLeftInTheWriteAheadLogAreReadAndRemovedToo)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    const std::string h = profile + "/History";
    makeDatabase(h, "chrome-History", "PRAGMA journal_mode = WAL;");
    makeDatabase(profile + "/Favicons", "chrome-Favicons",
                 std::string("INSERT INTO icon_mapping (page_url, icon_id) VALUES ('") + kAdult + "', 1), ('" + kNews +
                     "', 1);");
    // A separate process is needed because the last connection to close normally moves the log
    // into the database and deletes it. Ending the process without closing leaves the rows in the
    // log.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        sqlite3* db = nullptr;
        // _exit rather than exit or return: the child shares the test's state, and running its
        // cleanup or going on with the test would disturb the parent.
        if (sqlite3_open(h.c_str(), &db) != SQLITE_OK)
            _exit(1);
        // With automatic checkpoints off, a commit never copies pages into the main file. The
        // three rows are two adult addresses and one news address, which leaves one after the
        // removal.
        const std::string rows = std::string("PRAGMA wal_autocheckpoint = 0; INSERT INTO urls (url, last_visit_time) "
                                             "VALUES ('") + kAdult + "', 1), ('" + kNews + "', 2), ('" + kAdult + "?2', 3)";
        _exit(sqlite3_exec(db, rows.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);  // never closed
    }
    int status = 0;
    // Waiting until the child has ended means its insert is finished and its locks are gone before
    // the removal starts.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Looks at the size and does not open the database: a connection made here could move the log
    // into the file when it closed, and the removal would no longer meet the case under test.
    ASSERT_GT(fs::file_size(h + "-wal"), 0u) << "the rows should be in the log alone";

    EXPECT_EQ(removal().deleteChromeAdultHistory(h), HistoryOutcome::Done);
    EXPECT_EQ(filesHolding(profile, "xxx-video"), std::vector<std::string>{});
    EXPECT_EQ(count(h, "SELECT count(*) FROM urls"), 1);
    EXPECT_EQ(count(profile + "/Favicons", "SELECT count(*) FROM icon_mapping"), 1);
    // The mode is asked for again because the cleaned database must come back in the mode it had,
    // although its log has been emptied.
    EXPECT_EQ(check(h, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(check(h, "PRAGMA integrity_check"), "ok");
}

// The stores beside a history that could not be cleaned keep every byte.
TEST_P(NoTraceTest, TheStoresBesideAHistoryThatStaysStayAsTheyWere)
{
    const std::string profile = v.home("Library/Application Support/Google/Chrome/Default");
    // The header text is right, but SQLite expects a NUL after it and here a 1 follows, so the
    // file passes for a database only at first sight.
    v.write(profile + "/History", std::string("SQLite format 3") + std::string(4000, '\x01'));
    // Both stores are sound and hold a matching address, so they would change if the removal
    // cleaned them before finding out that the history cannot be.
    makeDatabase(profile + "/Favicons", "chrome-Favicons",
                 std::string("INSERT INTO icon_mapping (page_url, icon_id) VALUES ('") + kAdult + "', 1);");
    makeDatabase(profile + "/Top Sites", "chrome-TopSites",
                 std::string("INSERT INTO top_sites VALUES ('") + kAdult + "', 0, 'hot');");
    const std::string favicons = test::readAll(profile + "/Favicons");
    const std::string topSites = test::readAll(profile + "/Top Sites");

    // The outcome is the history's own. With it left as it is, cleaning its companions would
    // remove only part of the traces, so they are expected to keep even the matching rows.
    EXPECT_EQ(removal().deleteChromeAdultHistory(profile + "/History"), HistoryOutcome::NotADatabase);
    EXPECT_TRUE(test::sameBytes(test::readAll(profile + "/Favicons"), favicons));
    EXPECT_TRUE(test::sameBytes(test::readAll(profile + "/Top Sites"), topSites));
    // No working copy may be left behind on the failing path either.
    for (const auto& entry : fs::directory_iterator(profile))
        EXPECT_EQ(entry.path().filename().string().find("sweepora"), std::string::npos) << entry.path();
}

// Runs each test of the suite twice, with the default limit and with 0. The function turns the
// parameter into a readable suffix, InMemory or InPlace, and the two must differ because test
// names have to be unique.
INSTANTIATE_TEST_SUITE_P(Ways, NoTraceTest, ::testing::Values(HistoryRemoval::kDefaultInMemoryLimit, 0),
                         [](const auto& info) { return info.param == 0 ? "InPlace" : "InMemory"; });

} // namespace
} // namespace sweepora
