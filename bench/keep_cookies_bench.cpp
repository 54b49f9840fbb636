// The keep-aware clean of a Chrome "Cookies" database against its floor (the kept rows, found by
// their exact hosts, written into a fresh file of the same layout, synced and renamed over it)
// and against the clean without a keep list (the file deleted and an empty database of the same
// layout written in its place): all on copies of one deterministic database in today's layout;
// the program prints the median of RUNS runs of each, the ratios, and whether the kept rows
// are exactly the kept sites' rows.
//
//   keep_cookies_bench [COOKIES=100000] [KEPT_SITES=50] [RUNS=5] [DIR=/tmp]

#include "core/keep/stores/SiteStores.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sweepora;

namespace {

std::string schema()
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/chrome-Cookies.sql");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : "?");
        std::exit(2);
    }
}

// A site per 20 cookies, half of them set for the domain (".site"), with values and encrypted
// values of a browser's sizes.
std::string hostOf(std::size_t site, std::size_t cookie)
{
    const std::string name = "site" + std::to_string(site) + ".example";
    return cookie % 2 == 0 ? "." + name : (cookie % 3 == 0 ? "www." + name : name);
}

void writeDatabase(const std::string& path, std::size_t cookies)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "BEGIN");
    exec(db, schema());
    exec(db, "INSERT INTO meta VALUES ('version', '24'), ('last_compatible_version', '24')");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO cookies VALUES (?1, ?2, '', ?3, '', randomblob(?4), '/', ?1 + 31536000000000, 1, 1, "
                       "?1, 1, 1, 1, 0, 2, 443, ?1, 0, 0)",
                       -1, &insert, nullptr);
    for (std::size_t i = 0; i < cookies; ++i) {
        const std::string host = hostOf(i / 20, i % 20);
        const std::string name = "cookie_" + std::to_string(i % 20);
        sqlite3_bind_int64(insert, 1, 13300000000000000 + static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(insert, 2, host.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, 40 + static_cast<int>(i % 7) * 20);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// What a clean without a keep list leaves: the file removed, an empty one of the same layout.
void removeAndWriteEmpty(const std::string& path)
{
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "BEGIN");
    exec(db, schema());
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The floor of a keep-aware clean: the kept rows, found by their exact hosts, written into a
// fresh database of the same layout beside the file, synced, and renamed over it.
void writeKeptIntoFreshFile(const std::string& path, const std::vector<std::string>& keptHosts)
{
    const std::string fresh = path + ".fresh";
    fs::remove(fresh);
    sqlite3* db = nullptr;
    sqlite3_open(fresh.c_str(), &db);
    exec(db, "ATTACH DATABASE '" + path + "' AS old");
    exec(db, "BEGIN");
    exec(db, schema());
    std::string hosts;
    for (const auto& host : keptHosts)
        hosts += (hosts.empty() ? "'" : ", '") + host + "'";
    exec(db, "INSERT INTO main.cookies SELECT * FROM old.cookies WHERE host_key IN (" + hosts + ")");
    exec(db, "COMMIT");
    exec(db, "DETACH DATABASE old");
    sqlite3_close(db);
    fs::rename(fresh, path);
    const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)fsync(folder);
        close(folder);
    }
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::size_t rows(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    const std::size_t n = sqlite3_step(s) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(s, 0)) : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t cookies = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000;
    const std::size_t keptSites = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 50;
    const std::size_t runs = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 5;
    const fs::path dir = fs::path(argc > 4 ? argv[4] : "/tmp") / "sweepora-keep-bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "Default");
    const std::string original = (dir / "Cookies.original").string();
    writeDatabase(original, cookies);
    const std::string path = (dir / "Default" / "Cookies").string();

    // The keep list: every 100th site, matched as the keep list matches (the site or below it).
    std::set<std::string> kept;
    for (std::size_t i = 0; i < keptSites; ++i)
        kept.insert("site" + std::to_string(i * 100 % (cookies / 20)) + ".example");
    const KeepsHost keeps = [&kept](std::string_view host) {
        std::string h(host);
        if (!h.empty() && h.front() == '.')
            h.erase(0, 1);
        if (h.rfind("www.", 0) == 0)
            h.erase(0, 4);
        return kept.count(h) > 0;
    };

    std::vector<std::string> keptHosts;
    for (const auto& site : kept)
        for (const char* prefix : {".", "", "www."})
            keptHosts.push_back(prefix + site);

    std::vector<double> filterTimes, plainTimes, floorTimes;
    bool sameRows = true;
    for (std::size_t run = 0; run < runs; ++run) {
        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        sync();
        auto start = std::chrono::steady_clock::now();
        const SiteStoreResult result = filterSiteStore(SiteStoreKind::ChromeCookies, path, keeps);
        filterTimes.push_back(seconds(std::chrono::steady_clock::now() - start));
        sameRows = sameRows && result.outcome == SiteStoreResult::Outcome::Filtered &&
                   rows(path, "SELECT count(*) FROM cookies") == kept.size() * 20;

        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        sync();
        start = std::chrono::steady_clock::now();
        writeKeptIntoFreshFile(path, keptHosts);
        floorTimes.push_back(seconds(std::chrono::steady_clock::now() - start));
        sameRows = sameRows && rows(path, "SELECT count(*) FROM cookies") == kept.size() * 20;

        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        sync();
        start = std::chrono::steady_clock::now();
        removeAndWriteEmpty(path);
        plainTimes.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    const double filter = median(filterTimes);
    const double plain = median(plainTimes);
    const double floor = median(floorTimes);
    std::printf("cookies %zu, kept sites %zu, runs %zu, database %.1f MB\n", cookies, kept.size(), runs,
                static_cast<double>(fs::file_size(original)) / 1e6);
    std::printf("keep-aware filter:           %.4f s (median)\n", filter);
    std::printf("kept rows into a fresh file: %.4f s (median; the floor)\n", floor);
    std::printf("delete and write empty:      %.4f s (median)\n", plain);
    std::printf("filter / floor:              %.2f\n", filter / floor);
    std::printf("filter / delete:             %.2f\n", filter / plain);
    std::printf("kept rows are the kept sites': %s\n", sameRows ? "yes" : "NO");
    fs::remove_all(dir);
    return sameRows ? 0 : 1;
}
