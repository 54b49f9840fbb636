// The history removal against the plain reference (a LIKE query per word, a DELETE per id) on
// a Chrome-like "urls" table, and against the same plain way doing the removal's whole job (every
// store, its dependent rows, a VACUUM each): all run on copies of one deterministic database; the
// program prints the times, the ratios, and whether all left the same rows.
//
//   history_removal_bench [ROWS=200000] [WORDS=1000] [DIR=/tmp]

#include "../tests/support/HistoryFixtures.h"

#include "core/adult/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/platform/PosixFileManager.h"

#include <fcntl.h>
#include <unistd.h>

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

int main(int argc, char** argv)
{
    const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200'000;
    const std::size_t wordCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000;
    const fs::path dir = fs::path(argc > 3 ? argv[3] : "/tmp") / "sweepora-history-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);

    Rng rng;
    const auto words = benchWords(wordCount, rng);
    const std::string original = (dir / "History").string();
    writeDatabase(original, rows, words, rng);
    // The removal works below a home folder it holds open, under a grant, as in the program.
    const Volume volume((dir / "volume").string(), "bench");
    const std::string fast = volume.home("Library/Application Support/Google/Chrome/Default/History");
    const std::string plain = (dir / "reference" / "History").string();
    const std::string whole = (dir / "whole-job" / "History").string();
    for (const auto& copy : {fast, plain, whole}) {
        fs::create_directories(fs::path(copy).parent_path());
        fs::copy_file(original, copy);
    }
    writeCompanions(fast);
    writeCompanions(whole);

    PosixFileManager fileManager;
    fileManager.useHome(volume.openHome());
    fileManager.addGrant(volume.homeUrl());
    CapturingLog log;
    HistoryRemoval removal(std::make_shared<const WordList>(words), fileManager, log);
    auto start = std::chrono::steady_clock::now();
    removal.deleteChromeAdultHistory(fast);
    const double fastTime = seconds(std::chrono::steady_clock::now() - start);
    // The rebuilds on their own: the copy the removal ends each database with (VACUUM INTO a
    // file beside it, synced, renamed over it), on a copy of its result (the history and every
    // companion store that lost rows).
    double rebuildTime = 0;
    for (const char* name : {"History", "Favicons", "Top Sites"}) {
        const std::string result = (dir / (std::string(name) + ".result")).string();
        const std::string rebuilt = result + ".rebuilt";
        fs::copy_file(fs::path(fast).parent_path() / name, result);
        start = std::chrono::steady_clock::now();
        test::Db(result).exec("VACUUM INTO '" + rebuilt + "'");
        const int fd = open(rebuilt.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            (void)fsync(fd);
            close(fd);
        }
        fs::rename(rebuilt, result);
        rebuildTime += seconds(std::chrono::steady_clock::now() - start);
    }

    if (std::getenv("SWEEPORA_BENCH_NO_REFERENCE")) {  // for profiling the removal alone
        std::printf("removal %.3f s (rebuilds alone %.3f s)\n", fastTime, rebuildTime);
        return 0;
    }
    start = std::chrono::steady_clock::now();
    test::referenceRemove(plain, "urls", words, /*relaxed=*/false);
    const double plainTime = seconds(std::chrono::steady_clock::now() - start);
    start = std::chrono::steady_clock::now();
    referenceWholeJob(fs::path(whole).parent_path().string(), words);
    const double wholeTime = seconds(std::chrono::steady_clock::now() - start);

    const auto fastLeft = test::remainingIds(fast, "urls");
    const auto plainLeft = test::remainingIds(plain, "urls");
    const bool same = fastLeft == plainLeft && fastLeft == test::remainingIds(whole, "urls");
    std::printf("rows %zu, words %zu, deleted %zu\n", rows, words.size(), rows - fastLeft.size());
    std::printf("removal   %.3f s (of which the rebuilds, alone: %.3f s)\nreference %.3f s\n"
                "ratio     %.0fx (%.0fx without the rebuilds)\n"
                "reference doing the whole job (every store, its dependent rows, a VACUUM each) %.3f s\n"
                "ratio     %.0fx\nsame rows %s\n",
                fastTime, rebuildTime, plainTime, plainTime / fastTime, plainTime / (fastTime - rebuildTime),
                wholeTime, wholeTime / fastTime, same ? "yes" : "NO");
    fs::remove_all(dir);
    return same ? 0 : 1;
}
