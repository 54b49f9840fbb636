#pragma once
// What a browser's entry in the registry says about it: its category and item names, where its
// bundle and data live, how its profiles are found, its history database and tables, the names it
// runs under, its panel row, icon and preference files. Scanners, the guard, the adult-history
// category and removal, the sweep tick and the extensions category read the entries
// (core/browsers/BrowserRegistry.h); a new path or a new layout is a row here, not code elsewhere.

#include "core/volume/Volume.h"

#include <string_view>
#include <vector>

namespace sweepora {

// The category names that are not a browser's own.
inline constexpr const char* kAdultHistoryCategoryName = "Adult History";
inline constexpr const char* kBrowserExtensionsCategoryName = "Browser Extensions";

// One item of a fixed table: its name and its paths. Paths are relative to the table's base
// folder; one that starts with "~/" is relative to the home folder. "%@" in a name stands for
// the profile's display name; a profile without one (the only profile of a browser whose
// profiles are folders) drops " (%@)". `databases` are the item's SQLite files (listed in `paths` or
// not): each brings its "-wal", "-shm" and "-journal", which hold its latest rows; they come
// after the paths, each path once.
struct ItemRule {
    const char* name;
    std::vector<const char*> paths = {};
    std::vector<const char*> databases = {};
};

// The files beside an SQLite database that hold its latest pages.
inline constexpr const char* kDatabaseCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A history layout: the table searched by `url` and deleted from by `idColumn`, and the visits
// table whose column points at that id.
struct HistoryTables {
    const char* table = nullptr;
    const char* visitsTable = nullptr;
    const char* visitsColumn = nullptr;
    const char* idColumn = "id";  // "rowid" where the table has no id of its own (qutebrowser)
};

inline constexpr HistoryTables kSafariHistoryTables{"history_items", "history_visits", "history_item"};
inline constexpr HistoryTables kChromeHistoryTables{"urls", "visits", "url"};
inline constexpr HistoryTables kFirefoxHistoryTables{"moz_places", "moz_historyvisits", "place_id"};
inline constexpr HistoryTables kEpiphanyHistoryTables{"urls", "visits", "url"};
inline constexpr HistoryTables kFalkonHistoryTables{"history", nullptr, nullptr};
// One row per visit, keyed by its rowid alone.
inline constexpr HistoryTables kQutebrowserHistoryTables{"History", nullptr, nullptr, "rowid"};

// What goes with the history rows a removal deletes, in its transaction. Each step runs only
// where its tables and columns exist (older versions of a browser lack some).
struct HistoryCleanup {
    // A named set of ids: the `idColumn` of `table`'s rows whose `column` is in the set
    // `from` ("rows" is the set of matched rows). Gathered before anything is deleted; a set
    // whose table is missing is empty.
    struct IdSet {
        const char* name;
        const char* table;
        const char* idColumn;
        const char* column;
        const char* from;
    };
    // Rows of `table` whose `column` is in the set `set`, deleted before the history rows.
    struct Dependent {
        const char* table;
        const char* column;
        const char* set;
    };
    // A statement that deletes rows left pointing at nothing (it may read the sets as
    // temp.sweep_<name>), with the tables it needs.
    struct Orphans {
        std::vector<const char*> tables;
        const char* sql;
    };
    std::vector<IdSet> idSets = {};
    std::vector<Dependent> dependents = {};
    // Matched rows for which this holds keep their row (a bookmarked Firefox place); their
    // dependents still go, and `keptReset` is applied to them. Empty: every matched row goes.
    const char* keepWhen = "";
    const char* keptReset = "";
    std::vector<Orphans> orphans = {};
};

// A database beside the history that holds the same addresses (favicons, top sites, omnibox
// shortcuts...): the rows of `table` whose `urlColumn` matches go, with what `cleanup` says.
struct CompanionStore {
    // CacheFolder: the cache folder of the data folder the history lies in (GNOME Web keeps its
    // favicons with its caches).
    enum class Base { HistoryFolder, ParentOfHistoryFolder, CacheFolder };
    Base base;
    const char* file;
    const char* table;
    const char* urlColumn;
    const char* idColumn;  // the key the matched rows are deleted by ("rowid" where there is no id)
    HistoryCleanup cleanup = {};
};

// How a browser's profiles are found below its data folder.
enum class ProfileRule {
    None,            // no profiles: the items are relative to the home folder
    LocalState,      // Chrome: the profiles named in "Local State"'s profile.info_cache
    // Firefox: the profile in use, as "installs.ini" or "profiles.ini" names it; without a
    // usable name there, the first entry whose name contains "default"; then every other
    // profile "profiles.ini" lists
    DefaultProfile,
    // GNOME Web, qutebrowser: the data folder is the one profile, its cache folder the profile's.
    DataFolder,
    // Falkon: every folder of the data folder is a profile; the one "profiles.ini" names to start
    // with comes first (core/browsers/FalkonProfiles.h).
    StartProfile,
    // Opera: the data folder itself is its one profile, once its "Local State" can be read
    DataFolderItself,
};

// Where the adult-history database lies.
struct HistoryLocation {
    // StartProfile: the first profile of each data folder by ProfileRule::StartProfile; each
    // further profile's database is a further history profile.
    enum class Base { Home, DataFolder, DefaultProfile, StartProfile };
    Base base = Base::Home;
    const char* path = nullptr;
};

// A folder a browser keeps its profiles in, and the folder that holds their caches (each
// profile's below it, by the profile's folder name). Home-relative. Firefox's "profiles.ini"
// and "installs.ini" lie in `profilesIniFolder` (null: in `folder` itself), and the profiles
// they name lie below it. A "*" between two "/" of `folder` stands for each real folder there
// (a Snap's revisions: "snap/brave/*/.config/...", where "current" is a link to one of them).
struct DataFolder {
    const char* folder;
    const char* cacheFolder = nullptr;
    const char* profilesIniFolder = nullptr;
};

// Where one browser keeps its data in one layout of the file system. Paths in the item and
// cache tables are relative to each profile folder (ProfileRule::None: the home); one that
// starts with "~/" is relative to the home, "%data/" to the profile's data folder, "%cache"
// names the profile's cache folder and "%cache/" starts in it. A home-relative path may start in an XDG base folder
// ("$XDG_CACHE_HOME/...").
struct BrowserLayout {
    const char* bundlePath = nullptr;  // a macOS path below the volume root; the browser is installed when it exists
    // Linux: installed when one of the commands is on the search path, a Flatpak or Snap of it
    // is installed, or one of its data folders is there.
    std::vector<const char*> commands = {};
    std::vector<const char*> flatpaks = {};  // application ids
    std::vector<const char*> snaps = {};     // snap names
    std::vector<DataFolder> dataFolders = {};
    // Only the data folders that are there, and owned by the home's owner, are read (each one
    // is an install of its own); otherwise the first is read whether or not it is there.
    bool presentDataFoldersOnly = false;
    std::vector<ItemRule> items = {};  // relative to each profile folder (ProfileRule::None: the home)
    std::vector<const char*> untickedItems = {};  // items that start unticked
    // A last item that gathers each profile's cache folders and shared ones (Chrome).
    const char* cachesItemName = nullptr;
    std::vector<const char*> profileCaches = {};  // relative to each profile folder
    std::vector<const char*> sharedCaches = {};   // home-relative
    // The cache folders of newer versions, after the first ones: per profile, then shared.
    std::vector<const char*> newerProfileCaches = {};
    std::vector<const char*> newerSharedCaches = {};
    // Items of the whole data folder (not of one profile), after the caches item; home-relative.
    std::vector<ItemRule> sharedItems = {};
    // An item of each profile, last, that removes the rows of the browser's history database
    // and the pages of its companion stores (every row matches) and keeps what the history
    // removal keeps (bookmarked places): its database is the profile's history database and its
    // size is that of `historyItemFiles` (profile-relative). None when `historyItemName` is null.
    const char* historyItemName = nullptr;
    std::vector<const char*> historyItemFiles = {};
    HistoryLocation history = {};
    // Folders of further profiles, each with its own history database (Safari 17): below
    // `historyProfilesFolder` (home-relative), one folder per profile named by its id, holding
    // `historyProfileDatabase`. A profile's name is the title of the row of the table
    // `bookmarks` whose `external_uuid` is the folder's name, in the first of
    // `profileNameDatabases` (home-relative) that has one; else the folder's name.
    const char* historyProfilesFolder = nullptr;
    const char* historyProfileDatabase = nullptr;
    std::vector<const char*> profileNameDatabases = {};
    // The files "Reset Browsers Preferences to Defaults" removes, relative to each profile
    // folder (ProfileRule::None: the home).
    std::vector<const char*> preferenceFiles = {};
    const char* extensionsFolder = nullptr;  // relative to each profile (ProfileRule::None: the home)
};

// How a browser's installed extensions are read.
enum class ExtensionsReader {
    BundleFiles,     // Safari: the files of its extensions folder
    Manifests,       // Chrome: each profile's Extensions/<id>/<version>/manifest.json
    AddonsDatabase,  // Firefox: each profile's extensions.json
};

// What an entry stands for beside its category.
enum class EntryRole {
    // A browser: a scan step and a category of its own, an extensions group, an "Adult History"
    // item, a place in the sweep's check for running browsers.
    Browser,
    // The application of the "Mail" category where a layout has one (Thunderbird in a Linux
    // home): its category comes from the Mail step; the guard and the process names know it.
    Mail,
};

// One entry of the browser registry.
struct Browser {
    EntryRole role = EntryRole::Browser;
    const char* categoryName;      // "Safari", "Chrome", "Firefox"
    const char* runningName;       // as the workspace names the running application
    std::vector<const char*> executables = {};  // process names that are this browser
    const char* panelName;         // its row in the running-browsers panel
    const char* adultHistoryName;  // its item in the "Adult History" category ("": none)
    const char* extensionsHeader;  // its header row in "Browser Extensions"
    // The image resource drawn for it: the category's image where it has no bundle, and the
    // bundle's stand-in where the bundle carries no image the window can read.
    const char* icon = "app-generic";
    // The category row's details text; null: the names of its items.
    const char* detailsText = nullptr;
    // Its place among the "Adult History" items, which go in this order, not the categories'.
    int adultHistoryPlace = 0;
    // Session files beside the history database that can reopen deleted pages; they go with
    // every adult-history removal. One that starts with "%cache/" lies in the cache folder of the
    // history's data folder (GNOME Web's page thumbnails).
    std::vector<const char*> historySessionFiles = {};
    // Whether the profile's session store files (Firefox's mozLz4 JSON) are cleaned of the
    // matching pages rather than removed.
    bool cleansSessionStore = false;
    HistoryTables historyTables = {};
    HistoryCleanup historyCleanup = {};
    std::vector<CompanionStore> companionStores = {};
    // Tables that name the pages a site's downloads came from and the site's own settings, which
    // only forgetting a site empties of its rows (the adult-history removal leaves them): the
    // same shape as the companion stores, their address column matched by its host.
    std::vector<CompanionStore> siteRowStores = {};
    // The rows that make a history row a bookmark (Firefox's moz_bookmarks and keywords); a site
    // forgotten with its bookmarks loses them, and its rows go whole.
    std::vector<HistoryCleanup::Dependent> bookmarkRows = {};
    ProfileRule profiles = ProfileRule::None;
    ExtensionsReader extensions = ExtensionsReader::BundleFiles;
    BrowserLayout mac = {};        // the macOS volume layout
    BrowserLayout linux = {};      // the Linux home layout
};

// The layout the browser's data is read from.
[[nodiscard]] const BrowserLayout& layoutOf(const Browser& browser, Layout layout = Layout::MacVolume);
// Whether the browser has any place in that layout (Safari has none on Linux, Chromium none on
// a macOS volume).
[[nodiscard]] bool existsIn(const Browser& browser, Layout layout);

} // namespace sweepora
