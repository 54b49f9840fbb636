#pragma once
// History databases for tests: each browser's own table layout (cli/BrowserSchemas.h), small
// helpers to fill and read them, and the plain reference removal (one LIKE query per word with
// the word bound, then one DELETE per collected id) that the removal must agree with.

#include "cli/BrowserSchemas.h"
#include "core/history/HistoryRemoval.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

namespace sweepora::test {

struct Browser {
    const char* name;
    const char* schema;
    HistoryTables tables;
    const char* fileName;  // the database's file name
    HistoryOutcome (HistoryRemoval::*remove)(const std::string&);
};

// Test names and failure messages show the browser, not the struct's bytes.
inline void PrintTo(const Browser& browser, std::ostream* out)
{
    *out << browser.name;
}

inline const std::vector<Browser>& browsers()
{
    static const std::vector<Browser> all = {
        {"Safari", cli::kSafariHistorySchema, kSafariHistoryTables, "History.db",
         &HistoryRemoval::deleteSafariAdultHistory},
        {"Chrome", cli::kChromeHistorySchema, kChromeHistoryTables, "History",
         &HistoryRemoval::deleteChromeAdultHistory},
        {"Firefox", cli::kFirefoxPlacesSchema, kFirefoxHistoryTables, "places.sqlite",
         &HistoryRemoval::deleteFirefoxAdultHistory},
    };
    return all;
}

// One of browsers() by its name ("Safari", "Chrome", "Firefox").
inline const Browser& browserNamed(const std::string& name)
{
    for (const auto& b : browsers())
        if (b.name == name)
            return b;
    throw std::logic_error("no browser " + name);
}

// The columns a history row and a visit of each layout cannot do without, and the values the
// fixtures give them.
struct RowShape {
    const char* urlColumns;    // after "url"
    const char* urlValues;     // after the url
    const char* visitColumns;  // after the column that points at the history row
    const char* visitValues;   // after the id of that row
};

inline RowShape rowShapeOf(const HistoryTables& t)
{
    const std::string table = t.table;
    if (table == "history_items")
        return {"visit_count, daily_visit_counts, should_recompute_derived_visit_counts, visit_count_score",
                "1, x'', 0, 0", "visit_time, title", "700000000.0, 'visit'"};
    if (table == "urls")
        return {"title, visit_count, last_visit_time", "'page', 1, 13300000000000000", "visit_time, transition",
                "13300000000000000, 805306368"};
    return {"title, visit_count", "'page', 1", "visit_date, from_visit, visit_type, session",
            "1700000000000000, 0, 1, 0"};
}

class Db {
public:
    explicit Db(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path + ": " + sqlite3_errmsg(db_));
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    [[nodiscard]] sqlite3* get() const { return db_; }

    void exec(const std::string& sql) const
    {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message + " in: " + sql);
        }
    }
    // Inserts a history row with the url bound as text of exactly these bytes (or NULL).
    std::int64_t addUrl(const HistoryTables& t, const std::optional<std::string>& url) const
    {
        const RowShape shape = rowShapeOf(t);
        const std::string sql = std::string("INSERT INTO ") + t.table + " (url, " + shape.urlColumns +
                                ") VALUES (?1, " + shape.urlValues + ")";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        if (url)
            sqlite3_bind_text(s, 1, url->data(), static_cast<int>(url->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, 1);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("insert failed: ") + sqlite3_errmsg(db_));
        return sqlite3_last_insert_rowid(db_);
    }
    // Adds one visit pointing at a history row.
    void addVisit(const HistoryTables& t, std::int64_t id) const
    {
        const RowShape shape = rowShapeOf(t);
        exec(std::string("INSERT INTO ") + t.visitsTable + " (" + t.visitsColumn + ", " + shape.visitColumns +
             ") VALUES (" + std::to_string(id) + ", " + shape.visitValues + ")");
    }
    // The first column of every row of a query, as integers, in the query's order.
    [[nodiscard]] std::vector<std::int64_t> ints(const std::string& sql) const
    {
        std::vector<std::int64_t> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        return out;
    }

    // The first column of a query's first row, as text ("" when there is none).
    static std::string text(sqlite3* db, const char* sql)
    {
        std::string out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            if (const auto* t = sqlite3_column_text(s, 0))
                out = reinterpret_cast<const char*>(t);
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A new database file with the given layout.
inline void createDatabase(const std::string& path, const char* schema)
{
    Db(path).exec(std::string("BEGIN;") + schema + "COMMIT;");
}

// The ids left in a table, ascending.
inline std::vector<std::int64_t> remainingIds(const std::string& path, const char* table)
{
    return Db(path, SQLITE_OPEN_READONLY).ints(std::string("SELECT id FROM ") + table + " ORDER BY id");
}

// The plain removal the fast one must agree with: a LIKE query per word, in list order, with
// the word bound as a parameter; then a DELETE per collected id, each in its own implicit
// transaction. Failed statements are skipped. Tests relax the connection's disk syncing and
// locking (which changes no result, only the wait); the benchmark runs it with the defaults.
inline void referenceRemove(const std::string& path, const char* table, const WordList& words,
                            bool relaxed = true)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 2000);
    // Only the speed of the test changes: a DELETE per id would otherwise wait for the disk.
    // (A rollback journal's mode belongs to the connection; a WAL database is left in WAL.)
    if (relaxed) {
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (Db::text(db, "PRAGMA journal_mode") == "delete")
            sqlite3_exec(db, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    }
    std::vector<std::int64_t> ids;
    const std::string select = std::string("SELECT id FROM ") + table + " WHERE url LIKE '%' || ?1 || '%'";
    for (const auto& word : words) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, select.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(s, 0));
        }
        sqlite3_finalize(s);
    }
    const std::string del = std::string("DELETE FROM ") + table + " WHERE id = ?1";
    for (const auto id : ids) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, del.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(s, 1, id);
            (void)sqlite3_step(s);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

} // namespace sweepora::test
