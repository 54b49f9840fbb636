#include "core/browsers/ChromiumFamily.h"

#include <utility>

namespace sweepora {

namespace {

// A Chromium-family browser's items, relative to each profile folder, the same in every layout.
// The first paths of each item are those of older versions; today's follow.
const std::vector<ItemRule>& chromiumProfileItems()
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
        // The settings' signatures, and which installed web apps open which links.
        {"User preferences (%@)", {"Preferences", "Secure Preferences", "PreferredApps"}},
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
          "declarative_performance_observer.db",
          // Media licences, the notifications sites showed, push registrations and their keys,
          // the sync engine's local model.
          "CdmStorage.db", "Platform Notifications", "GCM Store", "Sync Data"},
         {"Web Data", "Account Web Data", "Trust Tokens", "Reporting and NEL",
          "heavy_ad_intervention_opt_out.db", "Network/Reporting and NEL", "Network/Trust Tokens",
          "SharedStorage", "MediaDeviceSalts",
          "PrivateAggregation", "AggregationService", "InterestGroups", "Interest Groups",
          "declarative_performance_observer.db", "CdmStorage.db"}},
    };
    return items;
}

// The cache folders of newer versions in each profile folder, the same in every layout.
std::vector<const char*> chromiumNewerProfileCaches()
{
    return {"Cache", "Code Cache", "DawnGraphiteCache", "DawnWebGPUCache", "DawnCache", "Shared Dictionary",
            "ServerCertificate", "ServerCertificate-journal", "ServerCertificate-wal", "ServerCertificate-shm",
            "GrShaderCache", "ShaderCache", "VideoDecodeStats", "AutofillAiModelCache"};
}

// The cache folders and items every layout of a Chromium-family browser shares: the shared ones
// below each data folder.
BrowserLayout chromiumLayout()
{
    return {
        .items = chromiumProfileItems(),
        .cachesItemName = "Browser Caches",
        .profileCaches = {"Application Cache", "GPUCache"},
        .newerProfileCaches = chromiumNewerProfileCaches(),
        .newerSharedCaches = {"%data/GPUPersistentCache", "%data/GrShaderCache", "%data/GraphiteDawnCache",
                              "%data/ShaderCache", "%data/component_crx_cache"},
        // URL-keyed usage metrics: the pages visited, outside the profiles; the crash
        // reporter's client id and reports (Crashpad's folder on macOS).
        .sharedItems = {{"Usage Metrics", {"%data/segmentation_platform"}},
                        {"Crash Reports", {"%data/Crash Reports", "%data/Crashpad"}}},
        .history = {HistoryLocation::Base::DataFolder, "Default/History"},
        .preferenceFiles = {"Preferences"},
        .extensionsFolder = "Extensions",
    };
}

} // namespace

BrowserLayout chromiumMacLayout(const char* bundlePath, const char* dataFolder, const char* cacheFolder)
{
    BrowserLayout layout = chromiumLayout();
    layout.bundlePath = bundlePath;
    layout.dataFolders = {{dataFolder}};
    layout.sharedCaches = {cacheFolder};
    return layout;
}

BrowserLayout chromiumLinuxLayout(std::vector<const char*> commands, std::vector<const char*> flatpaks,
                                  std::vector<const char*> snaps, std::vector<DataFolder> dataFolders)
{
    BrowserLayout layout = chromiumLayout();
    layout.commands = std::move(commands);
    layout.flatpaks = std::move(flatpaks);
    layout.snaps = std::move(snaps);
    layout.dataFolders = std::move(dataFolders);
    layout.presentDataFoldersOnly = true;
    // Each profile's disk cache lies in its own folder below the data folder's cache folder.
    layout.newerProfileCaches.push_back("%cache");
    return layout;
}

Browser chromiumFamily(Browser browser)
{
    // Current Chrome keeps its sessions in the two folders; older ones in the two files.
    browser.historySessionFiles = {"Current Session", "Current Tabs", "Sessions", "Sessions_Encrypted"};
    browser.historyTables = kChromeHistoryTables;
    browser.historyCleanup = {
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
    };
    browser.companionStores = {
        {CompanionStore::Base::HistoryFolder, "Favicons", "icon_mapping", "page_url", "id",
         {.idSets = {{"icons", "icon_mapping", "icon_id", "id", "rows"}},
          .orphans = {{{"favicons", "icon_mapping"},
                       // Each candidate looked up by the mapping's icon index, not the whole
                       // mapping read into a set.
                       "DELETE FROM favicons WHERE id IN (SELECT id FROM temp.sweep_icons) AND NOT EXISTS "
                       "(SELECT 1 FROM icon_mapping WHERE icon_mapping.icon_id = favicons.id)"},
                      {{"favicon_bitmaps", "favicons"},
                       "DELETE FROM favicon_bitmaps WHERE icon_id IN (SELECT id FROM temp.sweep_icons) AND "
                       "NOT EXISTS (SELECT 1 FROM favicons WHERE favicons.id = favicon_bitmaps.icon_id)"}}}},
        // A link visited from a matched page names that page as its top-level or frame page.
        {CompanionStore::Base::HistoryFolder, "History", "visited_links", "top_level_url", "id", {}},
        {CompanionStore::Base::HistoryFolder, "History", "visited_links", "frame_url", "id", {}},
        {CompanionStore::Base::HistoryFolder, "Top Sites", "top_sites", "url", "rowid", {}},
        {CompanionStore::Base::HistoryFolder, "Shortcuts", "omni_box_shortcuts", "url", "rowid", {}},
        {CompanionStore::Base::HistoryFolder, "Network Action Predictor", "network_action_predictor", "url", "rowid",
         {}},
        {CompanionStore::Base::ParentOfHistoryFolder, "segmentation_platform/ukm_db", "urls", "url", "url_id",
         {.dependents = {{"metrics", "url_id", "rows"}}}},
    };
    // A download's addresses: the chain of its redirects, the page it was started from and
    // that page's referrer, the site that served it; the download's other rows go with it.
    const HistoryCleanup downloadRows = {
        .dependents = {{"downloads_url_chains", "id", "rows"}, {"downloads_slices", "download_id", "rows"}}};
    browser.siteRowStores = {
        {CompanionStore::Base::HistoryFolder, "History", "downloads_url_chains", "url", "id",
         {.dependents = {{"downloads_slices", "download_id", "rows"}, {"downloads", "id", "rows"}}}},
        {CompanionStore::Base::HistoryFolder, "History", "downloads", "tab_url", "id", downloadRows},
        {CompanionStore::Base::HistoryFolder, "History", "downloads", "tab_referrer_url", "id", downloadRows},
        {CompanionStore::Base::HistoryFolder, "History", "downloads", "referrer", "id", downloadRows},
        {CompanionStore::Base::HistoryFolder, "History", "downloads", "site_url", "id", downloadRows},
        // The storage buckets of each site's origin, which outlive the storage itself.
        {CompanionStore::Base::HistoryFolder, "WebStorage/QuotaManager", "buckets", "storage_key", "id", {}},
    };
    browser.profiles = ProfileRule::LocalState;
    browser.extensions = ExtensionsReader::Manifests;
    return browser;
}

Browser chromiumSingleProfile(Browser browser)
{
    browser = chromiumFamily(std::move(browser));
    browser.profiles = ProfileRule::DataFolderItself;
    for (BrowserLayout* layout : {&browser.mac, &browser.linux})
        if (layout->history.path)
            layout->history.path = "History";
    for (auto& store : browser.companionStores)
        if (store.base == CompanionStore::Base::ParentOfHistoryFolder)
            store.base = CompanionStore::Base::HistoryFolder;
    return browser;
}

} // namespace sweepora
