#include "core/adult/HistoryRemoval.h"

#include "core/adult/LikeMatcher.h"
#include "core/platform/Volume.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace sweepora {

namespace {

// Ids go into IN lists of this many bound parameters: one statement per chunk keeps a
// visits table without an index on its column to one scan per chunk.
constexpr std::size_t kIdsPerStatement = 500;

// The folder of a database, held open while a connection uses it: SQLite reaches the database
// and its journal as /proc/self/fd/<fd>/<name>, so no path is resolved twice.
class HeldFolder {
public:
    explicit HeldFolder(int fd) : fd_(fd) {}
    ~HeldFolder()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] std::string pathOf(const std::string& name) const
    {
        return "/proc/self/fd/" + std::to_string(fd_) + "/" + name;
    }

private:
    int fd_;
};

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

// The default VFS, except that a path is taken as it is given. The default one resolves every
// link in a path, /proc/self/fd/<fd> among them, and would open the database by its resolved
// name again; this one lets the open go through the held folder, with O_NOFOLLOW on the file.
constexpr const char* kHeldFolderVfs = "sweepora-held-folder";

int fullPathAsGiven(sqlite3_vfs*, const char* name, int size, char* out)
{
    const std::size_t length = std::strlen(name);
    if (name[0] != '/' || length + 1 > static_cast<std::size_t>(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

bool registerHeldFolderVfs()
{
    static sqlite3_vfs vfs;
    static bool registered = false;
    static std::once_flag once;
    std::call_once(once, [] {
        const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (!base)
            return;
        vfs = *base;
        vfs.zName = kHeldFolderVfs;
        vfs.xFullPathname = fullPathAsGiven;
        registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return registered;
}

// Turns off everything through which a database could run its own code: triggers, views,
// functions its schema names; and refuses writes to the schema itself.
void distrustSchema(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

// Interrupts the statement running when the budget is spent.
int pastDeadline(void* deadline)
{
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point*>(deadline) ? 1 : 0;
}

HistoryOutcome outcomeOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return HistoryOutcome::Done;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return HistoryOutcome::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return HistoryOutcome::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return HistoryOutcome::NotADatabase;
    case SQLITE_INTERRUPT:
        return HistoryOutcome::TimedOut;
    case SQLITE_CANTOPEN:
        return HistoryOutcome::ThroughLink;  // with O_NOFOLLOW: the file became a link
    default:
        return HistoryOutcome::Failed;
    }
}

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

enum class TableKind { Missing, Real, Other };

// Whether the name is an ordinary table of the database (not a view, not a virtual table
// whose module would run). Schema names compare without case, as SQLite's do.
TableKind tableKind(sqlite3* db, const char* table)
{
    Statement s(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
    if (!s.ok())
        return TableKind::Other;
    sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return TableKind::Missing;
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    if (!type || std::string_view(type) != "table")
        return TableKind::Other;
    if (sql && sqlite3_strnicmp(sql, "CREATE VIRTUAL", 14) == 0)
        return TableKind::Other;
    return TableKind::Real;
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

const char* describe(HistoryOutcome outcome)
{
    switch (outcome) {
    case HistoryOutcome::Done:
        return "cleaned";
    case HistoryOutcome::NotFound:
        return "not there";
    case HistoryOutcome::Refused:
        return "refused: outside the granted home folder";
    case HistoryOutcome::ThroughLink:
        return "refused as a link";
    case HistoryOutcome::NotADatabase:
        return "not a history database";
    case HistoryOutcome::Locked:
        return "locked by another program";
    case HistoryOutcome::ReadOnly:
        return "read-only";
    case HistoryOutcome::TimedOut:
        return "took longer than its time budget; left as it was";
    case HistoryOutcome::Failed:
        break;
    }
    return "could not be cleaned; left as it was";
}

HistoryOutcome HistoryRemoval::checkDatabase(const std::string& path) const
{
    OpenedParent parent = fileManager_.openParentForChange(path);
    if (parent.fd < 0) {
        switch (parent.result) {
        case RemoveResult::NotFound:
            return HistoryOutcome::NotFound;
        case RemoveResult::ThroughLink:
            return HistoryOutcome::ThroughLink;
        case RemoveResult::Refused:
            return HistoryOutcome::Refused;
        default:
            return HistoryOutcome::Failed;
        }
    }
    const HeldFolder folder(parent.fd);
    struct stat st {};
    if (fstatat(folder.fd(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? HistoryOutcome::NotFound : HistoryOutcome::Failed;
    if (S_ISLNK(st.st_mode))
        return HistoryOutcome::ThroughLink;
    if (!S_ISREG(st.st_mode))
        return HistoryOutcome::NotADatabase;
    return HistoryOutcome::Done;
}

namespace {

// The ids of the rows whose address matches, read in one pass.
HistoryOutcome matchingIds(sqlite3* db, const HistoryTables& tables, const LikeMatcher& matcher,
                           std::vector<std::int64_t>& ids)
{
    Statement select(db, std::string("SELECT id, url FROM \"") + tables.table + "\"");
    if (!select.ok())
        return HistoryOutcome::Failed;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        if (matcher.matches(url))
            ids.push_back(sqlite3_column_int64(select.get(), 0));
    }
    return rc == SQLITE_DONE ? HistoryOutcome::Done : HistoryOutcome::Failed;
}

// Deletes the rows and the visits that point at them; false when a statement fails.
bool deleteRows(sqlite3* db, const HistoryTables& tables, bool hasVisitsTable, std::vector<std::int64_t> ids)
{
    // In rowid order the deletes walk the table's pages once; a larger cache keeps the changed
    // pages of a big history in memory until the commit instead of spilling them mid-way.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    const bool visitsDeleted = !hasVisitsTable || !hasColumn(db, tables.visitsTable, tables.visitsColumn) ||
                               deleteWhereIn(db, tables.visitsTable, tables.visitsColumn, ids);
    return visitsDeleted && deleteWhereIn(db, tables.table, "id", ids);
}

// The read and the deletes in one write transaction: the rows deleted are the rows read, and
// an interrupted removal leaves the history as it was.
HistoryOutcome removeInOneTransaction(sqlite3* db, const HistoryTables& tables, const LikeMatcher& matcher)
{
    const int beginRc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (beginRc != SQLITE_OK)
        return outcomeOf(beginRc);
    auto rollback = [db](HistoryOutcome outcome) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return outcome;
    };
    // A failed statement says why through the connection (busy, interrupted, read-only...).
    auto failure = [db, &rollback] {
        const int rc = sqlite3_errcode(db);
        return rollback(rc == SQLITE_OK || rc == SQLITE_DONE ? HistoryOutcome::Failed : outcomeOf(rc));
    };

    switch (tableKind(db, tables.table)) {
    case TableKind::Missing:
        return rollback(HistoryOutcome::Done);  // nothing of that kind to clean
    case TableKind::Other:
        return rollback(HistoryOutcome::NotADatabase);
    case TableKind::Real:
        break;
    }
    const TableKind visits = tableKind(db, tables.visitsTable);
    if (visits == TableKind::Other)
        return rollback(HistoryOutcome::NotADatabase);

    std::vector<std::int64_t> ids;
    if (matchingIds(db, tables, matcher, ids) != HistoryOutcome::Done)
        return failure();
    if (ids.empty())
        return rollback(HistoryOutcome::Done);
    if (!deleteRows(db, tables, visits == TableKind::Real, std::move(ids)))
        return failure();
    if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return rollback(outcomeOf(rc));
    return HistoryOutcome::Done;
}

} // namespace

HistoryOutcome HistoryRemoval::removeFrom(const std::string& path, const HistoryTables& tables)
{
    if (const HistoryOutcome checked = checkDatabase(path); checked != HistoryOutcome::Done)
        return checked;
    OpenedParent parent = fileManager_.openParentForChange(path);
    if (parent.fd < 0)
        return HistoryOutcome::NotFound;  // gone since the check
    const HeldFolder folder(parent.fd);
    if (!registerHeldFolderVfs())
        return HistoryOutcome::Failed;
    // Without SQLITE_OPEN_CREATE a missing database stays missing; with NOFOLLOW a database
    // swapped for a link since the check is not opened.
    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(folder.pathOf(parent.name).c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, kHeldFolderVfs);
    Connection connection(raw);
    if (openRc != SQLITE_OK)
        return outcomeOf(openRc);
    sqlite3* db = connection.get();
    if (sqlite3_db_readonly(db, "main") == 1)
        return HistoryOutcome::ReadOnly;
    distrustSchema(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto deadline = std::chrono::steady_clock::now() + budget;
    sqlite3_progress_handler(db, 1000, pastDeadline, &deadline);

    if (!words_ || words_->empty())
        return HistoryOutcome::Done;
    const LikeMatcher matcher(*words_, sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1));
    if (matcher.empty())
        return HistoryOutcome::Done;
    return removeInOneTransaction(db, tables, matcher);
}

HistoryOutcome HistoryRemoval::report(const std::string& path, HistoryOutcome outcome)
{
    if (!isCleaned(outcome))
        log_.log("History not cleaned: " + path + " (" + describe(outcome) + ")");
    return outcome;
}

HistoryOutcome HistoryRemoval::deleteAdultHistory(const Browser& browser, const std::string& path)
{
    const HistoryOutcome outcome = removeFrom(path, browser.historyTables);
    if (outcome != HistoryOutcome::Done)
        return report(path, outcome);
    // The session files can reopen the deleted pages; they go even when no row matched.
    const std::string profile = parentPath(path);
    for (const char* file : browser.historySessionFiles)
        (void)fileManager_.removeItem(joinPath(profile, file));
    log_.log(std::string(browser.categoryName) + " Deleted");
    return outcome;
}

HistoryOutcome HistoryRemoval::deleteSafariAdultHistory(const std::string& path)
{
    return deleteAdultHistory(safariBrowser(), path);
}

HistoryOutcome HistoryRemoval::deleteChromeAdultHistory(const std::string& path)
{
    return deleteAdultHistory(chromeBrowser(), path);
}

HistoryOutcome HistoryRemoval::deleteFireFoxAdultHistory(const std::string& path)
{
    return deleteAdultHistory(firefoxBrowser(), path);
}

std::optional<HistoryOutcome> HistoryRemoval::deleteForItemName(const std::string& nameText, const std::string& path)
{
    const Browser* browser = browserForAdultHistoryItem(nameText);
    if (!browser)
        return std::nullopt;
    return deleteAdultHistory(*browser, path);
}

} // namespace sweepora
