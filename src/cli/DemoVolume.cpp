#include "cli/DemoVolume.h"

#include "cli/Commands.h"
#include "core/history/SessionStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sweepora::cli::demo {

void makeFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec)
        throw std::runtime_error("cannot create " + path + ": " + ec.message());
}

void writeFile(const std::string& path, std::string_view content)
{
    makeFolder(fs::path(path).parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeSizedFile(const std::string& path, std::size_t bytes)
{
    std::string content(bytes, '\0');
    std::uint32_t x = 2463534242u;
    for (auto& c : content) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>('a' + x % 26);
    }
    writeFile(path, content);
}

namespace {

void writeSqlite(const std::string& path, const char* sql)
{
    makeFolder(fs::path(path).parent_path().string());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill " + path + ": " + message);
}

void writeApplications(const Volume& v)
{
    for (const char* bundle : {"/Applications/Safari.app", "/Applications/Google Chrome.app",
                               "/Applications/Firefox.app", "/Applications/Mail.app",
                               "/Applications/Utilities/Adobe Flash Player Install Manager.app",
                               "/System/Library/CoreServices/Finder.app"}) {
        const std::string contents = joinPath(v.systemPath(bundle), "Contents");
        writeFile(joinPath(contents, "Info.plist"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key><string>" +
                      fileNameWithoutExtension(bundle) + "</string></dict></plist>\n");
        writeSizedFile(joinPath(contents, "MacOS/" + fileNameWithoutExtension(bundle)), 4096);
    }
}

void writeSafari(const Volume& v)
{
    writeSizedFile(v.home("Library/Cookies/Cookies.binarycookies"), 24'000);
    writeSizedFile(v.home("Library/Cookies/com.apple.Safari.SafeBrowsing.binarycookies"), 3'000);
    for (int i = 0; i < 12; ++i)
        writeSizedFile(v.home("Library/Caches/com.apple.Safari/fsCachedData/" + std::to_string(1000 + i)), 9'000 + i * 700);
    writeSizedFile(v.home("Library/Caches/com.apple.Safari/Cache.db"), 180'000);
    const std::string s = v.home("Library/Safari");
    writeSizedFile(joinPath(s, "HistoryIndex.sk"), 40'000);
    writeSizedFile(joinPath(s, "Bookmarks.plist"), 6'000);
    writeSizedFile(joinPath(s, "Downloads.plist"), 1'500);
    writeSizedFile(joinPath(s, "LastSession.plist"), 5'500);
    writeSizedFile(joinPath(s, "TopSites.plist"), 2'200);
    writeSizedFile(joinPath(s, "Touch Icons/apple.png"), 7'000);
    writeSizedFile(joinPath(s, "WebpageIcons/WebpageIcons.db"), 30'000);
    writeSizedFile(joinPath(s, "LocalStorage/https_www.example.com_0.localstorage"), 12'000);
    writeSizedFile(joinPath(s, "Databases/Databases.db"), 8'000);
    writeSizedFile(joinPath(s, "ReadingListArchives/1F2E/Page.webarchive"), 60'000);
    writeSizedFile(joinPath(s, "Form Values"), 2'000);
    writeSizedFile(joinPath(s, "SearchDescriptions.plist"), 900);
    writeSizedFile(joinPath(s, "Configurations.plist.signed"), 1'800);
    writeSizedFile(joinPath(s, "WebFeedSources.plist"), 700);
    // What Safari 14 and later keep in their sandbox container and beside their own folder.
    const std::string c = v.home("Library/Containers/com.apple.Safari/Data/Library");
    writeSizedFile(joinPath(c, "Cookies/Cookies.binarycookies"), 18'000);
    writeSizedFile(joinPath(c, "Caches/com.apple.Safari/Cache.db"), 120'000);
    writeSizedFile(joinPath(c, "Caches/com.apple.Safari/WebKitCache/Version 16/Records/5C1D/Resource/9A7E"), 34'000);
    writeSizedFile(joinPath(c, "WebKit/WebsiteData/LocalStorage/https_www.example.com_0.localstorage"), 9'000);
    writeSizedFile(joinPath(c, "WebKit/WebsiteData/IndexedDB/v1/https_mail.example.com_0/IndexedDB.sqlite3"), 14'000);
    writeSizedFile(joinPath(c, "WebKit/WebsiteDataStore/6F2A9C1B-83D4-4E0F-A6B1-2C3D4E5F6071/Origins/a1/b2/salt"), 100);
    writeSizedFile(joinPath(s, "Favicon Cache/favicons.db"), 26'000);
    writeSizedFile(joinPath(s, "Touch Icons Cache/Images/4B1C.png"), 5'000);
    writeSizedFile(joinPath(s, "RecentlyClosedTabs.plist"), 3'300);
}

void writeChrome(const Volume& v)
{
    const std::string data = v.home("Library/Application Support/Google/Chrome");
    writeFile(joinPath(data, "Local State"), R"({
  "browser": {"last_redirect_origin": ""},
  "profile": {
    "info_cache": {
      "Default": {"name": "Person 1", "avatar_icon": "chrome://theme/IDR_PROFILE_AVATAR_26"},
      "Profile 1": {"name": "Work", "avatar_icon": "chrome://theme/IDR_PROFILE_AVATAR_3"}
    },
    "last_used": "Default"
  }
}
)");
    for (const char* profile : {"Default", "Profile 1"}) {
        const std::string f = joinPath(data, profile);
        for (const char* file : {"Cookies", "Cookies-journal", "Visited Links",
                                 "History Provider Cache", "Login Data", "Login Data-journal", "Last Session",
                                 "Last Tabs", "Favicons", "Favicons-journal", "Top Sites", "Top Sites-journal",
                                 "Web Data", "Web Data-journal", "Current Session", "Current Tabs"})
            writeSizedFile(joinPath(f, file), 6'000);
        writeFile(joinPath(f, "Preferences"), R"({"browser":{"show_home_button":true},"homepage":"https://www.example.com/"})");
        writeSizedFile(joinPath(f, "Session Storage/000003.log"), 4'000);
        writeSizedFile(joinPath(f, "Local Storage/leveldb/000005.ldb"), 16'000);
        writeSizedFile(joinPath(f, "IndexedDB/https_mail.example.com_0.indexeddb.leveldb/000004.log"), 22'000);
        writeSizedFile(joinPath(f, "databases/Databases.db"), 5'000);
        writeSizedFile(joinPath(f, "File System/000/t/00/00000000"), 3'000);
        writeSizedFile(joinPath(f, "Pepper Data/Shockwave Flash/WritableRoot/settings.sol"), 1'000);
        writeSizedFile(joinPath(f, "Storage/ext/abc/def/QuotaManager"), 2'000);
        writeSizedFile(joinPath(f, "Application Cache/Cache/data_0"), 45'000);
        writeSizedFile(joinPath(f, "GPUCache/data_1"), 30'000);
        // What a current Chrome writes beside them.
        for (const char* file : {"Network/Cookies", "Network/Cookies-journal", "Login Data For Account",
                                 "Affiliation Database", "Account Web Data", "Shortcuts", "Network Action Predictor",
                                 "DIPS", "Trust Tokens", "Reporting and NEL", "Network Persistent State",
                                 "heavy_ad_intervention_opt_out.db", "WebStorage/QuotaManager", "Safe Browsing Cookies"})
            writeSizedFile(joinPath(f, file), 6'000);
        writeSizedFile(joinPath(f, "Sessions/Session_13380000000000000"), 21'000);
        writeSizedFile(joinPath(f, "Sessions/Tabs_13380000000000000"), 11'000);
        writeSizedFile(joinPath(f, "Sessions_Encrypted/Session_13380000000000000"), 22'000);
        writeSizedFile(joinPath(f, "Service Worker/CacheStorage/cdfa95d6/index.txt"), 1'000);
        writeSizedFile(joinPath(f, "Service Worker/Database/000003.log"), 2'000);
        writeSizedFile(joinPath(f, "Site Characteristics Database/000003.log"), 500);
        writeSizedFile(joinPath(f, "DawnGraphiteCache/data_1"), 27'000);
        writeSizedFile(joinPath(f, "Code Cache/js/index"), 4'500);
    }
    writeSizedFile(joinPath(data, "segmentation_platform/ukm_db"), 49'000);
    writeSizedFile(joinPath(data, "GPUPersistentCache/GPUCache/cache.db"), 4'000);
    for (int i = 0; i < 20; ++i)
        writeSizedFile(v.home("Library/Caches/Google/Chrome/Default/Cache/f_" + std::to_string(100 + i)), 15'000 + i * 900);
}

void writeFirefox(const Volume& v)
{
    const std::string profiles = v.home("Library/Application Support/Firefox/Profiles");
    const std::string d = joinPath(profiles, "q8x2m1vd.default-release");
    makeFolder(d);
    for (const char* file : {"cookies.sqlite", "webappsstore.sqlite", "logins.json", "key3.db",
                             "sessionCheckpoints.json", "formhistory.sqlite", "persdict.dat", "permissions.sqlite",
                             "content-prefs.sqlite", "cert8.db", "secmod.db", "mimeTypes.rdf"})
        writeSizedFile(joinPath(d, file), 5'000);
    // Firefox's backups of the session: the last one holds a tab closed on a page of the word list.
    const std::string backup = R"({"version":["sessionrestore",1],"windows":[{"tabs":[{"entries":[)"
                               R"({"url":"https://www.example.org/","title":"Example"}],"index":1}],"selected":1,)"
                               R"("_closedTabs":[{"state":{"entries":[{"url":"https://www.xvideos.com/video71234/",)"
                               R"("title":"Video"}],"index":1}}]}]})";
    makeFolder(joinPath(d, "sessionstore-backups"));
    writeFile(joinPath(d, "sessionstore-backups/recovery.jsonlz4"), encodeMozLz4(backup));
    writeFile(joinPath(d, "sessionstore-backups/previous.jsonlz4"), encodeMozLz4(backup));
    writeFile(joinPath(d, "prefs.js"), "user_pref(\"browser.startup.homepage\", \"https://www.example.org/\");\n");
    writeFile(joinPath(d, "user.js"), "user_pref(\"privacy.donottrackheader.enabled\", true);\n");
    writeFile(joinPath(d, "xulstore.json"), R"({"chrome://browser/content/browser.xhtml":{"main-window":{"width":"1280"}}})");
    writeSizedFile(joinPath(d, "searchplugins/duckduckgo.xml"), 1'200);
    writeFile(v.home("Library/Application Support/Firefox/profiles.ini"),
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/q8x2m1vd.default-release\nDefault=1\n");
    writeSizedFile(v.home("Library/Caches/Firefox/Profiles/q8x2m1vd.default-release/cache2/entries/A1B2C3"), 40'000);
    writeSizedFile(v.home("Library/Caches/Mozilla/updates/Applications/Firefox/updates/0/update.status"), 100);
    writeSizedFile(v.home("Library/Application Support/Firefox/Crash Reports/InstallTime20240101"), 200);
    // What a current Firefox writes beside them.
    for (const char* file : {"logins.db", "key4.db", "cert9.db", "storage.sqlite", "bounce-tracking-protection.sqlite",
                             "protections.sqlite", "cookies.sqlite-wal"})
        writeSizedFile(joinPath(d, file), 5'000);
    writeSizedFile(joinPath(d, "storage/default/https+++www.example.org/ls/data.sqlite"), 6'000);
    writeSizedFile(joinPath(d, "storage/ls-archive.sqlite"), 9'000);
    writeFile(joinPath(d, "sessionstore.jsonlz4"),
              encodeMozLz4(R"({"version":["sessionrestore",1],"windows":[{"tabs":[{"entries":[)"
                           R"({"url":"https://www.example.org/","title":"Example"}],"index":1}],"selected":1}]})"));
}

void writeMailAndFlash(const Volume& v)
{
    const std::string c = v.home("Library/Containers/com.apple.mail/Data/Library");
    writeSizedFile(joinPath(c, "Mail Downloads/4A1C/Invoice 2026-11.pdf"), 85'000);
    writeSizedFile(joinPath(c, "Caches/com.apple.mail/Cache.db"), 64'000);
    writeSizedFile(joinPath(c, "Logs/Mail/connection.log"), 3'000);
    writeSizedFile(joinPath(c, "WebKit/WebsiteData/LocalStorage/file__0.localstorage"), 4'000);
    writeSizedFile(joinPath(c, "Saved Application State/com.apple.mail.savedState/data.data"), 9'000);
    writeSizedFile(v.home("Library/Preferences/Macromedia/Flash Player/#SharedObjects/X7Q2/example.com/settings.sol"), 600);
    writeSizedFile(v.home("Library/Caches/Adobe/Flash Player/AssetCache/1A2B/cache.swz"), 25'000);
}

void writeSystem(const Volume& v)
{
    writeSizedFile(v.home("Library/Caches/com.apple.nsurlsessiond/Downloads/blob"), 50'000);
    writeSizedFile(v.home("Library/Caches/com.spotify.client/Data/00/0a1b2c3d.file"), 120'000);
    writeSizedFile(v.home("Library/Logs/DiagnosticReports/Finder_2026-12-01-101010.ips"), 7'000);
    writeSizedFile(v.home("Library/Logs/com.apple.wifi/wifi.log"), 3'000);
    const std::string k = v.home("Library/Containers");
    writeSizedFile(joinPath(k, ".DS_Store"), 6'148);
    for (const char* app : {"com.apple.Notes", "com.apple.Preview", "com.apple.news", "com.tinyspeck.slackmacgap"}) {
        const std::string lib = joinPath(joinPath(k, app), "Data/Library");
        writeSizedFile(joinPath(lib, "Caches/Cache.db"), 20'000);
        writeSizedFile(joinPath(lib, "Caches/com.apple.metal/shaders.bin"), 11'000);
        writeSizedFile(joinPath(lib, "Logs/app.log"), 2'500);
    }
    makeFolder(joinPath(k, "com.apple.calculator/Data/Library/Preferences"));
    const std::string p = v.home("Library/Preferences");
    writeSqlite(joinPath(p, "com.apple.LaunchServices.QuarantineEventsV2"), R"(
CREATE TABLE LSQuarantineEvent (LSQuarantineEventIdentifier TEXT PRIMARY KEY NOT NULL,
  LSQuarantineTimeStamp REAL, LSQuarantineAgentBundleIdentifier TEXT, LSQuarantineAgentName TEXT,
  LSQuarantineDataURLString TEXT, LSQuarantineSenderName TEXT, LSQuarantineSenderAddress TEXT,
  LSQuarantineTypeNumber INTEGER, LSQuarantineOriginTitle TEXT, LSQuarantineOriginURLString TEXT,
  LSQuarantineOriginAlias BLOB);
INSERT INTO LSQuarantineEvent VALUES ('5D1F0C2A-0000-4000-8000-000000000001', 786000000.0, 'com.apple.Safari',
  'Safari', 'https://download.example.com/tool.dmg', NULL, NULL, 0, NULL, 'https://www.example.com/', NULL);
INSERT INTO LSQuarantineEvent VALUES ('5D1F0C2A-0000-4000-8000-000000000002', 786100000.0, 'com.google.Chrome',
  'Google Chrome', 'https://cdn.example.net/photos.zip', NULL, NULL, 0, NULL, 'https://photos.example.net/', NULL);
)");
    writeSizedFile(joinPath(p, "com.apple.LaunchServices.QuarantineEventsV2-shm"), 32'768);
    writeSizedFile(joinPath(p, "com.apple.LaunchServices.QuarantineEventsV2-wal"), 8'000);
    writeFile(joinPath(p, "com.apple.finder.plist"), "<plist version=\"1.0\"><dict/></plist>\n");
    const std::string t = v.home(".Trash");
    writeSizedFile(joinPath(t, "Old Resume.pages"), 210'000);
    writeSizedFile(joinPath(t, "Holiday Photos/IMG_0001.jpg"), 350'000);
    writeSizedFile(joinPath(t, "Holiday Photos/IMG_0002.jpg"), 290'000);
    writeSizedFile(joinPath(t, ".DS_Store"), 6'148);
    writeSizedFile(v.home("Documents/Notes.txt"), 1'000);  // the user's own file, never listed
}

} // namespace

void writeBaseVolume(const Volume& volume)
{
    writeApplications(volume);
    writeSafari(volume);
    writeChrome(volume);
    writeFirefox(volume);
    writeMailAndFlash(volume);
    writeSystem(volume);
}

} // namespace sweepora::cli::demo

namespace sweepora::cli {

namespace {

// The sample is written only where it can overwrite nothing: a folder that does not exist yet
// or an empty one. Returns why the folder is refused, or nothing.
std::optional<std::string> whyNotWritable(fs::path dir)
{
    if (!dir.has_filename())  // "link/" would be read through the link
        dir = dir.parent_path();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (st.type() == fs::file_type::not_found)
        return std::nullopt;
    if (ec)
        return "cannot be read (" + ec.message() + ")";
    if (fs::is_symlink(st))
        return "is a symbolic link";
    if (!fs::is_directory(st))
        return "exists and is not a folder";
    const bool empty = fs::is_empty(dir, ec);
    if (ec)
        return "cannot be read (" + ec.message() + ")";
    if (!empty)
        return "exists and is not empty";
    return std::nullopt;
}

} // namespace

int runDemoVolume(const std::string& dir, const std::optional<std::string>& user)
{
    try {
        const fs::path root = fs::absolute(dir);
        if (const auto why = whyNotWritable(root.lexically_normal())) {
            std::cerr << "sweepora demo-volume: " << dir << " " << *why << "; nothing was written\n";
            return kExitError;
        }
        const Volume volume(root.string(), user.value_or(Volume::currentLoginName()));
        demo::writeBaseVolume(volume);
        demo::writeExtensions(volume);
        demo::writeHistories(volume);
        std::cerr << "Wrote a sample volume for " << volume.user() << " to " << volume.root() << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        std::cerr << "sweepora demo-volume: " << e.what() << "\n";
        return kExitError;
    }
}

} // namespace sweepora::cli
