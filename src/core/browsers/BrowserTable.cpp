#include "core/browsers/BrowserTable.h"

#include "core/browsers/ChromiumFamily.h"

#include <iterator>
#include <utility>

namespace sweepora {

namespace {

// The caches of a browser's new-tab page (its top sites, feeds and clicks), after its others.
std::vector<const char*> withNewTabCaches(std::vector<const char*> caches)
{
    for (const char* file : {"activity-stream.shortcut_cache.json", "activity-stream.newtab_content_event_stats.json",
                             "activity-stream.inferred_personalization_feed.json", "activity-stream.weather_feed.json"})
        caches.push_back(file);
    return caches;
}

// The crash reports' item also takes the telemetry of the profile: its client id, Glean's
// metrics and the pings not sent yet, as the pending pings beside the crash reports.
std::vector<const char*> withTelemetry(std::vector<const char*> crashReports)
{
    crashReports.push_back("datareporting");
    return crashReports;
}

// Firefox's items, relative to its profile folder; only the caches and the crash reports lie
// elsewhere in each layout. The first paths of each item are those of older versions; today's
// follow.
std::vector<ItemRule> firefoxProfileItems(std::vector<const char*> caches, std::vector<const char*> crashReports)
{
    return {
        {"Cookies",
         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"},
         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"}},
        {"Browser Caches", withNewTabCaches(std::move(caches))},
        {"Login Data",
         {"logins.json", "key3.db", "logins.db", "logins-backup.json", "key4.db", "signons.sqlite"},
         {"key4.db", "signons.sqlite"}},
        {"LastSession",
         {"sessionstore-backups", "sessionCheckpoints.json", "sessionstore.bak", "sessionstore.jsonlz4",
          "sessionstore.js"}},
        {"User preferences", {"user.js", "xulstore.json", "prefs.js", "containers.json", "handlers.json"}},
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
        {"Crash Reports", withTelemetry(std::move(crashReports))},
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
    static const std::vector<const Browser*> table = {
        &safariBrowser(),   &chromeBrowser(),     &chromiumBrowser(),     &chromeBetaBrowser(),
        &chromeDevBrowser(), &chromeCanaryBrowser(), &braveBrowser(),      &edgeBrowser(),
        &vivaldiBrowser(),  &operaBrowser(),      &firefoxBrowser(),      &libreWolfBrowser(),
        &gnomeWebBrowser(), &falkonBrowser(),     &qutebrowserBrowser(),  &thunderbirdMail()};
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
        // The Beta and Dev channels are entries of their own.
        .linux = chromiumLinuxLayout(
            {"google-chrome", "google-chrome-stable"},
            {"com.google.Chrome"}, {},
            {{"$XDG_CONFIG_HOME/google-chrome", "$XDG_CACHE_HOME/google-chrome"},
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

// The rest of the Chromium family, after Chromium, in the order of their categories. Every Chrome
// channel runs as "chrome" on Linux: its executable's folder tells the channels apart (a full
// path among the executables is matched before any name). Their folders, bundles and process
// names are in docs/browser-facts.md with their sources.
const Browser& chromeBetaBrowser()
{
    static const Browser beta = chromiumFamily({
        .categoryName = "Google Chrome Beta",
        .runningName = "Google Chrome Beta",
        .executables = {"/opt/google/chrome-beta/chrome", "google-chrome-beta", "Google Chrome Beta"},
        .panelName = "Google Chrome Beta",
        .adultHistoryName = "Google Chrome Beta Adult History",
        .extensionsHeader = "Google Chrome Beta Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Google Chrome Beta.app",
                                 "Library/Application Support/Google/Chrome Beta", "Library/Caches/Google/Chrome Beta"),
        .linux = chromiumLinuxLayout({"google-chrome-beta"}, {}, {},
                                     {{"$XDG_CONFIG_HOME/google-chrome-beta", "$XDG_CACHE_HOME/google-chrome-beta"}}),
    });
    return beta;
}

const Browser& chromeDevBrowser()
{
    static const Browser dev = chromiumFamily({
        .categoryName = "Google Chrome Dev",
        .runningName = "Google Chrome Dev",
        .executables = {"/opt/google/chrome-unstable/chrome", "google-chrome-unstable", "Google Chrome Dev"},
        .panelName = "Google Chrome Dev",
        .adultHistoryName = "Google Chrome Dev Adult History",
        .extensionsHeader = "Google Chrome Dev Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Google Chrome Dev.app", "Library/Application Support/Google/Chrome Dev",
                                 "Library/Caches/Google/Chrome Dev"),
        // Which of the two names the Flatpak's sandbox gives its folder is not confirmed: both.
        .linux = chromiumLinuxLayout(
            {"google-chrome-unstable"}, {"com.google.ChromeDev"}, {},
            {{"$XDG_CONFIG_HOME/google-chrome-unstable", "$XDG_CACHE_HOME/google-chrome-unstable"},
             {".var/app/com.google.ChromeDev/config/google-chrome-unstable",
              ".var/app/com.google.ChromeDev/cache/google-chrome-unstable"},
             {".var/app/com.google.ChromeDev/config/google-chrome", ".var/app/com.google.ChromeDev/cache/google-chrome"}}),
    });
    return dev;
}

const Browser& chromeCanaryBrowser()
{
    static const Browser canary = chromiumFamily({
        .categoryName = "Google Chrome Canary",
        .runningName = "Google Chrome Canary",
        .executables = {"/opt/google/chrome-canary/chrome", "google-chrome-canary", "Google Chrome Canary"},
        .panelName = "Google Chrome Canary",
        .adultHistoryName = "Google Chrome Canary Adult History",
        .extensionsHeader = "Google Chrome Canary Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Google Chrome Canary.app",
                                 "Library/Application Support/Google/Chrome Canary",
                                 "Library/Caches/Google/Chrome Canary"),
        .linux = chromiumLinuxLayout({"google-chrome-canary"}, {}, {},
                                     {{"$XDG_CONFIG_HOME/google-chrome-canary", "$XDG_CACHE_HOME/google-chrome-canary"}}),
    });
    return canary;
}

const Browser& braveBrowser()
{
    static const Browser brave = chromiumFamily({
        .categoryName = "Brave",
        .runningName = "Brave Browser",
        .executables = {"brave", "brave-browser", "brave-browser-stable", "Brave Browser"},
        .panelName = "Brave",
        .adultHistoryName = "Brave Adult History",
        .extensionsHeader = "Brave Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Brave Browser.app",
                                 "Library/Application Support/BraveSoftware/Brave-Browser",
                                 "Library/Caches/BraveSoftware/Brave-Browser"),
        .linux = chromiumLinuxLayout(
            {"brave-browser", "brave-browser-stable", "brave"}, {"com.brave.Browser"}, {"brave"},
            {{"$XDG_CONFIG_HOME/BraveSoftware/Brave-Browser", "$XDG_CACHE_HOME/BraveSoftware/Brave-Browser"},
             {".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
              ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser"},
             {"snap/brave/*/.config/BraveSoftware/Brave-Browser", "snap/brave/common/.cache/BraveSoftware/Brave-Browser"}}),
    });
    return brave;
}

// Edge's Beta and Dev channels are read as Edge (Flathub's Edge is its Beta).
const Browser& edgeBrowser()
{
    static const Browser edge = chromiumFamily({
        .categoryName = "Microsoft Edge",
        .runningName = "Microsoft Edge",
        .executables = {"msedge", "microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev",
                        "Microsoft Edge"},
        .panelName = "Microsoft Edge",
        .adultHistoryName = "Microsoft Edge Adult History",
        .extensionsHeader = "Microsoft Edge Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Microsoft Edge.app", "Library/Application Support/Microsoft Edge",
                                 "Library/Caches/Microsoft Edge"),
        .linux = chromiumLinuxLayout(
            {"microsoft-edge", "microsoft-edge-stable", "microsoft-edge-beta", "microsoft-edge-dev"},
            {"com.microsoft.Edge"}, {},
            {{"$XDG_CONFIG_HOME/microsoft-edge", "$XDG_CACHE_HOME/microsoft-edge"},
             {"$XDG_CONFIG_HOME/microsoft-edge-beta", "$XDG_CACHE_HOME/microsoft-edge-beta"},
             {"$XDG_CONFIG_HOME/microsoft-edge-dev", "$XDG_CACHE_HOME/microsoft-edge-dev"},
             {".var/app/com.microsoft.Edge/config/microsoft-edge-beta",
              ".var/app/com.microsoft.Edge/cache/microsoft-edge-beta"}}),
    });
    return edge;
}

// Vivaldi's commands are scripts that start "vivaldi-bin".
const Browser& vivaldiBrowser()
{
    static const Browser vivaldi = chromiumFamily({
        .categoryName = "Vivaldi",
        .runningName = "Vivaldi",
        .executables = {"vivaldi-bin", "vivaldi", "vivaldi-stable", "Vivaldi"},
        .panelName = "Vivaldi",
        .adultHistoryName = "Vivaldi Adult History",
        .extensionsHeader = "Vivaldi Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Vivaldi.app", "Library/Application Support/Vivaldi",
                                 "Library/Caches/Vivaldi"),
        .linux = chromiumLinuxLayout({"vivaldi", "vivaldi-stable"}, {"com.vivaldi.Vivaldi"}, {"vivaldi"},
                                     {{"$XDG_CONFIG_HOME/vivaldi", "$XDG_CACHE_HOME/vivaldi"},
                                      {".var/app/com.vivaldi.Vivaldi/config/vivaldi", ".var/app/com.vivaldi.Vivaldi/cache/vivaldi"},
                                      {"snap/vivaldi/*/.config/vivaldi", "snap/vivaldi/common/.cache/vivaldi"}}),
    });
    return vivaldi;
}

// Opera keeps its one profile at the top of its data folder.
const Browser& operaBrowser()
{
    static const Browser opera = chromiumSingleProfile({
        .categoryName = "Opera",
        .runningName = "Opera",
        .executables = {"opera", "Opera"},
        .panelName = "Opera",
        .adultHistoryName = "Opera Adult History",
        .extensionsHeader = "Opera Extensions",
        .adultHistoryPlace = 1,
        .mac = chromiumMacLayout("/Applications/Opera.app", "Library/Application Support/com.operasoftware.Opera",
                                 "Library/Caches/com.operasoftware.Opera"),
        .linux = chromiumLinuxLayout({"opera"}, {"com.opera.Opera"}, {"opera"},
                                     {{"$XDG_CONFIG_HOME/opera", "$XDG_CACHE_HOME/opera"},
                                      {".var/app/com.opera.Opera/config/opera", ".var/app/com.opera.Opera/cache/opera"},
                                      {"snap/opera/*/.config/opera", "snap/opera/common/.cache/opera"}}),
    });
    return opera;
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
                // Debian's firefox-esr keeps its crash reports beside its data folder, by its own name.
                .items = firefoxProfileItems(firefoxCaches({"%cache"}),
                                             {"%data/Crash Reports", "%data/Pending Pings", "crashes", "minidumps",
                                              "$XDG_CONFIG_HOME/mozilla/firefox-esr/Crash Reports"}),
                .historyItemName = "History",
                .historyItemFiles = firefoxHistoryFiles(),
                .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
                .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
                .extensionsFolder = "",
            },
    };
    return firefox;
}

// LibreWolf: Firefox's items, history and profiles, in its own folders and under its own names.
const Browser& libreWolfBrowser()
{
    static const Browser librewolf = [] {
        Browser entry = firefoxBrowser();
        entry.categoryName = "LibreWolf";
        entry.runningName = "LibreWolf";
        entry.executables = {"librewolf", "librewolf-bin"};
        entry.panelName = "LibreWolf";
        entry.adultHistoryName = "LibreWolf Adult History";
        entry.extensionsHeader = "LibreWolf Extensions";
        entry.icon = "app-generic";
        entry.mac = {
            .bundlePath = "/Applications/LibreWolf.app",
            .dataFolders = {{"Library/Application Support/LibreWolf/Profiles", nullptr,
                             "Library/Application Support/LibreWolf"}},
            .items = firefoxProfileItems(
                firefoxCaches({"~/Library/Caches/LibreWolf", "~/Library/Caches/LibreWolf Community"}),
                {"~/Library/Application Support/LibreWolf/Crash Reports", "crashes", "minidumps"}),
            .historyItemName = "History",
            .historyItemFiles = firefoxHistoryFiles(),
            .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
            .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
            .extensionsFolder = "",
        };
        entry.linux = {
            .commands = {"librewolf"},
            .flatpaks = {"io.gitlab.librewolf-community"},
            // ~/.librewolf, and below XDG_CONFIG_HOME for its packages from version 150 on.
            .dataFolders = {{".librewolf", "$XDG_CACHE_HOME/librewolf"},
                            {"$XDG_CONFIG_HOME/librewolf/librewolf", "$XDG_CACHE_HOME/librewolf"},
                            {".var/app/io.gitlab.librewolf-community/.librewolf",
                             ".var/app/io.gitlab.librewolf-community/cache/librewolf"}},
            .presentDataFoldersOnly = true,
            .items = firefoxProfileItems(firefoxCaches({"%cache"}),
                                         {"%data/Crash Reports", "%data/Pending Pings", "crashes", "minidumps"}),
            .historyItemName = "History",
            .historyItemFiles = firefoxHistoryFiles(),
            .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
            .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
            .extensionsFolder = "",
        };
        return entry;
    }();
    return librewolf;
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
