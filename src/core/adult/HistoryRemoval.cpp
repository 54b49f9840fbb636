#include "core/adult/HistoryRemoval.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/adult/LikeMatcher.h"
#include "core/platform/Volume.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sweepora {

namespace {

// Ids go into IN lists of this many bound parameters: one statement per chunk keeps a
// visits table without an index on its column to one scan per chunk.
constexpr std::size_t kIdsPerStatement = 500;

class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    [[nodiscard]] sqlite3* get() const { return db_; }

private:
    sqlite3* db_;
};

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) { rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    [[nodiscard]] bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    [[nodiscard]] sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

bool isNotADatabase(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool hasColumn(sqlite3* db, const char* table, const char* column)
{
    Statement s(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    if (!s.ok())
        return false;
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, column, -1, SQLITE_STATIC);
    return sqlite3_step(s.get()) == SQLITE_ROW;
}

std::string inList(const std::string& prefix, std::size_t count)
{
    std::string sql = prefix + " IN (";
    for (std::size_t i = 0; i < count; ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    return sql;
}

// Deletes the rows whose column holds one of the ids; false when a statement fails.
bool deleteWhereIn(sqlite3* db, const std::string& table, const std::string& column,
                   const std::vector<std::int64_t>& ids)
{
    const std::string prefix = "DELETE FROM \"" + table + "\" WHERE \"" + column + "\"";
    for (std::size_t start = 0; start < ids.size(); start += kIdsPerStatement) {
        const std::size_t count = std::min(kIdsPerStatement, ids.size() - start);
        Statement s(db, inList(prefix, count));
        if (!s.ok())
            return false;
        for (std::size_t i = 0; i < count; ++i)
            sqlite3_bind_int64(s.get(), static_cast<int>(i + 1), ids[start + i]);
        if (sqlite3_step(s.get()) != SQLITE_DONE)
            return false;
    }
    return true;
}

} // namespace

HistoryRemoval::HistoryRemoval(std::shared_ptr<const WordList> words, FileManager& fileManager, SystemLog& log)
    : words_(std::move(words)), fileManager_(fileManager), log_(log)
{
}

bool HistoryRemoval::removeFrom(const std::string& path, const HistoryTables& tables)
{
    // Without SQLITE_OPEN_CREATE a missing database stays missing.
    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection connection(raw);
    if (openRc != SQLITE_OK)
        return false;
    sqlite3* db = connection.get();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    if (!words_ || words_->empty())
        return true;
    const LikeMatcher matcher(*words_, sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));
    if (matcher.empty())
        return true;

    // The read and the deletes share one write transaction: the rows deleted are the rows
    // read, and an interrupted removal leaves the history as it was.
    const int beginRc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (beginRc != SQLITE_OK)
        return !isNotADatabase(beginRc);  // a file that is not a database will not open
    auto rollback = [db] { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); };

    std::vector<std::int64_t> ids;
    {
        Statement select(db, std::string("SELECT id, url FROM \"") + tables.table + "\"");
        if (!select.ok()) {  // no such table
            rollback();
            return true;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
            if (matcher.matches(url))
                ids.push_back(sqlite3_column_int64(select.get(), 0));
        }
        if (rc != SQLITE_DONE) {
            rollback();
            return true;
        }
    }
    if (ids.empty()) {
        rollback();
        return true;
    }
    // In rowid order the deletes walk the table's pages once; a larger cache keeps the changed
    // pages of a big history in memory until the commit instead of spilling them mid-way.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    const bool visitsDeleted = !hasColumn(db, tables.visitsTable, tables.visitsColumn) ||
                               deleteWhereIn(db, tables.visitsTable, tables.visitsColumn, ids);
    if (!visitsDeleted || !deleteWhereIn(db, tables.table, "id", ids) ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        rollback();
    return true;
}

void HistoryRemoval::deleteSafariAdultHistory(const std::string& path)
{
    if (!removeFrom(path, kSafariHistoryTables))
        return;
    log_.log("Safari Deleted");
}

void HistoryRemoval::deleteChromeAdultHistory(const std::string& path)
{
    if (!removeFrom(path, kChromeHistoryTables))
        return;
    // The session files can reopen the deleted pages; they go even when no row matched.
    const std::string profile = parentPath(path);
    (void)fileManager_.removeItem(joinPath(profile, "Current Session"));
    (void)fileManager_.removeItem(joinPath(profile, "Current Tabs"));
    log_.log("Chrome Deleted");
}

void HistoryRemoval::deleteFireFoxAdultHistory(const std::string& path)
{
    if (!removeFrom(path, kFirefoxHistoryTables))
        return;
    log_.log("Firefox Deleted");
}

bool HistoryRemoval::deleteForItemName(const std::string& nameText, const std::string& path)
{
    if (nameText == kChromeAdultHistory)
        deleteChromeAdultHistory(path);
    else if (nameText == kSafariAdultHistory)
        deleteSafariAdultHistory(path);
    else if (nameText == kFirefoxAdultHistory)
        deleteFireFoxAdultHistory(path);
    else
        return false;
    return true;
}

} // namespace sweepora
