#include "core/browsers/BrowserTable.h"

#include "core/browsers/ChromiumFamily.h"

#include <iterator>
#include <utility>

namespace sweepora {

namespace {

// Firefox's items, relative to its profile folder; only the caches and the crash reports lie
// elsewhere in each layout. The first paths of each item are those of older versions; today's
// follow.
std::vector<ItemRule> firefoxProfileItems(std::vector<const char*> caches, std::vector<const char*> crashReports)
{
    return {
        {"Cookies",
         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"},
         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"}},
        {"Browser Caches", std::move(caches)},
        {"Login Data",
         {"logins.json", "key3.db", "logins.db", "logins-backup.json", "key4.db", "signons.sqlite"},
         {"key4.db", "signons.sqlite"}},
        {"LastSession",
         {"sessionstore-backups", "sessionCheckpoints.json", "sessionstore.bak", "sessionstore.jsonlz4",
          "sessionstore.js"}},
        {"User preferences", {"user.js", "xulstore.json", "prefs.js"}},
        {"Local Storage",
         {"formhistory.sqlite", "persdict.dat", "search.sqlite", "permissions.sqlite",
          "content-prefs.sqlite", "cert8.db", "secmod.db", "searchplugins", "mimeTypes.rdf",
          "storage/default", "storage/temporary", "storage/to-be-removed", "storage/ls-archive.sqlite",
          "storage.sqlite", "cert9.db", "cert_override.txt", "SiteSecurityServiceState.txt",
          "SiteSecurityServiceState.bin", "AlternateServices.txt", "AlternateServices.bin",
          "autofill-profiles.json", "serviceworker.txt", "search.json.mozlz4",
          "bounce-tracking-protection.sqlite", "protections.sqlite"},
         {"formhistory.sqlite", "permissions.sqlite", "content-prefs.sqlite", "storage/ls-archive.sqlite",
          "storage.sqlite", "cert9.db", "bounce-tracking-protection.sqlite", "protections.sqlite"}},
        {"Crash Reports", std::move(crashReports)},
    };
}

// Firefox's cache folders inside its profile.
constexpr const char* kFirefoxProfileCaches[] = {"cache2", "startupCache", "thumbnails", "shader-cache",
                                                 "OfflineCache", "jumpListCache"};

// The files the Firefox "History" item rewrites, relative to the profile.
std::vector<const char*> firefoxHistoryFiles()
{
    return {"places.sqlite",   "places.sqlite-wal",   "places.sqlite-shm",   "places.sqlite-journal",
            "favicons.sqlite", "favicons.sqlite-wal", "favicons.sqlite-shm", "favicons.sqlite-journal"};
}

std::vector<const char*> firefoxCaches(std::vector<const char*> outside)
{
    outside.insert(outside.end(), std::begin(kFirefoxProfileCaches), std::end(kFirefoxProfileCaches));
    return outside;
}

} // namespace

const std::vector<const Browser*>& builtInBrowsers()
{
    // The categories' order; "Adult History" orders its items by each entry's place.
    static const std::vector<const Browser*> table = {&safariBrowser(), &chromeBrowser(), &chromiumBrowser(),
                                                      &firefoxBrowser(), &thunderbirdMail()};
    return table;
}

const Browser& safariBrowser()
{
    static const Browser safari{
        .categoryName = "Safari",
        .runningName = "Safari",
        .executables = {"safari"},
        .panelName = "Safari",
        .adultHistoryName = "Safari Adult History",
        .extensionsHeader = "Safari Extensions",
        .icon = "app-Safari",
        .adultHistoryPlace = 2,
        .historyTables = kSafariHistoryTables,
        // history_tombstones stay: they carry deletions to the user's other devices.
        .historyCleanup =
            {
                .dependents = {{"history_visits", "history_item", "rows"}, {"history_items_to_tags", "history_item", "rows"}},
            },
        .profiles = ProfileRule::None,
        .extensions = ExtensionsReader::BundleFiles,
        .mac =
            {
                .bundlePath = "/Applications/Safari.app",
                .dataFolders = {{"Library/Safari"}},
                // Cookies and caches live beside Safari's own folder: relative to the home folder.
                .items =
                    {
                        // The first paths of each item are those of older versions; today's follow (the
                        // sandbox container of Safari 14 and later among them).
                        {"Cookies",
                         {"Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies",
                          "Library/Cookies/Cookies.binarycookies", "Library/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies",
                          "Library/Containers/com.apple.Safari/Data/Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies", "Library/HTTPStorages/com.apple.Safari"}},
                        {"Browser Caches",
                         {"Library/Caches/com.apple.Safari", "Library/Containers/com.apple.Safari/Data/Library/Caches/com.apple.Safari",
                          "Library/Caches/com.apple.Safari.SafeBrowsing", "Library/Containers/com.apple.Safari/Data/Library/Caches/com.apple.Safari.SafeBrowsing"}},
                        {"History",
                         {"Library/Safari/History.db", "Library/Safari/HistoryIndex.sk", "Library/Safari/History.db-wal",
                          "Library/Safari/History.db-shm", "Library/Safari/History.db-lock"},
                         {"Library/Safari/History.db"}},
                        {"Bookmarks", {"Library/Safari/Bookmarks.plist"}},
                        {"Downloads", {"Library/Safari/Downloads.plist"}},
                        {"LastSession", {"Library/Safari/LastSession.plist", "Library/Safari/RecentlyClosedTabs.plist",
                                         "Library/Containers/com.apple.Safari/Data/Library/Safari/LastSession.plist", "Library/Containers/com.apple.Safari/Data/Library/Safari/RecentlyClosedTabs.plist"}},
                        {"User preferences", {"Library/Safari/Configurations.plist.signed"}},
                        {"Favicons",
                         {"Library/Safari/Touch Icons", "Library/Safari/WebpageIcons", "Library/Safari/Favicon Cache",
                          "Library/Safari/Touch Icons Cache", "Library/Safari/Template Icons"}},
                        {"TopSites", {"Library/Safari/TopSites.plist"}},
                        {"Local Storage",
                         {"Library/Safari/LocalStorage", "Library/Safari/Databases", "Library/Containers/com.apple.Safari/Data/Library/WebKit/WebsiteData",
                          "Library/Containers/com.apple.Safari/Data/Library/WebKit/WebsiteDataStore", "Library/WebKit/com.apple.Safari"}},
                        {"Reading List", {"Library/Safari/ReadingListArchives"}},
                        {"Form", {"Library/Safari/Form Values"}},
                        {"Recent Search", {"Library/Safari/SearchDescriptions.plist"}},
                        {"WebFeeds", {"Library/Safari/WebFeedSources.plist"}},
                    },
                .untickedItems = {"Bookmarks"},
                .history = {HistoryLocation::Base::Home, "Library/Safari/History.db"},
                .historyProfilesFolder = "Library/Safari/Profiles",
                .historyProfileDatabase = "History.db",
                .profileNameDatabases = {"Library/Containers/com.apple.Safari/Data/Library/Safari/SafariTabs.db",
                                         "Library/Safari/SafariTabs.db"},
                .preferenceFiles = {"Library/Safari/Configurations.plist.signed"},
                .extensionsFolder = "Library/Safari/Extensions",
            },
        .linux = {},  // Safari is not made for Linux
    };
    return safari;
}

const Browser& chromeBrowser()
{
    static const Browser chrome = chromiumFamily({
        .categoryName = "Chrome",
        .runningName = "Google Chrome",
        .executables = {"chrome", "google-chrome", "google-chrome-stable"},
        .panelName = "Chrome",
        .adultHistoryName = "Google Chrome Adult History",
        .extensionsHeader = "Google Chrome Extensions",
        .icon = "app-Chrome",
        .detailsText = "Cookies, Visited Links, History, Login Data, LastSession, User preferences, Favicons, Top "
                       "Sites, Local Storage",
        .adultHistoryPlace = 0,
        .mac = chromiumMacLayout("/Applications/Google Chrome.app", "Library/Application Support/Google/Chrome",
                                 "Library/Caches/Google/Chrome"),
        .linux = chromiumLinuxLayout(
            {"google-chrome", "google-chrome-stable", "google-chrome-beta", "google-chrome-unstable"},
            {"com.google.Chrome"}, {},
            {{"$XDG_CONFIG_HOME/google-chrome", "$XDG_CACHE_HOME/google-chrome"},
             {"$XDG_CONFIG_HOME/google-chrome-beta", "$XDG_CACHE_HOME/google-chrome-beta"},
             {"$XDG_CONFIG_HOME/google-chrome-unstable", "$XDG_CACHE_HOME/google-chrome-unstable"},
             {".var/app/com.google.Chrome/config/google-chrome", ".var/app/com.google.Chrome/cache/google-chrome"}}),
    });
    return chrome;
}

// Chromium: the same items and history as Chrome, in the Linux layout only.
const Browser& chromiumBrowser()
{
    static const Browser chromium = chromiumFamily({
        .categoryName = "Chromium",
        .runningName = "Chromium",
        .executables = {"chromium", "chromium-browser"},
        .panelName = "Chromium",
        .adultHistoryName = "Chromium Adult History",
        .extensionsHeader = "Chromium Extensions",
        .icon = "app-Chrome",
        .adultHistoryPlace = 1,
        .linux = chromiumLinuxLayout({"chromium", "chromium-browser"}, {"org.chromium.Chromium"}, {"chromium"},
                                     {{"$XDG_CONFIG_HOME/chromium", "$XDG_CACHE_HOME/chromium"},
                                      {".var/app/org.chromium.Chromium/config/chromium",
                                       ".var/app/org.chromium.Chromium/cache/chromium"},
                                      {"snap/chromium/common/chromium", "snap/chromium/common/.cache/chromium"}}),
    });
    return chromium;
}

const Browser& firefoxBrowser()
{
    static const Browser firefox{
        .categoryName = "Firefox",
        .runningName = "Firefox",
        .executables = {"firefox", "firefox-esr", "firefox-bin"},
        .panelName = "Firefox",
        .adultHistoryName = "Firefox Adult History",
        .extensionsHeader = "Firefox Extensions",
        .icon = "app-Firefox",
        .adultHistoryPlace = 3,
        .cleansSessionStore = true,
        .historyTables = kFirefoxHistoryTables,
        .historyCleanup =
            {
                .idSets = {{"visits", "moz_historyvisits", "id", "place_id", "rows"}},
                // The foreign keys Firefox declares cascade only with foreign keys on, which the
                // removal's connection leaves off: the rows that point at a place go by name.
                .dependents =
                    {
                        {"moz_historyvisits_extra", "visit_id", "visits"},
                        {"moz_historyvisits", "place_id", "rows"},
                        {"moz_places_metadata", "place_id", "rows"},
                        {"moz_inputhistory", "place_id", "rows"},
                        {"moz_annos", "place_id", "rows"},
                        {"moz_newtab_shortcuts_interaction", "place_id", "rows"},
                    },
                // Bookmarks and keywords point at a place: it stays, forgotten as Firefox forgets it.
                .keepWhen = "foreign_count > 0",
                .keptReset = "visit_count = 0, last_visit_date = NULL, frecency = 0",
                .orphans =
                    {
                        {{"moz_places_extra", "moz_places"},
                         "DELETE FROM moz_places_extra WHERE place_id IN (SELECT id FROM temp.sweep_rows) AND "
                         "place_id NOT IN (SELECT id FROM moz_places)"},
                        {{"moz_origins", "moz_places"},
                         "DELETE FROM moz_origins WHERE id NOT IN (SELECT origin_id FROM moz_places WHERE origin_id IS NOT NULL)"},
                        {{"moz_places_metadata_search_queries", "moz_places_metadata"},
                         "DELETE FROM moz_places_metadata_search_queries WHERE id NOT IN "
                         "(SELECT search_query_id FROM moz_places_metadata WHERE search_query_id IS NOT NULL)"},
                    },
            },
        .companionStores =
            {
                {CompanionStore::Base::HistoryFolder, "favicons.sqlite", "moz_pages_w_icons", "page_url", "id",
                 {.idSets = {{"icons", "moz_icons_to_pages", "icon_id", "page_id", "rows"}},
                  .dependents = {{"moz_icons_to_pages", "page_id", "rows"}},
                  .orphans = {{{"moz_icons", "moz_icons_to_pages"},
                               "DELETE FROM moz_icons WHERE id IN (SELECT id FROM temp.sweep_icons) AND id NOT IN "
                               "(SELECT icon_id FROM moz_icons_to_pages)"}}}},
            },
        // A site's permissions and its site preferences (zoom, the folder it downloads to).
        .siteRowStores =
            {
                {CompanionStore::Base::HistoryFolder, "permissions.sqlite", "moz_perms", "origin", "id", {}},
                {CompanionStore::Base::HistoryFolder, "content-prefs.sqlite", "groups", "name", "id",
                 {.dependents = {{"prefs", "groupID", "rows"}}}},
                // The usage each origin's storage had, kept apart from the storage.
                {CompanionStore::Base::HistoryFolder, "storage.sqlite", "origin", "origin", "rowid", {}},
            },
        .bookmarkRows = {{"moz_bookmarks", "fk", "rows"}, {"moz_keywords", "place_id", "rows"}},
        .profiles = ProfileRule::DefaultProfile,
        .extensions = ExtensionsReader::AddonsDatabase,
        .mac =
            {
                .bundlePath = "/Applications/Firefox.app",
                .dataFolders = {{"Library/Application Support/Firefox/Profiles", nullptr,
                                 "Library/Application Support/Firefox"}},
                .items = firefoxProfileItems(
                    firefoxCaches({"~/Library/Caches/Mozilla/updates/Applications/Firefox", "~/Library/Caches/Firefox"}),
                    {"~/Library/Application Support/Firefox/Crash Reports", "crashes", "minidumps"}),
                // Places with a bookmark or a keyword keep their row, as in the adult-history removal.
                .historyItemName = "History",
                .historyItemFiles = firefoxHistoryFiles(),
                .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
                .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
                .extensionsFolder = "",  // extensions.json in each profile folder
            },
        .linux =
            {
                .commands = {"firefox", "firefox-esr"},
                .flatpaks = {"org.mozilla.firefox"},
                .snaps = {"firefox"},
                // Debian's firefox-esr 153 writes below XDG_CONFIG_HOME; older versions in ~/.mozilla.
                .dataFolders = {{"$XDG_CONFIG_HOME/mozilla/firefox", "$XDG_CACHE_HOME/mozilla/firefox"},
                                {".mozilla/firefox", "$XDG_CACHE_HOME/mozilla/firefox"},
                                {".var/app/org.mozilla.firefox/.mozilla/firefox",
                                 ".var/app/org.mozilla.firefox/cache/mozilla/firefox"},
                                {"snap/firefox/common/.mozilla/firefox", "snap/firefox/common/.cache/mozilla/firefox"}},
                .presentDataFoldersOnly = true,
                .items = firefoxProfileItems(firefoxCaches({"%cache"}),
                                             {"%data/Crash Reports", "%data/Pending Pings", "crashes", "minidumps"}),
                .historyItemName = "History",
                .historyItemFiles = firefoxHistoryFiles(),
                .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
                .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
                .extensionsFolder = "",
            },
    };
    return firefox;
}

// Thunderbird, whose caches make the "Mail" category in the Linux layout.
const Browser& thunderbirdMail()
{
    static const Browser thunderbird{
        .role = EntryRole::Mail,
        .categoryName = "Mail",
        .runningName = "Thunderbird",
        .executables = {"thunderbird", "thunderbird-bin"},
        .panelName = "Thunderbird",
        .adultHistoryName = "",
        .extensionsHeader = "",
        .icon = "app-Mail",
        .historyTables = kFirefoxHistoryTables,
        .profiles = ProfileRule::DefaultProfile,
        .extensions = ExtensionsReader::AddonsDatabase,
        .mac = {},
        .linux =
            {
                .commands = {"thunderbird"},
                .flatpaks = {"org.mozilla.Thunderbird"},
                .snaps = {"thunderbird"},
                .dataFolders = {{".thunderbird", "$XDG_CACHE_HOME/thunderbird"},
                                {".var/app/org.mozilla.Thunderbird/.thunderbird",
                                 ".var/app/org.mozilla.Thunderbird/cache/thunderbird"},
                                {"snap/thunderbird/common/.thunderbird", "snap/thunderbird/common/.cache/thunderbird"}},
                .presentDataFoldersOnly = true,
                .items = {{"Mail Cache Files", firefoxCaches({"%cache"})}},
                .history = {},
                .extensionsFolder = "",
            },
    };
    return thunderbird;
}

} // namespace sweepora
