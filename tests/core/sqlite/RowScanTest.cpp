// Reading a column of every row straight from a database image must take exactly the rows that
// reading it through SQLite (sqlite3_column_text) takes, on any number of threads; a table it
// cannot read the same way is given back to SQLite.

#include "core/sqlite/RowScan.h"

#include "core/history/LikeMatcher.h"
#include "support/HistoryFixtures.h"
#include "support/TempVolume.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace sweepora {
namespace {

using test::Db;

// The rowids SQLite's own reading of the column gives the matcher.
std::set<std::int64_t> throughSqlite(const std::string& path, const char* sql, const LikeMatcher& matcher)
{
    std::set<std::int64_t> out;
    const Db db(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        if (matcher.matches(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))))
            out.insert(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    return out;
}

std::optional<std::set<std::int64_t>> straight(const std::string& path, const char* table, std::size_t column,
                                               const LikeMatcher& matcher, unsigned threads)
{
    const std::string image = test::readAll(path);
    const auto root = Db(path, SQLITE_OPEN_READONLY)
                          .ints(std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + table + "'")
                          .at(0);
    const auto rows = scanRows(reinterpret_cast<const unsigned char*>(image.data()), image.size(),
                               static_cast<std::uint32_t>(root), column,
                               [&](const std::string_view* values, std::size_t n, bool* results) {
                                   matcher.matchEach(values, n, results);
                               },
                               threads);
    if (!rows)
        return std::nullopt;
    return std::set<std::int64_t>(rows->begin(), rows->end());
}

TEST(RowScan, TakesTheRowsSqliteReadingTakesOnAnyNumberOfThreads)
{
    const std::vector<std::string> pieces = {"a", "b", "A", "porn", "%", "_", "\xc3\xa9", "\xff",
                                             std::string(1, '\0'), "/", "xxx"};
    for (const int pageSize : {512, 4096}) {
        SCOPED_TRACE(pageSize);
        test::TempVolume v;
        const std::string path = v.home("history.db");
        std::mt19937 rng(static_cast<unsigned>(pageSize));
        {
            const Db db(path);
            db.exec("PRAGMA page_size = " + std::to_string(pageSize));
            db.exec("CREATE TABLE urls (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, url LONGVARCHAR, n INTEGER)");
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(db.get(), "INSERT INTO urls (title, url, n) VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
            db.exec("BEGIN");
            for (int i = 0; i < 6000; ++i) {
                std::string url = "https://";
                const int parts = std::uniform_int_distribution<int>(1, 9)(rng);
                for (int k = 0; k < parts; ++k)
                    url += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
                if (i % 53 == 0)
                    url += std::string(static_cast<std::size_t>(pageSize) * 3, 'q') + "porn";  // in overflow pages
                // A long title pushes the address past the cell's own part of the page.
                const std::string title(i % 61 == 0 ? static_cast<std::size_t>(pageSize) * 2 : 5, 't');
                sqlite3_bind_text(insert, 1, title.data(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
                if (i % 37 == 0)
                    sqlite3_bind_null(insert, 2);
                else if (i % 41 == 0)
                    sqlite3_bind_blob(insert, 2, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_text(insert, 2, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 3, i);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            db.exec("COMMIT; DELETE FROM urls WHERE id % 7 = 0");
        }
        for (const auto& words : {WordList{"porn"}, WordList{"a", "xxx"}, WordList{"%b", "\xc3\xa9"}}) {
            const LikeMatcher matcher(words);
            const auto expected = throughSqlite(path, "SELECT id, url FROM urls", matcher);
            EXPECT_GT(expected.size(), 50u);
            for (const unsigned threads : {1u, 3u, 8u}) {
                const auto found = straight(path, "urls", 2, matcher, threads);
                ASSERT_TRUE(found) << threads << " threads";
                EXPECT_EQ(*found, expected) << threads << " threads, " << words.front();
            }
        }
    }
}

// A number in the column (SQLite would test its text), a row older than the column (SQLite
// gives the column's default) and a table without rowids: given back.
TEST(RowScan, WhatItCannotReadAsSqliteWouldIsGivenBack)
{
    test::TempVolume v;
    const LikeMatcher matcher(WordList{"1"});
    const std::string numbers = v.home("numbers.db");
    Db(numbers).exec("CREATE TABLE t (id INTEGER PRIMARY KEY, url); INSERT INTO t (url) VALUES ('a1'), (12), ('b')");
    EXPECT_FALSE(straight(numbers, "t", 1, matcher, 1));

    const std::string older = v.home("older.db");
    Db(older).exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a); INSERT INTO t (a) VALUES ('x');"
                   "ALTER TABLE t ADD COLUMN url TEXT DEFAULT 'https://1.example'; INSERT INTO t (a, url) VALUES ('y', 'z')");
    EXPECT_FALSE(straight(older, "t", 2, matcher, 1));

    const std::string keyed = v.home("keyed.db");
    Db(keyed).exec("CREATE TABLE t (url TEXT PRIMARY KEY, n) WITHOUT ROWID; INSERT INTO t VALUES ('a1', 1)");
    EXPECT_FALSE(straight(keyed, "t", 0, matcher, 1));

    const std::string plain = v.home("plain.db");
    Db(plain).exec("CREATE TABLE t (id INTEGER PRIMARY KEY, url); INSERT INTO t (url) VALUES ('a1'), (NULL), ('b')");
    EXPECT_EQ(straight(plain, "t", 1, matcher, 1), (std::set<std::int64_t>{1}));
}

// A record whose header declares values larger than the whole image (two of nearly 2^63 bytes
// each, which added to the header's size come back round to 5) cannot be what SQLite reads: the
// scan gives it back, and reads nothing where the sizes would point.
TEST(RowScan, ARecordWhoseSizesAddUpPastTheRecordIsGivenBack)
{
    test::TempVolume v;
    const std::string path = v.home("damaged.db");
    Db(path).exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a, b, url);"
                  "INSERT INTO t (a, b, url) VALUES (zeroblob(40), NULL, 'u'), (NULL, NULL, 'x1')");
    std::string image = test::readAll(path);
    // The first row's record: its header (the id, the 40-byte blob, the NULL, a 1-byte text),
    // the blob and the text, 46 bytes that its cell holds whole.
    const std::string record = std::string("\x05\x00\x5c\x00\x0f", 5) + std::string(40, '\0') + "u";
    const auto at = image.find(record);
    ASSERT_NE(at, std::string::npos);
    const std::string huge = "\xff\xff\xff\xff\xff\xff\xff\xff\xfc";  // a blob of 2^63 - 8 bytes
    std::string damaged = std::string("\x15\x00", 2) + huge + huge + "\x0f";
    damaged += std::string(record.size() - damaged.size(), 'x');
    image.replace(at, record.size(), damaged);
    v.write(path, image);

    EXPECT_FALSE(straight(path, "t", 3, LikeMatcher(WordList{"x"}), 1));
}

} // namespace
} // namespace sweepora
