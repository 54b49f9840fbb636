#include "core/browsers/BrowserModel.h"

#include <algorithm>

namespace sweepora {

namespace {

// Chrome's items, relative to each profile folder, the same in every layout. The first paths of
// each item are those of older versions; today's follow.
const std::vector<ItemRule>& chromeProfileItems()
{
    static const std::vector<ItemRule> items = {
        {"Cookies (%@)",
         {"Cookies", "Cookies-journal", "Network/Cookies", "Safe Browsing Cookies",
          "Extension Cookies"},
         {"Cookies", "Network/Cookies", "Safe Browsing Cookies", "Extension Cookies"}},
        {"Visited Links (%@)", {"Visited Links"}},
        {"History (%@)",
         {"History-journal", "History", "History Provider Cache", "Network Action Predictor",
          "Shortcuts", "DIPS", "BrowsingTopicsSiteData", "BrowsingTopicsState", "DownloadMetadata",
          "Download Service", "Segmentation Platform", "Conversions"},
         {"History", "Network Action Predictor", "Shortcuts", "DIPS", "BrowsingTopicsSiteData",
          "Conversions"}},
        {"Login Data (%@)",
         {"Login Data", "Login Data-journal", "Login Data For Account", "Affiliation Database"},
         {"Login Data", "Login Data For Account", "Affiliation Database"}},
        {"LastSession (%@)",
         {"Session Storage", "Last Session", "Last Tabs", "Sessions", "Sessions_Encrypted"}},
        {"User preferences (%@)", {"Preferences"}},
        {"Favicons (%@)", {"Favicons", "Favicons-journal"}, {"Favicons"}},
        {"Top Sites (%@)", {"Top Sites", "Top Sites-journal"}, {"Top Sites"}},
        {"Local Storage (%@)",
         {"databases", "File System", "IndexedDB", "Local Storage", "Pepper Data", "Storage",
          "Web Data", "Web Data-journal", "Account Web Data", "Service Worker", "WebStorage",
          "Trust Tokens", "Reporting and NEL", "Network Persistent State",
          "SCT Auditing Pending Reports", "Site Characteristics Database",
          "heavy_ad_intervention_opt_out.db", "Network/Reporting and NEL",
          "Network/Network Persistent State", "Network/TransportSecurity", "Network/Trust Tokens",
          "Network/SCT Auditing Pending Reports", "TransportSecurity", "shared_proto_db",
          "AutofillStrikeDatabase", "BudgetDatabase", "PersistentOriginTrials", "ClientCertificates",
          "blob_storage", "SharedStorage", "MediaDeviceSalts",
          "MediaFoundationCdmData", "QuotaManager", "Feature Engagement Tracker",
          "commerce_subscription_db", "discounts_db", "discount_infos_db", "parcel_tracking_db",
          "chrome_cart_db", "optimization_guide_hint_cache_store", "PrivateAggregation",
          "AggregationService", "InterestGroups", "Interest Groups", "BrowsingDataModel",
          "declarative_performance_observer.db"},
         {"Web Data", "Account Web Data", "Trust Tokens", "Reporting and NEL",
          "heavy_ad_intervention_opt_out.db", "Network/Reporting and NEL", "Network/Trust Tokens",
          "SharedStorage", "MediaDeviceSalts",
          "PrivateAggregation", "AggregationService", "InterestGroups", "Interest Groups",
          "declarative_performance_observer.db"}},
    };
    return items;
}

} // namespace

const Browser& safariBrowser()
{
    static const Browser safari{
        .categoryName = "Safari",
        .runningName = "Safari",
        .executables = {"safari"},
        .panelName = "Safari",
        .adultHistoryName = kSafariAdultHistory,
        .extensionsHeader = "Safari Extensions",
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
                .dataFolder = "Library/Safari",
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
    };
    return safari;
}

const Browser& chromeBrowser()
{
    static const Browser chrome{
        .categoryName = "Chrome",
        .runningName = "Google Chrome",
        .executables = {"chrome", "google-chrome", "google-chrome-stable"},
        .panelName = "Chrome",
        .adultHistoryName = kChromeAdultHistory,
        .extensionsHeader = "Google Chrome Extensions",
        // Current Chrome keeps its sessions in the two folders; older ones in the two files.
        .historySessionFiles = {"Current Session", "Current Tabs", "Sessions", "Sessions_Encrypted"},
        .historyTables = kChromeHistoryTables,
        .historyCleanup =
            {
                .idSets = {{"visits", "visits", "id", "url", "rows"}, {"segments", "segments", "id", "url_id", "rows"}},
                .dependents =
                    {
                        {"visit_source", "id", "visits"},
                        {"content_annotations", "visit_id", "visits"},
                        {"context_annotations", "visit_id", "visits"},
                        {"clusters_and_visits", "visit_id", "visits"},
                        {"visits", "id", "visits"},
                        {"keyword_search_terms", "url_id", "rows"},
                        {"segment_usage", "segment_id", "segments"},
                        {"segments", "id", "segments"},
                        {"visited_links", "link_url_id", "rows"},
                    },
            },
        .companionStores =
            {
                {CompanionStore::Base::HistoryFolder, "Favicons", "icon_mapping", "page_url", "id",
                 {.idSets = {{"icons", "icon_mapping", "icon_id", "id", "rows"}},
                  .orphans = {{{"favicons", "icon_mapping"},
                               "DELETE FROM favicons WHERE id IN (SELECT id FROM temp.sweep_icons) AND id NOT IN "
                               "(SELECT icon_id FROM icon_mapping WHERE icon_id IS NOT NULL)"},
                              {{"favicon_bitmaps", "favicons"},
                               "DELETE FROM favicon_bitmaps WHERE icon_id IN (SELECT id FROM temp.sweep_icons) AND "
                               "icon_id NOT IN (SELECT id FROM favicons)"}}}},
                // A link visited from a matched page names that page as its top-level or frame page.
                {CompanionStore::Base::HistoryFolder, "History", "visited_links", "top_level_url", "id", {}},
                {CompanionStore::Base::HistoryFolder, "History", "visited_links", "frame_url", "id", {}},
                {CompanionStore::Base::HistoryFolder, "Top Sites", "top_sites", "url", "rowid", {}},
                {CompanionStore::Base::HistoryFolder, "Shortcuts", "omni_box_shortcuts", "url", "rowid", {}},
                {CompanionStore::Base::HistoryFolder, "Network Action Predictor", "network_action_predictor", "url",
                 "rowid", {}},
                {CompanionStore::Base::ParentOfHistoryFolder, "segmentation_platform/ukm_db", "urls", "url", "url_id",
                 {.dependents = {{"metrics", "url_id", "rows"}}}},
            },
        .profiles = ProfileRule::LocalState,
        .extensions = ExtensionsReader::Manifests,
        .mac =
            {
                .bundlePath = "/Applications/Google Chrome.app",
                .dataFolder = "Library/Application Support/Google/Chrome",
                .items = chromeProfileItems(),
                .cachesItemName = "Browser Caches",
                .profileCaches = {"Application Cache", "GPUCache"},
                .sharedCaches = {"Library/Caches/Google/Chrome"},
                .newerProfileCaches = {"Cache", "Code Cache", "DawnGraphiteCache", "DawnWebGPUCache", "DawnCache",
                                       "Shared Dictionary", "ServerCertificate", "ServerCertificate-journal",
                                       "ServerCertificate-wal", "ServerCertificate-shm", "GrShaderCache", "ShaderCache",
                                       "VideoDecodeStats"},
                .newerSharedCaches = {"Library/Application Support/Google/Chrome/GPUPersistentCache",
                                 "Library/Application Support/Google/Chrome/GrShaderCache",
                                 "Library/Application Support/Google/Chrome/GraphiteDawnCache",
                                 "Library/Application Support/Google/Chrome/ShaderCache",
                                 "Library/Application Support/Google/Chrome/component_crx_cache"},
                .sharedItems =
                    {
                        // URL-keyed usage metrics: the pages visited, outside the profiles.
                        {"Usage Metrics",
                         {"Library/Application Support/Google/Chrome/segmentation_platform"}},
                    },
                .history = {HistoryLocation::Base::DataFolder, "Default/History"},
                .preferenceFiles = {"Preferences"},
                .extensionsFolder = "Extensions",
            },
    };
    return chrome;
}

const Browser& firefoxBrowser()
{
    static const Browser firefox{
        .categoryName = "Firefox",
        .runningName = "Firefox",
        .executables = {"firefox", "firefox-esr", "firefox-bin"},
        .panelName = "Firefox",
        .adultHistoryName = kFirefoxAdultHistory,
        .extensionsHeader = "Firefox Extensions",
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
        .profiles = ProfileRule::DefaultProfile,
        .extensions = ExtensionsReader::AddonsDatabase,
        .mac =
            {
                .bundlePath = "/Applications/Firefox.app",
                .dataFolder = "Library/Application Support/Firefox/Profiles",
                // The first paths of each item are those of older versions; today's follow.
                .items =
                    {
                        {"Cookies",
                         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"},
                         {"cookies.sqlite", "webappsstore.sqlite", "chromeappsstore.sqlite"}},
                        {"Browser Caches",
                         {"~/Library/Caches/Mozilla/updates/Applications/Firefox", "~/Library/Caches/Firefox", "cache2",
                          "startupCache", "thumbnails", "shader-cache", "OfflineCache", "jumpListCache"}},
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
                        {"Crash Reports", {"~/Library/Application Support/Firefox/Crash Reports", "crashes",
                                           "minidumps"}},
                    },
                // Places with a bookmark or a keyword keep their row, as in the adult-history removal.
                .historyItemName = "History",
                .historyItemFiles = {"places.sqlite", "places.sqlite-wal", "places.sqlite-shm", "places.sqlite-journal",
                                     "favicons.sqlite", "favicons.sqlite-wal", "favicons.sqlite-shm",
                                     "favicons.sqlite-journal"},
                .history = {HistoryLocation::Base::DefaultProfile, "places.sqlite"},
                .preferenceFiles = {"user.js", "xulstore.json", "prefs.js"},
                .extensionsFolder = "",  // extensions.json in each profile folder
            },
    };
    return firefox;
}

const std::vector<const Browser*>& allBrowsers()
{
    static const std::vector<const Browser*> all = {&safariBrowser(), &chromeBrowser(), &firefoxBrowser()};
    return all;
}

const std::vector<const Browser*>& adultHistoryBrowsers()
{
    static const std::vector<const Browser*> order = {&chromeBrowser(), &safariBrowser(), &firefoxBrowser()};
    return order;
}

const BrowserLayout& layoutOf(const Browser& browser)
{
    return browser.mac;
}

namespace {

template <typename Key>
const Browser* findBrowser(Key key)
{
    for (const Browser* browser : allBrowsers())
        if (key(*browser))
            return browser;
    return nullptr;
}

} // namespace

const Browser* browserForCategory(std::string_view categoryName)
{
    return findBrowser([&](const Browser& b) { return categoryName == b.categoryName; });
}

const Browser* browserForAdultHistoryItem(std::string_view nameText)
{
    return findBrowser([&](const Browser& b) {
        const std::string_view name = b.adultHistoryName;
        if (nameText == name)
            return true;
        // A further profile's row: "<name> (<profile>)".
        return layoutOf(b).historyProfilesFolder && nameText.size() > name.size() + 3 && nameText.starts_with(name) &&
               nameText.substr(name.size(), 2) == " (" && nameText.ends_with(")");
    });
}

const Browser* browserForHistoryItem(std::string_view nameText)
{
    return findBrowser([&](const Browser& b) {
        const char* name = layoutOf(b).historyItemName;
        return name && nameText == name;
    });
}

const Browser* browserRunningAs(std::string_view runningName)
{
    return findBrowser([&](const Browser& b) { return runningName == b.runningName; });
}

std::string_view applicationNameForExecutable(std::string_view executable)
{
    const Browser* browser = findBrowser([&](const Browser& b) {
        return std::find(b.executables.begin(), b.executables.end(), executable) != b.executables.end();
    });
    return browser ? std::string_view(browser->runningName) : executable;
}

ProcWorkspace::ApplicationNames browserApplicationNames()
{
    return [](const std::string& executable) { return std::string(applicationNameForExecutable(executable)); };
}

} // namespace sweepora
