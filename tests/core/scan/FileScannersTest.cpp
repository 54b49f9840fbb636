#include "core/files/PosixFileManager.h"
#include "core/browsers/BrowserTable.h"
#include "core/scan/FileScanners.h"
#include "core/browsers/Presence.h"
#include "support/RecordLookups.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

namespace sweepora {
namespace {

using test::itemNamed;
using test::itemNames;

class FileScannersTest : public ::testing::Test {
protected:
    test::TempVolume v;
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};

    std::vector<std::string> homePaths(const std::vector<const char*>& relative) const
    {
        std::vector<std::string> out;
        for (const char* r : relative)
            out.push_back(v.home(r));
        return out;
    }
};

// The first paths of an item: those of older versions, which stay first and in order.
std::vector<std::string> firstPaths(const ScanItem& item, std::size_t count)
{
    const auto all = *test::pathsOf(item);
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size()))};
}

TEST_F(FileScannersTest, AbsentApplicationsGiveNoCategory)
{
    EXPECT_EQ(browserDetails(env, safariBrowser()), nullptr);
    EXPECT_EQ(browserDetails(env, chromeBrowser()), nullptr);
    EXPECT_EQ(browserDetails(env, firefoxBrowser()), nullptr);
    EXPECT_EQ(addMailAppDetails(env), nullptr);
    // Flash data without the install manager: presence depends only on the bundle.
    v.writeSized("Library/Preferences/Macromedia/Flash Player/x.sol", 100);
    EXPECT_EQ(addAdobeFlashDetails(env), nullptr);
    EXPECT_NE(addSystemDetails(env), nullptr) << "System has no presence test";
}

// Safari's fourteen items as the product documents them, in order: the name, the paths below
// the home folder in the order listed, and how the item starts.
struct DocumentedItem {
    const char* name;
    std::vector<const char*> paths;
    CheckState starts;
};
const std::vector<DocumentedItem> kSafariItems = {
    {"Cookies",
     {"Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies", "Library/Cookies/Cookies.binarycookies"},
     CheckState::Ticked},
    {"Browser Caches", {"Library/Caches/com.apple.Safari"}, CheckState::Ticked},
    {"History", {"Library/Safari/History.db", "Library/Safari/HistoryIndex.sk", "Library/Safari/History.db-wal"},
     CheckState::Ticked},
    {"Bookmarks", {"Library/Safari/Bookmarks.plist"}, CheckState::Unticked},
    {"Downloads", {"Library/Safari/Downloads.plist"}, CheckState::Unticked},
    {"LastSession", {"Library/Safari/LastSession.plist"}, CheckState::Ticked},
    {"User preferences", {"Library/Safari/Configurations.plist.signed"}, CheckState::Ticked},
    {"Favicons", {"Library/Safari/Touch Icons", "Library/Safari/WebpageIcons"}, CheckState::Ticked},
    {"TopSites", {"Library/Safari/TopSites.plist"}, CheckState::Ticked},
    {"Local Storage", {"Library/Safari/LocalStorage", "Library/Safari/Databases"}, CheckState::Ticked},
    {"Reading List", {"Library/Safari/ReadingListArchives"}, CheckState::Ticked},
    {"Form", {"Library/Safari/Form Values"}, CheckState::Ticked},
    {"Recent Search", {"Library/Safari/SearchDescriptions.plist"}, CheckState::Ticked},
    {"WebFeeds", {"Library/Safari/WebFeedSources.plist"}, CheckState::Ticked},
};

TEST_F(FileScannersTest, SafariItemsPathsAndTicks)
{
    v.install("/Applications/Safari.app");
    v.mkdir("Library/Safari");
    v.writeSized("Library/Cookies/Cookies.binarycookies", 5000);
    v.writeSized("Library/Safari/History.db", 9000);  // no write-ahead file
    const auto c = browserDetails(env, safariBrowser());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Safari");
    std::vector<std::string> documentedNames;
    for (const auto& documented : kSafariItems)
        documentedNames.push_back(documented.name);
    ASSERT_EQ(itemNames(*c), documentedNames);
    for (const auto& documented : kSafariItems) {
        const ScanItem& i = itemNamed(*c, documented.name);
        EXPECT_EQ(firstPaths(i, documented.paths.size()), homePaths(documented.paths)) << documented.name;
        EXPECT_EQ(i.check, documented.starts) << documented.name;
        EXPECT_EQ(i.header, false) << documented.name;
        const bool hasData = i.name == "Cookies" || i.name == "History";
        EXPECT_EQ(i.enabled, hasData) << documented.name;
        if (!hasData) {
            EXPECT_EQ(i.sizeText, "0 byte") << documented.name;
        }
    }
    EXPECT_EQ(itemNamed(*c, "History").bytes, test::TempVolume::allocated(v.home("Library/Safari/History.db")));
    EXPECT_EQ(c->enabled, true);
    EXPECT_EQ(c->image->kind, ImageRef::Kind::BundleIcon);
    EXPECT_EQ(c->image->name, v.system("/Applications/Safari.app"));
}

TEST_F(FileScannersTest, ChromeWithoutLocalStateOrWithBrokenOne)
{
    v.install("/Applications/Google Chrome.app");
    EXPECT_EQ(browserDetails(env, chromeBrowser()), nullptr) << "installed but never started";
    v.write("Library/Application Support/Google/Chrome/Local State", "{not json");
    const auto c = browserDetails(env, chromeBrowser());
    ASSERT_TRUE(c);
    EXPECT_EQ(itemNames(*c), (std::vector<std::string>{"Browser Caches", "Usage Metrics", "Crash Reports"}));
    EXPECT_EQ(firstPaths(*c->items[0], 1), homePaths({"Library/Caches/Google/Chrome"}));
}

TEST_F(FileScannersTest, ChromeTwoProfilesInOrder)
{
    v.install("/Applications/Google Chrome.app");
    v.write("Library/Application Support/Google/Chrome/Local State",
            R"({"profile":{"info_cache":{"Default":{"name":"A"},"Profile 1":{"name":"B"}}}})");
    const std::string data = "Library/Application Support/Google/Chrome/";
    for (const char* folder : {"databases", "File System", "IndexedDB", "Local Storage"})
        v.writeSized(data + "Default/" + folder + "/f", 4000);
    const auto c = browserDetails(env, chromeBrowser());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->items.size(), 21u) << "nine items a profile, the caches, the usage metrics, the crash reports";
    const std::vector<std::string> kinds = {"Cookies", "Visited Links", "History", "Login Data", "LastSession",
                                            "User preferences", "Favicons", "Top Sites", "Local Storage"};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(c->items[i]->name, kinds[i] + " (A)");
        EXPECT_EQ(c->items[9 + i]->name, kinds[i] + " (B)");
    }
    EXPECT_EQ(firstPaths(*c->items[2], 3),
              homePaths({"Library/Application Support/Google/Chrome/Default/History-journal",
                         "Library/Application Support/Google/Chrome/Default/History",
                         "Library/Application Support/Google/Chrome/Default/History Provider Cache"}));
    EXPECT_EQ(firstPaths(*c->items[18], 5),
              homePaths({"Library/Application Support/Google/Chrome/Default/Application Cache",
                         "Library/Application Support/Google/Chrome/Default/GPUCache",
                         "Library/Application Support/Google/Chrome/Profile 1/Application Cache",
                         "Library/Application Support/Google/Chrome/Profile 1/GPUCache", "Library/Caches/Google/Chrome"}));
    // Each folder of the local-storage item counts once.
    EXPECT_EQ(c->items[8]->bytes, 4 * test::TempVolume::allocated(v.home(data + "Default/IndexedDB/f")));
    EXPECT_FALSE(c->items[17]->enabled) << "a profile without data has 0-byte items";
}

TEST_F(FileScannersTest, ChromeProfilesWithTheSameNameStaySeparate)
{
    v.install("/Applications/Google Chrome.app");
    v.write("Library/Application Support/Google/Chrome/Local State",
            R"({"profile":{"info_cache":{"Default":{"name":"Same"},"Profile 1":{"name":"Same"}}}})");
    const auto c = browserDetails(env, chromeBrowser());
    ASSERT_EQ(c->items.size(), 21u);
    EXPECT_EQ(c->items[0]->name, c->items[9]->name);
    EXPECT_NE(c->items[0], c->items[9]);
    EXPECT_NE(*test::pathsOf(*c->items[0]), *test::pathsOf(*c->items[9]));
}

TEST_F(FileScannersTest, FirefoxWithAndWithoutProfile)
{
    v.install("/Applications/Firefox.app");
    v.mkdir("Library/Application Support/Firefox/Profiles/abc.Default");
    auto c = browserDetails(env, firefoxBrowser());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->items.empty());
    EXPECT_EQ(c->size, "0 byte");
    EXPECT_EQ(c->enabled, false);

    const std::string d = "Library/Application Support/Firefox/Profiles/x1.default-release";
    v.writeSized(d + "/cookies.sqlite", 3000);
    c = browserDetails(env, firefoxBrowser());
    EXPECT_EQ(itemNames(*c), (std::vector<std::string>{"Cookies", "Browser Caches", "Login Data", "LastSession",
                                                        "User preferences", "Local Storage", "Crash Reports",
                                                        "History"}));
    EXPECT_EQ(firstPaths(itemNamed(*c, "Browser Caches"), 2),
              homePaths({"Library/Caches/Mozilla/updates/Applications/Firefox", "Library/Caches/Firefox"}));
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Cookies"))->front(), v.home(d + "/cookies.sqlite"));
    EXPECT_EQ(firstPaths(itemNamed(*c, "Local Storage"), 9),
              homePaths({(d + "/formhistory.sqlite").c_str(), (d + "/persdict.dat").c_str(),
                         (d + "/search.sqlite").c_str(), (d + "/permissions.sqlite").c_str(),
                         (d + "/content-prefs.sqlite").c_str(), (d + "/cert8.db").c_str(), (d + "/secmod.db").c_str(),
                         (d + "/searchplugins").c_str(), (d + "/mimeTypes.rdf").c_str()}));
    EXPECT_FALSE(itemNamed(*c, "Browser Caches").enabled);
    EXPECT_TRUE(itemNamed(*c, "Cookies").enabled);
}

// Where today's browsers write what older ones did not: each file lands in the item of its kind
// (home-relative paths; the Chrome profile is "Default", named "A").
struct TodaysPath {
    const char* category;
    const char* path;
    const char* item;
};
const std::string kChromeData = "Library/Application Support/Google/Chrome/";
const std::string kFirefoxProfile = "Library/Application Support/Firefox/Profiles/p.default-release/";
const std::string kSafariContainer = "Library/Containers/com.apple.Safari/Data/Library/";
const std::vector<TodaysPath> kTodaysPaths = {
    {"Chrome", "Default/Network/Cookies", "Cookies (A)"},
    {"Chrome", "Default/Cookies-wal", "Cookies (A)"},
    {"Chrome", "Default/Shortcuts", "History (A)"},
    {"Chrome", "Default/Network Action Predictor-journal", "History (A)"},
    {"Chrome", "Default/DIPS", "History (A)"},
    {"Chrome", "Default/Login Data For Account", "Login Data (A)"},
    {"Chrome", "Default/Affiliation Database", "Login Data (A)"},
    {"Chrome", "Default/Sessions/Session_13400000000000000", "LastSession (A)"},
    {"Chrome", "Default/Sessions_Encrypted/Tabs_13400000000000000", "LastSession (A)"},
    {"Chrome", "Default/Favicons-wal", "Favicons (A)"},
    {"Chrome", "Default/Account Web Data", "Local Storage (A)"},
    {"Chrome", "Default/Service Worker/Database/000003.log", "Local Storage (A)"},
    {"Chrome", "Default/WebStorage/QuotaManager", "Local Storage (A)"},
    {"Chrome", "Default/Trust Tokens", "Local Storage (A)"},
    {"Chrome", "Default/Reporting and NEL", "Local Storage (A)"},
    {"Chrome", "Default/Site Characteristics Database/000003.log", "Local Storage (A)"},
    {"Chrome", "Default/DawnGraphiteCache/data_1", "Browser Caches"},
    {"Chrome", "Default/Code Cache/js/index", "Browser Caches"},
    {"Chrome", "Default/Shared Dictionary/db", "Browser Caches"},
    {"Chrome", "GPUPersistentCache/GPUCache/cache.db", "Browser Caches"},
    {"Chrome", "segmentation_platform/ukm_db", "Usage Metrics"},
    {"Chrome", "Default/CdmStorage.db", "Local Storage (A)"},
    {"Chrome", "Default/CdmStorage.db-journal", "Local Storage (A)"},
    {"Chrome", "Default/Platform Notifications/000003.log", "Local Storage (A)"},
    {"Chrome", "Default/Sync Data/LevelDB/000003.log", "Local Storage (A)"},
    {"Chrome", "Default/GCM Store/Encryption/000003.log", "Local Storage (A)"},
    {"Chrome", "Default/AutofillAiModelCache/LOG", "Browser Caches"},
    {"Chrome", "Crashpad/settings.dat", "Crash Reports"},
    {"Chrome", "Crash Reports/settings.dat", "Crash Reports"},
    {"Chrome", "Default/Secure Preferences", "User preferences (A)"},
    {"Chrome", "Default/PreferredApps", "User preferences (A)"},
    {"Firefox", "cookies.sqlite-wal", "Cookies"},
    {"Firefox", "logins.db", "Login Data"},
    {"Firefox", "key4.db", "Login Data"},
    {"Firefox", "sessionstore.jsonlz4", "LastSession"},
    {"Firefox", "storage/default/http+++127.0.0.1+48123/ls/data.sqlite", "Local Storage"},
    {"Firefox", "storage.sqlite", "Local Storage"},
    {"Firefox", "storage/ls-archive.sqlite", "Local Storage"},
    {"Firefox", "bounce-tracking-protection.sqlite", "Local Storage"},
    {"Firefox", "cache2/entries/0A1B", "Browser Caches"},
    {"Firefox", "places.sqlite", "History"},
    {"Firefox", "favicons.sqlite-wal", "History"},
    {"Firefox", "datareporting/state.json", "Crash Reports"},
    {"Firefox", "containers.json", "User preferences"},
    {"Firefox", "handlers.json", "User preferences"},
    {"Firefox", "activity-stream.shortcut_cache.json", "Browser Caches"},
    {"Firefox", "activity-stream.newtab_content_event_stats.json", "Browser Caches"},
    {"Firefox", "datareporting/glean/db/data.safe.bin", "Crash Reports"},
    {"Firefox", "datareporting/glean/pending_pings/0a1b2c3d", "Crash Reports"},
    {"Firefox", "datareporting/archived/2027-01/1798.main.jsonlz4", "Crash Reports"},
    {"Safari", "Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies", "Cookies"},
    {"Safari", "Containers/com.apple.Safari/Data/Library/Caches/com.apple.Safari/Cache.db", "Browser Caches"},
    {"Safari", "Containers/com.apple.Safari/Data/Library/WebKit/WebsiteData/LocalStorage/x", "Local Storage"},
    {"Safari", "Containers/com.apple.Safari/Data/Library/WebKit/WebsiteDataStore/0A1B/x", "Local Storage"},
    {"Safari", "Safari/Favicon Cache/x", "Favicons"},
    {"Safari", "Safari/Touch Icons Cache/x", "Favicons"},
    {"Safari", "Safari/RecentlyClosedTabs.plist", "LastSession"},
    {"Safari", "Safari/History.db-shm", "History"},
};

// The folder a table row's path is relative to.
std::string baseFolderOf(const std::string& category)
{
    if (category == "Chrome")
        return kChromeData;
    if (category == "Firefox")
        return kFirefoxProfile;
    return "Library/";
}

TEST_F(FileScannersTest, TodaysPathsLandInTheItemOfTheirKind)
{
    v.install("/Applications/Safari.app");
    v.install("/Applications/Google Chrome.app");
    v.install("/Applications/Firefox.app");
    v.write(kChromeData + "Local State", R"({"profile":{"info_cache":{"Default":{"name":"A"}}}})");
    for (const auto& t : kTodaysPaths)
        v.writeSized(baseFolderOf(t.category) + t.path, 4000);
    const std::map<std::string, ScanCategoryPtr> categories = {
        {"Safari", browserDetails(env, safariBrowser())}, {"Chrome", browserDetails(env, chromeBrowser())}, {"Firefox", browserDetails(env, firefoxBrowser())}};
    for (const auto& t : kTodaysPaths) {
        const std::string full = v.home(baseFolderOf(t.category) + t.path);
        const ScanCategory& c = *categories.at(t.category);
        std::vector<std::string> holders;
        for (const auto& item : c.items) {
            for (const auto& p : test::filesOf(*item))
                if (full == p || full.starts_with(p + "/"))
                    holders.push_back(item->name);
        }
        EXPECT_EQ(holders, std::vector<std::string>{t.item}) << t.category << " " << t.path;
        EXPECT_GT(itemNamed(c, t.item).bytes.value_or(0), 0) << t.item;
    }
    // Firefox's history item removes rows: it names the database it rewrites.
    const ScanItem& history = itemNamed(*categories.at("Firefox"), "History");
    EXPECT_FALSE(test::pathsOf(history));
    EXPECT_EQ(test::databaseOf(history), v.home(kFirefoxProfile + "places.sqlite"));
    EXPECT_EQ(history.bytes, 2 * test::TempVolume::allocated(v.home(kFirefoxProfile + "places.sqlite")));
}

// No path of a category is listed twice or lies below another of its paths: no byte is counted
// (or removed) for two items.
TEST_F(FileScannersTest, NoPathOfABrowserIsCountedTwice)
{
    v.install("/Applications/Safari.app");
    v.install("/Applications/Google Chrome.app");
    v.install("/Applications/Firefox.app");
    v.write(kChromeData + "Local State", R"({"profile":{"info_cache":{"Default":{"name":"A"},"Profile 1":{"name":"B"}}}})");
    v.mkdir(kFirefoxProfile);
    for (const auto& c : {browserDetails(env, safariBrowser()), browserDetails(env, chromeBrowser()), browserDetails(env, firefoxBrowser())}) {
        ASSERT_TRUE(c);
        std::vector<std::pair<std::string, std::string>> all;  // path, item
        for (const auto& item : c->items)
            for (const auto& p : test::filesOf(*item))
                all.emplace_back(p, item->name);
        for (const auto& [a, itemA] : all)
            for (const auto& [b, itemB] : all)
                if (&a != &b) {
                    EXPECT_FALSE(a == b || a.starts_with(b + "/")) << c->name << ": " << a << " (" << itemA << ") and "
                                                                   << b << " (" << itemB << ")";
                }
    }
}

TEST_F(FileScannersTest, MailNeverUsedAndFlash)
{
    v.install(bundle::kMail);
    auto mail = addMailAppDetails(env);
    ASSERT_TRUE(mail);
    EXPECT_EQ(itemNames(*mail), (std::vector<std::string>{"Mail Download", "Mail Cache Files"}));
    EXPECT_EQ(mail->enabled, false);
    for (const auto& i : mail->items)
        EXPECT_EQ(i->sizeText, "0 byte");
    const std::string c = "Library/Containers/com.apple.mail/Data/Library/";
    EXPECT_EQ(*test::pathsOf(itemNamed(*mail, "Mail Cache Files")),
              homePaths({"Library/Containers/com.apple.mail/Data/Library/Caches", "Library/Containers/com.apple.mail/Data/Library/Logs",
                         "Library/Containers/com.apple.mail/Data/Library/WebKit",
                         "Library/Containers/com.apple.mail/Data/Library/Saved Application State"}));

    v.install(bundle::kFlash);
    v.writeSized("Library/Caches/Adobe/Flash Player/a", 2000);
    const auto flash = addAdobeFlashDetails(env);
    ASSERT_TRUE(flash);
    EXPECT_EQ(*test::pathsOf(*flash->items[0]),
              homePaths({"Library/Preferences/Macromedia/Flash Player", "Library/Caches/Adobe/Flash Player"}));
    EXPECT_EQ(flash->enabled, true);
}

TEST_F(FileScannersTest, SystemListsEntriesNotFolders)
{
    // An empty Trash is an empty header row.
    auto c = addSystemDetails(env);
    EXPECT_EQ(itemNames(*c), (std::vector<std::string>{"System Cache Files", "Applications Cache Files",
                                                        "System Log Files", "Applications Log Files",
                                                        "System Downloads Log", "Trash Files"}));
    const auto& emptyTrash = itemNamed(*c, "Trash Files");
    EXPECT_TRUE(test::pathsOf(emptyTrash)->empty());
    EXPECT_EQ(emptyTrash.header, true);
    EXPECT_EQ(emptyTrash.sizeText, "0 byte");
    EXPECT_FALSE(emptyTrash.enabled);

    v.writeSized(".Trash/Photos/a.jpg", 5000);
    v.writeSized(".Trash/Photos/b.jpg", 5000);
    const std::string p = "Library/Preferences/";
    v.writeSized(p + "com.apple.LaunchServices.QuarantineEventsV2", 100);
    v.writeSized(p + "com.apple.LaunchServices.QuarantineEventsV2-shm", 100);
    v.writeSized(p + "COM.APPLE.LAUNCHSERVICES.QUARANTINEEVENTSV2-wal", 100);
    v.writeSized(p + "com.apple.finder.plist", 100);
    v.writeSized("Library/Containers/.DS_Store", 100);
    v.writeSized("Library/Containers/a.DS_Store/Data/Library/Caches/kept", 100);
    v.writeSized("Library/Containers/com.app.one/Data/Library/Caches/c1", 100);
    v.writeSized("Library/Containers/com.app.one/Data/Library/Logs/l1", 100);
    v.mkdir("Library/Containers/com.app.two/Data/Library");
    c = addSystemDetails(env);

    EXPECT_EQ(*test::pathsOf(itemNamed(*c, "Trash Files")), homePaths({".Trash/Photos"})) << "the folder once, not its files";
    EXPECT_EQ(itemNamed(*c, "Trash Files").bytes, 2 * test::TempVolume::allocated(v.home(".Trash/Photos/a.jpg")));
    auto quarantine = *test::pathsOf(itemNamed(*c, "System Downloads Log"));
    std::sort(quarantine.begin(), quarantine.end());
    EXPECT_EQ(quarantine, homePaths({"Library/Preferences/COM.APPLE.LAUNCHSERVICES.QUARANTINEEVENTSV2-wal",
                                     "Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2",
                                     "Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2-shm"}));
    auto caches = *test::pathsOf(itemNamed(*c, "Applications Cache Files"));
    std::sort(caches.begin(), caches.end());
    EXPECT_EQ(caches, homePaths({"Library/Containers/a.DS_Store/Data/Library/Caches/kept",
                                 "Library/Containers/com.app.one/Data/Library/Caches/c1"}));
    EXPECT_EQ(*test::pathsOf(itemNamed(*c, "Applications Log Files")), homePaths({"Library/Containers/com.app.one/Data/Library/Logs/l1"}));
    EXPECT_EQ(*test::pathsOf(itemNamed(*c, "System Cache Files")), homePaths({"Library/Caches"}));
    EXPECT_EQ(c->image->name, v.system(bundle::kFinder));
}

TEST_F(FileScannersTest, ApplicationsCachesFollowTheContainerListingOrder)
{
    for (int i = 0; i < 20; ++i) {
        const std::string container = "Library/Containers/app" + std::to_string(i);
        v.mkdir(container + "/Data/Library");
        if (i % 4 == 0) {
            v.writeSized(container + "/Data/Library/Caches/x", 10);
            v.writeSized(container + "/Data/Library/Caches/y", 10);
        }
    }
    std::vector<std::string> expected;
    const std::string k = v.home("Library/Containers");
    for (const auto& container : fm.contentsOfDirectory(k))
        for (const auto& entry : fm.contentsOfDirectory(k + "/" + container + "/Data/Library/Caches"))
            expected.push_back(k + "/" + container + "/Data/Library/Caches/" + entry);
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(*test::pathsOf(itemNamed(*addSystemDetails(env), "Applications Cache Files")), expected);
}

} // namespace
} // namespace sweepora

namespace sweepora {
namespace {

// Folders that are files, links where folders belong, and unreadable Local State: the scan
// skips what it cannot read and never follows a link out of the home folder.
TEST_F(FileScannersTest, OddShapesAreSkippedNotFollowed)
{
    test::TempVolume outside;
    outside.writeSized("big/file", 500'000);
    v.write("Library/Containers", "a file where a folder belongs");
    v.mkdir("Library");
    ASSERT_EQ(symlink(outside.home("big").c_str(), v.home(".Trash").c_str()), 0);
    ASSERT_EQ(symlink(outside.home("big").c_str(), v.home("Library/Logs").c_str()), 0);
    const auto c = addSystemDetails(env);
    EXPECT_TRUE(test::pathsOf(itemNamed(*c, "Applications Cache Files"))->empty());
    EXPECT_TRUE(test::pathsOf(itemNamed(*c, "Trash Files"))->empty()) << "a Trash that is a link is not listed through";
    EXPECT_LT(*itemNamed(*c, "System Log Files").bytes, 500'000) << "a link is measured as the link";

    v.install("/Applications/Google Chrome.app");
    v.mkdir("Library/Application Support/Google/Chrome/Local State");  // a folder: unreadable
    EXPECT_EQ(browserDetails(env, chromeBrowser()), nullptr);
}

} // namespace
} // namespace sweepora
