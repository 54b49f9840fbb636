// Forgetting one site in a Chrome profile of many: ROWS history rows (with a visit each) and ROWS
// cookies over many sites, and a simple cache of ENTRIES entries, one in a hundred of each the
// forgotten site's. `make` writes the profile; `run` forgets the site through the program's own
// core and prints the time; run_forget.sh times the same removal by hand (sqlite3 and rm) on a
// second copy.
//
//   forget_bench make DIR [ROWS] [ENTRIES]
//   forget_bench run DIR

#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserTable.h"
#include "core/forget/SiteForget.h"
#include "core/files/PosixFileManager.h"
#include "core/system/SystemLog.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using namespace sweepora;
namespace fs = std::filesystem;

namespace {

// Shared by both modes: hostOf() writes this host into the profile and run() builds its match from
// it, so the two must agree or nothing would be found to forget.
const char* kSite = "forgotten.example";

std::string schema(const std::string& name)
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name + ".sql");
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes several statements in one string, which lets the callers put BEGIN before a whole schema.
// An SQL error ends the program with status 1, so no half-made profile gets timed.
void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::cerr << (error ? error : "?") << '\n';
        std::exit(1);
    }
}

// 200 gives forgotten.example and 5001 gives site1.example. Multiples of 100 never reach the
// second form, so the other rows spread over at most 4950 hosts.
std::string hostOf(long i)
{
    return i % 100 == 0 ? std::string(kSite) : "site" + std::to_string(i % 5000) + ".example";
}

void make(const std::string& dir, long rows, long entries)
{
    const std::string profile = dir + "/home/.config/chromium/Default";
    fs::create_directories(profile);
    sqlite3* db = nullptr;
    sqlite3_open((profile + "/History").c_str(), &db);
    // The schema and all rows share one transaction; without it SQLite would commit, and sync,
    // after every insert.
    exec(db, "BEGIN;" + schema("chrome-History"));
    sqlite3_stmt* url = nullptr;
    // The id is set by hand to the loop's number, so that the visit below can point at its address
    // without asking for the last row id.
    sqlite3_prepare_v2(db, "INSERT INTO urls (id, url, title, visit_count, last_visit_time) VALUES (?1, ?2, 'page', 1, 13300000000000000)", -1, &url, nullptr);
    sqlite3_stmt* visit = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO visits (url, visit_time, transition) VALUES (?1, 13300000000000000, 805306368)", -1, &visit, nullptr);
    for (long i = 1; i <= rows; ++i) {
        const std::string address = "https://" + hostOf(i) + "/page/" + std::to_string(i);
        sqlite3_bind_int64(url, 1, i);
        sqlite3_bind_text(url, 2, address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(url);
        // A stepped statement must be reset before it takes new bindings. Reset keeps the old
        // ones, hence the SQLITE_TRANSIENT copy of a string that dies with this pass.
        sqlite3_reset(url);
        sqlite3_bind_int64(visit, 1, i);
        sqlite3_step(visit);
        sqlite3_reset(visit);
    }
    // Statements go before the connection: sqlite3_close refuses to close while one is still open.
    sqlite3_finalize(url);
    sqlite3_finalize(visit);
    exec(db, "COMMIT");
    sqlite3_close(db);
    sqlite3_open((profile + "/Cookies").c_str(), &db);
    exec(db, "BEGIN;" + schema("chrome-Cookies"));
    sqlite3_stmt* cookie = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO cookies VALUES (13300000000000000, ?1, '', ?2, 'value', x'', '/', 13400000000000000, 0, 0, 13300000000000000, 1, 1, 1, 0, 1, 80, 0, 0, 0)", -1, &cookie, nullptr);
    for (long i = 1; i <= rows; ++i) {
        // The leading dot is how Chrome stores a cookie set for a whole domain, so the match has
        // to see past it to the host.
        const std::string host = "." + hostOf(i);
        const std::string name = "c" + std::to_string(i);
        sqlite3_bind_text(cookie, 1, host.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(cookie, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(cookie);
        sqlite3_reset(cookie);
    }
    sqlite3_finalize(cookie);
    exec(db, "COMMIT");
    sqlite3_close(db);
    // The simple cache: its fake index, its real index, one file per entry with the key after the header.
    const std::string cache = dir + "/home/.cache/chromium/Default/Cache/Cache_Data";
    fs::create_directories(cache + "/index-dir");
    std::ofstream(cache + "/index") << std::string(24, '\0');
    std::ofstream(cache + "/index-dir/the-real-index") << std::string(64, '\0');
    // Counts from 0, unlike the rows: 20000 entries give the forgotten site 200 of them, numbers
    // 0, 100 and so on to 19900.
    for (long i = 0; i < entries; ++i) {
        const std::string host = hostOf(i);
        const std::string key = "1/0/_dk_https://" + host + " https://" + host + " https://" + host + "/asset/" + std::to_string(i);
        std::string header(20, '\0');
        const unsigned long long magic = 0xfcfb6d1ba7725c30ull;
        // Shifting puts the lowest byte first whatever the machine's byte order: header[0] is 0x30
        // and header[7] is 0xfc.
        for (int b = 0; b < 8; ++b)
            header[b] = static_cast<char>((magic >> (8 * b)) & 0xff);
        header[4 + 4] = 5;
        // The key's length, lowest byte first, in bytes 12 to 15. Entry 100 has a key of 95
        // characters, so byte 12 is 0x5f and the next three are 0.
        for (int b = 0; b < 4; ++b)
            header[12 + b] = static_cast<char>((key.size() >> (8 * b)) & 0xff);
        char name[32];
        // The multiplier is odd, so different entries get different names; entry 1 becomes
        // 000000009e3779b1_0. The name says nothing of the site, which stands only in the key
        // inside the file.
        std::snprintf(name, sizeof name, "%016lx_0", static_cast<unsigned long>(i) * 2654435761ul);
        std::ofstream(cache + "/" + name, std::ios::binary) << header << key << std::string(1500, 'b');
    }
    std::cout << rows << " history rows, " << rows << " cookies, " << entries << " cache entries; one in a hundred "
              << kSite << "'s\n";
}

int run(const std::string& dir)
{
    // Made absolute and normalised once, because the volume, the grant and every path below are
    // built from this same string.
    const std::string home = fs::absolute(dir + "/home").lexically_normal().string();
    Volume volume = Volume::linuxHome("/", home, Volume::currentLoginName());
    PosixFileManager files;
    files.useHome(volume.openHome());
    files.addGrant(home);
    CapturingLog log;
    // The null stands where the history bench passes its word list; here the rows are chosen by
    // the site match instead.
    HistoryRemoval history(nullptr, files, log);
    const std::string profile = home + "/.config/chromium/Default";
    // Built by hand in the shape of a scan's result, so that no scan is needed: one item holds
    // both databases, the other the profile's cache folder.
    auto category = std::make_shared<ScanCategory>();
    category->name = "Chromium";
    category->browser = &chromiumBrowser();
    auto item = std::make_shared<ScanItem>();
    item->name = "History (Person 1)";
    item->content = FileItem{{profile + "/History", profile + "/Cookies"}};
    auto caches = std::make_shared<ScanItem>();
    caches->name = "Browser Caches";
    caches->content = FileItem{{home + "/.cache/chromium/Default"}};
    category->items = ItemList{item, caches};
    // The keep list serves here only as a host matcher: the site on it is the one to be removed,
    // not kept.
    const SiteMatch match(KeepList({kSite}));
    SiteForget forget(match, files, history, home);
    // Only the call to forget() lies between the two clock readings; the setup above and the
    // printing below are not counted.
    const auto start = std::chrono::steady_clock::now();
    const ForgetReport report = forget.forget({category});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& change : report.changes)
        std::cout << describe(change.how) << ": " << change.path << " (" << change.what << ")\n";
    for (const auto& left : report.notCleaned)
        std::cout << "left: " << left.path << ": " << left.reason << '\n';
    std::printf("forgot %s in %.3f s\n", kSite, seconds);
    return report.notCleaned.empty() ? 0 : 1;
}

} // namespace

// The mode counts only when a DIR follows it, so `make` alone prints the usage and returns 2. A
// run that left something uncleaned returns 1.
int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make")
        make(argv[2], argc > 3 ? std::stol(argv[3]) : 100000, argc > 4 ? std::stol(argv[4]) : 20000);
    else if (mode == "run")
        return run(argv[2]);
    else {
        std::cerr << "usage: forget_bench make DIR [ROWS] [ENTRIES] | forget_bench run DIR\n";
        return 2;
    }
    return 0;
}
