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
    static const std::vector<const Browser*> table = {&safariBrowser(),   &chromeBrowser(), &chromiumBrowser(),
                                                      &firefoxBrowser(),  &gnomeWebBrowser(), &falkonBrowser(),
                                                      &qutebrowserBrowser(), &thunderbirdMail()};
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

// The Linux desktops' own browsers: GNOME Web (WebKitGTK), Falkon and qutebrowser (QtWebEngine),
// in the Linux layout only. Their places among the "Adult History" items come after every other
// browser's.

const Browser& gnomeWebBrowser()
{
    static const Browser gnomeWeb{
        .categoryName = "GNOME Web",
        .runningName = "GNOME Web",
        // epiphany-browser is Debian's script that runs epiphany. WebKitGTK's helpers
        // (WebKitWebProcess, WebKitNetworkProcess) serve every WebKitGTK program and are no name of it.
        .executables = {"epiphany", "epiphany-browser"},
        .panelName = "GNOME Web",
        .adultHistoryName = "GNOME Web Adult History",
        .extensionsHeader = "GNOME Web Extensions",
        .adultHistoryPlace = 20,
        // The open tabs' back and forward lists (base64 in the session file) and the overview's page
        // thumbnails (named by a digest of the address) can show the deleted pages.
        .historySessionFiles = {"session_state.xml", "session_state.xml~", "%cache/thumbnails"},
        .historyTables = kEpiphanyHistoryTables,
        // The REFERENCES clauses cascade only with foreign keys on, which the removal leaves off.
        .historyCleanup =
            {
                .idSets = {{"hosts", "urls", "host", "id", "rows"}, {"visits", "visits", "id", "url", "rows"}},
                .dependents = {{"visits", "url", "rows"}},
                .orphans =
                    {
                        // A site none of whose addresses is left is forgotten; GNOME Web's own
                        // "about:blank" host, which never had one, is not such a site.
                        {{"hosts", "urls"},
                         "DELETE FROM hosts WHERE id IN (SELECT id FROM temp.sweep_hosts) AND "
                         "id NOT IN (SELECT host FROM urls WHERE host IS NOT NULL)"},
                        {{"visits"},
                         "UPDATE visits SET referring_visit = NULL WHERE referring_visit IN "
                         "(SELECT id FROM temp.sweep_visits)"},
                    },
            },
        .companionStores =
            {
                // Each page's icon by its address; an icon no page uses any more names its site.
                {CompanionStore::Base::CacheFolder, "icondatabase/WebpageIcons.db", "PageURL", "url", "rowid",
                 {.idSets = {{"icons", "PageURL", "iconID", "rowid", "rows"}},
                  .orphans = {{{"IconInfo", "PageURL"},
                               "DELETE FROM IconInfo WHERE iconID IN (SELECT id FROM temp.sweep_icons) AND "
                               "iconID NOT IN (SELECT iconID FROM PageURL)"},
                              {{"IconData", "PageURL"},
                               "DELETE FROM IconData WHERE iconID IN (SELECT id FROM temp.sweep_icons) AND "
                               "iconID NOT IN (SELECT iconID FROM PageURL)"}}}},
            },
        .profiles = ProfileRule::DataFolder,
        .mac = {},  // GNOME Web is not made for macOS
        .linux =
            {
                .commands = {"epiphany", "epiphany-browser"},
                .flatpaks = {"org.gnome.Epiphany"},
                .dataFolders = {{"$XDG_DATA_HOME/epiphany", "$XDG_CACHE_HOME/epiphany"},
                                {".var/app/org.gnome.Epiphany/data/epiphany", ".var/app/org.gnome.Epiphany/cache/epiphany"}},
                .presentDataFoldersOnly = true,
                // Relative to the data folder; "%cache/" to its cache folder. Its bookmarks
                // ("bookmarks.gvdb") and the profile's migration level (".migrated") stay.
                .items =
                    {
                        {"Cookies", {"cookies.sqlite"}, {"cookies.sqlite"}},
                        // Intelligent Tracking Prevention's observations name the sites visited.
                        {"History", {"ephy-history.db", "itp"}, {"ephy-history.db"}},
                        {"LastSession", {"session_state.xml", "session_state.xml~"}},
                        {"Favicons", {"%cache/icondatabase"}},
                        // The overview's thumbnails of the most visited pages.
                        {"Top Sites", {"%cache/thumbnails"}},
                        // The service workers' Cache Storage is site data, though in the cache folder.
                        {"Local Storage",
                         {"localstorage", "databases", "serviceworkers", "storage", "mediakeys", "%cache/CacheStorage",
                          "%cache/hsts-storage.sqlite"},
                         {"%cache/hsts-storage.sqlite"}},
                    },
                .cachesItemName = "Browser Caches",
                .profileCaches = {"%cache/WebKitCache"},
                .history = {HistoryLocation::Base::DataFolder, "ephy-history.db"},
            },
    };
    return gnomeWeb;
}

const Browser& falkonBrowser()
{
    static const Browser falkon{
        .categoryName = "Falkon",
        .runningName = "Falkon",
        // QtWebEngineProcess is the helper of every QtWebEngine program and no name of it.
        .executables = {"falkon"},
        .panelName = "Falkon",
        .adultHistoryName = "Falkon Adult History",
        .extensionsHeader = "Falkon Extensions",
        .adultHistoryPlace = 21,
        // The open tabs with their back and forward lists, and the two copies Falkon keeps of them.
        .historySessionFiles = {"session.dat", "session.dat.old", "session.dat.old1"},
        .historyTables = kFalkonHistoryTables,
        // No table points at a history row; the icons are kept by page address in the same file.
        .companionStores = {{CompanionStore::Base::HistoryFolder, "browsedata.db", "icons", "url", "id", {}}},
        .profiles = ProfileRule::StartProfile,
        .mac = {},  // Falkon's macOS build was not looked at
        .linux =
            {
                .commands = {"falkon"},
                .flatpaks = {"org.kde.falkon"},
                .dataFolders = {{"$XDG_CONFIG_HOME/falkon/profiles", "$XDG_CACHE_HOME/falkon"},
                                {".var/app/org.kde.falkon/config/falkon/profiles", ".var/app/org.kde.falkon/cache/falkon"}},
                .presentDataFoldersOnly = true,
                // Relative to each profile folder; its HTTP cache is the profile's folder below the
                // cache folder. browsedata.db also holds the saved logins and search engines, so its
                // history goes by rows (the last item). The bookmarks, settings and the ad
                // blocker's list stay.
                .items =
                    {
                        {"Cookies (%@)", {"Cookies", "Cookies-journal"}, {"Cookies"}},
                        {"Visited Links (%@)", {"Visited Links"}},
                        {"LastSession (%@)", {"session.dat", "session.dat.old", "session.dat.old1", "Session Storage"}},
                        // QtWebEngine's site data, by Chromium's names.
                        {"Local Storage (%@)",
                         {"Local Storage", "IndexedDB", "Service Worker", "databases", "File System", "QuotaManager",
                          "Platform Notifications", "Network Persistent State", "TransportSecurity",
                          "Reporting and NEL", "blob_storage", "GCM Store"},
                         {"QuotaManager", "Reporting and NEL"}},
                    },
                .cachesItemName = "Browser Caches",
                .profileCaches = {"%cache", "GPUCache", "Application Cache", "thumbnails"},
                .historyItemName = "History (%@)",
                .historyItemFiles = {"browsedata.db", "browsedata.db-journal", "browsedata.db-wal", "browsedata.db-shm"},
                .history = {HistoryLocation::Base::StartProfile, "browsedata.db"},
            },
    };
    return falkon;
}

const Browser& qutebrowserBrowser()
{
    static const Browser qutebrowser{
        .categoryName = "qutebrowser",
        .runningName = "qutebrowser",
        // A Python program: the process's own name is the script's ("qutebrowser", `comm`), or the
        // module's with "python3 -m qutebrowser".
        .executables = {"qutebrowser"},
        .panelName = "qutebrowser",
        .adultHistoryName = "qutebrowser Adult History",
        .extensionsHeader = "qutebrowser Extensions",
        .adultHistoryPlace = 22,
        // The session it saves while it runs, and the one it restores at start.
        .historySessionFiles = {"sessions/_autosave.yml", "sessions/default.yml"},
        .historyTables = kQutebrowserHistoryTables,
        // The completion keeps each address once; a visit left in History comes back into it at
        // qutebrowser's next rebuild, and an address left in it is still offered.
        .companionStores = {{CompanionStore::Base::HistoryFolder, "history.sqlite", "CompletionHistory", "url", "rowid", {}}},
        .profiles = ProfileRule::DataFolder,
        .mac = {},  // its macOS build was not looked at
        .linux =
            {
                .commands = {"qutebrowser"},
                .flatpaks = {"org.qutebrowser.qutebrowser"},
                .dataFolders = {{"$XDG_DATA_HOME/qutebrowser", "$XDG_CACHE_HOME/qutebrowser"},
                                {".var/app/org.qutebrowser.qutebrowser/data/qutebrowser",
                                 ".var/app/org.qutebrowser.qutebrowser/cache/qutebrowser"}},
                .presentDataFoldersOnly = true,
                // Relative to the data folder. Its settings (config.py, which the user writes, and
                // autoconfig.yml, what `:set` wrote) are preferences in its config folder and stay, as
                // do the bookmarks and quickmarks there, the sessions saved by name, its state file
                // and user scripts.
                .items =
                    {
                        {"Cookies", {"webengine/Cookies", "webengine/Cookies-journal"}, {"webengine/Cookies"}},
                        // The command line's history holds the addresses typed after :open.
                        {"History", {"history.sqlite", "cmd-history"}, {"history.sqlite"}},
                        {"Visited Links", {"webengine/Visited Links"}},
                        {"LastSession", {"sessions/_autosave.yml", "sessions/default.yml", "webengine/Session Storage"}},
                        // QtWebEngine's site data, as Falkon's.
                        {"Local Storage",
                         {"webengine/Local Storage", "webengine/IndexedDB", "webengine/Service Worker",
                          "webengine/databases", "webengine/File System", "webengine/QuotaManager",
                          "webengine/Platform Notifications", "webengine/Network Persistent State",
                          "webengine/TransportSecurity", "webengine/Reporting and NEL", "webengine/blob_storage",
                          "webengine/GCM Store"},
                         {"webengine/QuotaManager", "webengine/Reporting and NEL"}},
                    },
                .cachesItemName = "Browser Caches",
                .profileCaches = {"%cache", "webengine/GPUCache", "webengine/Application Cache"},
                .history = {HistoryLocation::Base::DataFolder, "history.sqlite"},
            },
    };
    return qutebrowser;
}

} // namespace sweepora
