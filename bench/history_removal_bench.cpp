// The history removal against its floor and against the plain reference. One deterministic
// Chrome-like profile (a "History" with Chrome's "urls" and "visits" tables and indexes, about
// one address in a hundred adult, and its "Favicons" and "Top Sites" stores) is copied afresh
// for each run of the removal, which cleans every store and rebuilds each one that lost rows.
// The floor is each rewritten file read and written once, synced and renamed. The references
// are a LIKE query per word and a DELETE per id on the history's urls, and the same plain way
// doing the removal's whole job (every store, its dependent rows, a VACUUM each). The program
// prints the times, the ratios, and whether all left the same rows.
//
//   history_removal_bench [ROWS=200000] [WORDS=1000] [DIR=/tmp]
//
// SWEEPORA_BENCH_RUNS=N times the removal and the floor N times (medians);
// SWEEPORA_BENCH_NO_REFERENCE=1 skips the references; SWEEPORA_BENCH_KEEP=DIR keeps a copy of
// each rewritten file there.

#include "../tests/support/HistoryFixtures.h"

#include "core/history/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/files/PosixFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace sweepora;

namespace {

struct Rng {
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    std::uint64_t next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    std::string letters(std::size_t min, std::size_t max)
    {
        std::string s;
        const std::size_t n = min + below(max - min + 1);
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>('a' + below(26));
        return s;
    }
};

// The shipped list, topped up with made-up fragments of the same shape.
WordList benchWords(std::size_t count, Rng& rng)
{
    WordList words;
    if (const auto shipped = loadWordList(std::string(SWEEPORA_RESOURCE_DIR) + "/adultWord.plist"))
        words = *shipped;
    while (words.size() < count)
        words.push_back(rng.letters(5, 10) + (rng.below(4) == 0 ? "cam" : "tube"));
    words.resize(count);
    return words;
}

void writeDatabase(const std::string& path, std::size_t rows, const WordList& words, Rng& rng)
{
    test::createDatabase(path, cli::kChromeHistorySchema);
    test::Db db(path);
    db.exec("BEGIN");
    std::vector<std::string> hosts;
    for (int i = 0; i < 4000; ++i)
        hosts.push_back((rng.below(3) ? "www." : "") + rng.letters(4, 12) + (rng.below(2) ? ".com" : ".co.uk"));
    sqlite3_stmt* url = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO urls (url, title, visit_count, typed_count, last_visit_time) "
                                 "VALUES (?1, ?2, 1, 0, ?3)", -1, &url, nullptr);
    sqlite3_stmt* visit = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO visits (url, visit_time, transition) VALUES (?1, ?2, 805306368)", -1,
                       &visit, nullptr);
    for (std::size_t i = 0; i < rows; ++i) {
        std::string address = "https://" + hosts[rng.below(hosts.size())] + "/" + rng.letters(3, 9) + "/" +
                              rng.letters(4, 16) + "?id=" + std::to_string(rng.next() % 1000000);
        if (rng.below(100) == 0)  // about one page in a hundred is adult
            address = "https://www." + words[rng.below(std::min<std::size_t>(words.size(), 300))] + ".com/video/" +
                      std::to_string(i);
        sqlite3_bind_text(url, 1, address.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(url, 2, "A page title", -1, SQLITE_STATIC);
        sqlite3_bind_int64(url, 3, 13'380'000'000'000'000 + static_cast<std::int64_t>(i) * 1'000'000);
        sqlite3_step(url);
        sqlite3_reset(url);
        sqlite3_bind_int64(visit, 1, sqlite3_last_insert_rowid(db.get()));
        sqlite3_bind_int64(visit, 2, 13'380'000'000'000'000 + static_cast<std::int64_t>(i) * 1'000'000);
        sqlite3_step(visit);
        sqlite3_reset(visit);
    }
    sqlite3_finalize(url);
    sqlite3_finalize(visit);
    db.exec("COMMIT");
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

std::string fixtureSchema(const char* name)
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name + ".sql");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stores beside a Chrome history that the removal cleans with the same words: an icon
// mapping for every page over 5,000 icons, and twenty top sites, in today's layouts.
void writeCompanions(const std::string& history)
{
    const std::string folder = fs::path(history).parent_path().string();
    const test::Db favicons(folder + "/Favicons");
    favicons.exec(fixtureSchema("chrome-Favicons"));
    favicons.exec("ATTACH DATABASE '" + history + "' AS h");
    favicons.exec("BEGIN");
    favicons.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                  "INSERT INTO favicons (id, url) SELECT i, 'https://icons.example/' || i || '.ico' FROM n");
    favicons.exec("INSERT INTO favicon_bitmaps (icon_id, image_data) SELECT id, randomblob(600) FROM favicons");
    favicons.exec("INSERT INTO icon_mapping (page_url, icon_id) SELECT url, id % 5000 + 1 FROM h.urls");
    favicons.exec("COMMIT");
    favicons.exec("DETACH DATABASE h");
    const test::Db topSites(folder + "/Top Sites");
    topSites.exec(fixtureSchema("chrome-TopSites"));
    topSites.exec("ATTACH DATABASE '" + history + "' AS h");
    topSites.exec("INSERT INTO top_sites SELECT url, id, title FROM h.urls WHERE id % 10000 = 0");
    topSites.exec("DETACH DATABASE h");
}

// The plain way to do the removal's whole job on the same stores: per word, the rows of each
// store whose address matches; a DELETE per row (a history row with its visits); the icons no
// mapping uses; then a VACUUM of each store, so that no deleted byte stays.
void referenceWholeJob(const std::string& folder, const WordList& words)
{
    struct Store {
        const char* file;
        const char* table;
        const char* column;
        const char* dependent;  // deletes what points at the row ?1, or null
        const char* afterwards; // run once the rows are gone, or null
    };
    const Store stores[] = {
        {"History", "urls", "url", "DELETE FROM visits WHERE url = ?1", nullptr},
        {"Favicons", "icon_mapping", "page_url", nullptr,
         "DELETE FROM favicon_bitmaps WHERE icon_id NOT IN (SELECT icon_id FROM icon_mapping);"
         "DELETE FROM favicons WHERE id NOT IN (SELECT icon_id FROM icon_mapping)"},
        {"Top Sites", "top_sites", "url", nullptr, nullptr},
    };
    for (const Store& store : stores) {
        const test::Db db(folder + "/" + store.file);
        const std::string select =
            std::string("SELECT rowid FROM ") + store.table + " WHERE " + store.column + " LIKE '%' || ?1 || '%'";
        std::vector<std::string> deletes{std::string("DELETE FROM ") + store.table + " WHERE rowid = ?1"};
        if (store.dependent)
            deletes.insert(deletes.begin(), store.dependent);
        std::vector<std::int64_t> ids;
        for (const auto& word : words) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db.get(), select.c_str(), -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(s) == SQLITE_ROW)
                    ids.push_back(sqlite3_column_int64(s, 0));
            }
            sqlite3_finalize(s);
        }
        for (const auto id : ids) {
            for (const auto& sql : deletes) {
                sqlite3_stmt* s = nullptr;
                if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
                    sqlite3_bind_int64(s, 1, id);
                    (void)sqlite3_step(s);
                }
                sqlite3_finalize(s);
            }
        }
        if (store.afterwards)
            db.exec(store.afterwards);
        db.exec("VACUUM");
    }
}

// The floor of a rebuild: the file read and written once into a new file beside it, synced and
// renamed over it, as `dd bs=1M conv=fsync` and `mv` would; returns the seconds it took.
double writeOnceFloor(const std::string& path)
{
    const std::string copy = path + ".floor";
    const auto start = std::chrono::steady_clock::now();
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(1 << 20);
    ssize_t n = 0;
    while (in >= 0 && out >= 0 && (n = read(in, block.data(), block.size())) > 0)
        if (write(out, block.data(), static_cast<std::size_t>(n)) != n)
            break;
    if (out >= 0) {
        (void)fsync(out);
        close(out);
    }
    if (in >= 0)
        close(in);
    fs::rename(copy, path);
    return seconds(std::chrono::steady_clock::now() - start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv)
{
    const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200'000;
    const std::size_t wordCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000;
    const fs::path dir = fs::path(argc > 3 ? argv[3] : "/tmp") / "sweepora-history-bench";
    const char* runsText = std::getenv("SWEEPORA_BENCH_RUNS");
    const int runs = std::max(1, runsText ? std::atoi(runsText) : 1);
    fs::remove_all(dir);
    fs::create_directories(dir);

    Rng rng;
    const auto words = benchWords(wordCount, rng);
    // One pristine profile (the history and its companion stores); every run works on copies.
    const fs::path pristine = dir / "pristine";
    fs::create_directories(pristine);
    writeDatabase((pristine / "History").string(), rows, words, rng);
    writeCompanions((pristine / "History").string());
    const char* const stores[] = {"History", "Favicons", "Top Sites"};
    const auto copyStores = [&](const fs::path& to, bool companions) {
        fs::create_directories(to);
        for (const char* store : stores) {
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(to / (std::string(store) + suffix));
            if (companions || std::string_view(store) == "History")
                fs::copy_file(pristine / store, to / store);
        }
        sync();  // the copies on disk before anything is timed
    };

    // The removal works below a home folder it holds open, under a grant, as in the program.
    const Volume volume((dir / "volume").string(), "bench");
    const fs::path profile = volume.home("Library/Application Support/Google/Chrome/Default");
    const std::string fast = (profile / "History").string();
    fs::create_directories(profile);
    PosixFileManager fileManager;
    fileManager.useHome(volume.openHome());
    fileManager.addGrant(volume.homeUrl());
    CapturingLog log;
    HistoryRemoval removal(std::make_shared<const WordList>(words), fileManager, log);
    std::vector<double> times;
    std::vector<std::string> rewritten;
    for (int run = 0; run < runs; ++run) {
        copyStores(profile, true);
        struct stat before[3] {};
        for (int i = 0; i < 3; ++i)
            (void)stat((profile / stores[i]).c_str(), &before[i]);
        const auto start = std::chrono::steady_clock::now();
        removal.deleteChromeAdultHistory(fast);
        times.push_back(seconds(std::chrono::steady_clock::now() - start));
        rewritten.clear();
        for (int i = 0; i < 3; ++i) {
            struct stat after {};
            if (stat((profile / stores[i]).c_str(), &after) == 0 && after.st_ino != before[i].st_ino)
                rewritten.push_back((profile / stores[i]).string());
        }
    }
    const double fastTime = median(times);
    // The floor: each file the removal rewrote, read and written once with its sync, one after
    // another (the removal's own result files, so the same sizes).
    std::vector<double> floors;
    for (int run = 0; run < runs; ++run) {
        sync();
        double floor = 0;
        for (const auto& file : rewritten)
            floor += writeOnceFloor(file);
        floors.push_back(floor);
    }
    const double floorTime = median(floors);
    std::printf("rows %zu, words %zu, runs %d\n", rows, words.size(), runs);
    std::printf("removal   %.3f s (every store, rebuilt), %zu files rewritten\n", fastTime, rewritten.size());
    std::printf("floor     %.3f s (each rewritten file read and written once, synced, renamed)\n", floorTime);
    std::printf("removal / floor %.2fx\n", fastTime / floorTime);
    if (const char* keep = std::getenv("SWEEPORA_BENCH_KEEP")) {
        // The rewritten files, for a script that measures its own floor of them.
        fs::create_directories(keep);
        for (const auto& file : rewritten)
            fs::copy_file(file, fs::path(keep) / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    }
    if (std::getenv("SWEEPORA_BENCH_NO_REFERENCE"))  // for profiling the removal alone
        return 0;

    const std::string plain = (dir / "reference" / "History").string();
    const fs::path whole = dir / "whole-job";
    copyStores(fs::path(plain).parent_path(), false);
    copyStores(whole, true);
    auto start = std::chrono::steady_clock::now();
    test::referenceRemove(plain, "urls", words, /*relaxed=*/false);
    const double plainTime = seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    referenceWholeJob(whole.string(), words);
    const double wholeTime = seconds(std::chrono::steady_clock::now() - start);

    const auto fastLeft = test::remainingIds(fast, "urls");
    const auto plainLeft = test::remainingIds(plain, "urls");
    const bool same = fastLeft == plainLeft && fastLeft == test::remainingIds((whole / "History").string(), "urls");
    std::printf("deleted   %zu rows\n", rows - fastLeft.size());
    std::printf("reference %.3f s (a LIKE query per word on the history's urls, a DELETE per row)\n"
                "ratio     %.0fx\n"
                "reference doing the whole job (every store, its dependent rows, a VACUUM each) %.3f s\n"
                "ratio     %.0fx\nsame rows %s\n",
                plainTime, plainTime / fastTime, wholeTime, wholeTime / fastTime, same ? "yes" : "NO");
    fs::remove_all(dir);
    return same ? 0 : 1;
}
