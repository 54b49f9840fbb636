// Zeroing a database image's free space, on real SQLite files of several layouts whose deleted
// rows were left in their pages (secure_delete off): no byte of them stays, every live row
// reads as before, and SQLite finds the file sound. A layout it cannot vouch for is left alone.

#include "core/sqlite/FreeSpace.h"

#include "support/HistoryFixtures.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace sweepora {
namespace {

using test::Db;

constexpr const char* kGone = "GONE-MARKER";

struct Layout {
    const char* name;
    int pageSize;
    const char* autoVacuum;
    bool withoutRowid;
};

// Every row of every table, in order, as one text: what must read the same after the zeroing.
std::string everyRow(const std::string& path)
{
    const Db db(path, SQLITE_OPEN_READONLY);
    std::string out;
    for (const char* sql : {"SELECT quote(url) || quote(body) FROM t ORDER BY url", "SELECT quote(k) FROM other ORDER BY k"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).push_back('\n');
        sqlite3_finalize(s);
    }
    return out;
}

std::vector<std::uint32_t> rootsOf(const std::string& path)
{
    std::vector<std::uint32_t> roots;
    for (const auto page : Db(path, SQLITE_OPEN_READONLY).ints("SELECT rootpage FROM sqlite_schema WHERE rootpage > 0"))
        roots.push_back(static_cast<std::uint32_t>(page));
    return roots;
}

// A database whose deleted rows (some of them spilling into overflow pages, some whole pages of
// them) stayed behind in its free blocks, free pages and overflow chains.
std::string databaseWithRemnants(const test::TempVolume& v, const Layout& layout)
{
    const std::string path = v.home(std::string("db-") + layout.name);
    const Db db(path);
    db.exec(std::string("PRAGMA page_size = ") + std::to_string(layout.pageSize) + "; PRAGMA auto_vacuum = " +
            layout.autoVacuum + "; PRAGMA secure_delete = OFF;");
    db.exec(layout.withoutRowid ? "CREATE TABLE t (url TEXT PRIMARY KEY, body BLOB) WITHOUT ROWID"
                                : "CREATE TABLE t (id INTEGER PRIMARY KEY, url TEXT, body BLOB)");
    db.exec("CREATE INDEX t_body ON t (substr(body, 1, 8)); CREATE TABLE other (k TEXT); CREATE INDEX other_k ON other (k)");
    const std::string bigBody = "zeroblob(" + std::to_string(layout.pageSize * 3) + ") || 'x'";
    db.exec("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
            "INSERT INTO t (url, body) SELECT CASE WHEN i % 4 = 0 THEN 'https://" + std::string(kGone) +
            "-' || i ELSE 'https://kept.example/' || i END, CASE WHEN i % 9 = 0 THEN " + bigBody +
            " || CASE WHEN i % 4 = 0 THEN '" + kGone + "' ELSE 'kept' END || i ELSE CAST('body' || i AS BLOB) END FROM n;"
            "INSERT INTO other SELECT '" + std::string(kGone) + "-other-' || url FROM t WHERE url LIKE '%kept%';"
            "INSERT INTO other SELECT 'kept-' || url FROM t WHERE url LIKE '%kept%'; COMMIT");
    db.exec(std::string("DELETE FROM t WHERE url LIKE '%") + kGone + "%'; DELETE FROM other WHERE k LIKE '" + kGone + "%'");
    return path;
}

TEST(FreeSpace, DeletedBytesGoAndEveryLiveRowStaysInEveryLayout)
{
    const Layout layouts[] = {
        {"small-pages", 512, "NONE", false},     {"common", 4096, "NONE", false},
        {"auto-vacuum", 4096, "FULL", false},    {"incremental", 4096, "INCREMENTAL", false},
        {"large-pages", 65536, "NONE", false},   {"without-rowid", 4096, "NONE", true},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        test::TempVolume v;
        const std::string path = databaseWithRemnants(v, layout);
        const std::string rows = everyRow(path);
        std::string image = test::readAll(path);
        ASSERT_NE(image.find(kGone), std::string::npos) << "the deleted rows should have left bytes behind";

        ASSERT_TRUE(zeroFreeSpace(reinterpret_cast<unsigned char*>(image.data()), image.size(), rootsOf(path)));
        EXPECT_EQ(image.find(kGone), std::string::npos);
        const std::string zeroed = v.write("zeroed.db", image);
        EXPECT_EQ(Db::text(Db(zeroed, SQLITE_OPEN_READONLY).get(), "PRAGMA integrity_check"), "ok");
        EXPECT_TRUE(test::sameBytes(everyRow(zeroed), rows));
    }
}

// An image whose pages do not add up is left exactly as it was.
TEST(FreeSpace, ALayoutItCannotVouchForIsLeftAlone)
{
    test::TempVolume v;
    const std::string path = databaseWithRemnants(v, {"common", 4096, "NONE", false});
    const std::string pristine = test::readAll(path);
    const auto roots = rootsOf(path);
    const auto get32 = [](const std::string& image, std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(image[at + i]);
        return value;
    };
    const auto put32 = [](std::string& image, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        std::vector<std::uint32_t> roots;
    };
    const std::vector<Case> cases = {
        {"a free-list count one too many", [&](std::string& i) { put32(i, 36, get32(i, 36) + 1); }, roots},
        {"a table left out of the roots", [](std::string&) {}, std::vector<std::uint32_t>(roots.begin() + 1, roots.end())},
        {"a page reached twice (a leaf of one tree named as a root as well)", [](std::string&) {},
         [&] {
             auto r = roots;
             for (std::uint32_t page = 2; page * 4096 <= pristine.size(); ++page) {
                 const auto type = static_cast<unsigned char>(pristine[(page - 1) * 4096]);
                 if ((type == 10 || type == 13) && std::find(r.begin(), r.end(), page) == r.end()) {
                     r.push_back(page);
                     break;
                 }
             }
             return r;
         }()},
        {"bytes reserved at the end of each page", [](std::string& i) { i[20] = 8; }, roots},
        {"a cut-off image", [](std::string& i) { i.resize(i.size() - 100); }, roots},
        {"not a database", [](std::string& i) { i[0] = 'X'; }, roots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image = pristine;
        c.spoil(image);
        const std::string before = image;
        EXPECT_FALSE(zeroFreeSpace(reinterpret_cast<unsigned char*>(image.data()), image.size(), c.roots));
        EXPECT_TRUE(test::sameBytes(image, before));
    }
}

} // namespace
} // namespace sweepora
