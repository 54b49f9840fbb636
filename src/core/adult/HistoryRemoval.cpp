#include "core/adult/HistoryRemoval.h"

#include "core/adult/LikeMatcher.h"
#include "core/adult/SessionStore.h"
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
#include <set>
#include <string>
#include <vector>

namespace sweepora {

namespace {

// The library's SQLITE_LIMIT_LIKE_PATTERN_LENGTH, which every connection starts with: the
// matcher is built once with it, so that a word matches in each database and in the session
// store exactly where LIKE would match it.
int likePatternLimit()
{
    static const int limit = [] {
        sqlite3* db = nullptr;
        int value = 50000;  // SQLite's default, should even a memory database not open
        if (sqlite3_open(":memory:", &db) == SQLITE_OK)
            value = sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
        sqlite3_close(db);
        return value;
    }();
    return limit;
}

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
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    [[nodiscard]] sqlite3* get() const { return db_; }
    void close()
    {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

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

bool run(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A name from the browser model in an SQL text; "rowid" stays the key word.
std::string quoted(const char* name)
{
    return std::string("\"") + name + "\"";
}

std::string quotedOrRowid(const char* name)
{
    return std::string_view(name) == "rowid" ? std::string("rowid") : quoted(name);
}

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

} // namespace

HistoryRemoval::HistoryRemoval(std::shared_ptr<const WordList> words, FileManager& fileManager, SystemLog& log)
    : words_(std::move(words)), fileManager_(fileManager), log_(log)
{
    if (words_ && !words_->empty()) {
        matcher_.emplace(*words_, likePatternLimit());
        if (matcher_->empty())
            matcher_.reset();
    }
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

HistoryOutcome historyOutcomeOf(RemoveResult result)
{
    switch (result) {
    case RemoveResult::Removed:
        return HistoryOutcome::Done;
    case RemoveResult::NotFound:
        return HistoryOutcome::NotFound;
    case RemoveResult::Refused:
        return HistoryOutcome::Refused;
    case RemoveResult::ThroughLink:
        return HistoryOutcome::ThroughLink;
    case RemoveResult::ReadOnly:
        return HistoryOutcome::ReadOnly;
    case RemoveResult::OtherFileSystem:
    case RemoveResult::Failed:
        break;
    }
    return HistoryOutcome::Failed;
}

HistoryOutcome HistoryRemoval::checkDatabase(const std::string& path) const
{
    OpenedParent parent;
    const HistoryOutcome outcome = openChecked(path, parent);
    const HeldFolder closedOnReturn(parent.fd);
    return outcome;
}

HistoryOutcome HistoryRemoval::openChecked(const std::string& path, OpenedParent& parent) const
{
    parent = fileManager_.openParentForChange(path);
    if (parent.fd < 0)
        return historyOutcomeOf(parent.result);
    struct stat st {};
    HistoryOutcome outcome = HistoryOutcome::Done;
    if (fstatat(parent.fd, parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        outcome = errno == ENOENT ? HistoryOutcome::NotFound : HistoryOutcome::Failed;
    else if (S_ISLNK(st.st_mode))
        outcome = HistoryOutcome::ThroughLink;
    else if (!S_ISREG(st.st_mode))
        outcome = HistoryOutcome::NotADatabase;
    if (outcome != HistoryOutcome::Done) {
        close(parent.fd);
        parent.fd = -1;
    }
    return outcome;
}

namespace {

// The ids of the rows whose address matches, read in one pass.
HistoryOutcome matchingIds(sqlite3* db, const MatchTarget& target, const LikeMatcher& matcher,
                           std::vector<std::int64_t>& ids)
{
    Statement select(db, std::string("SELECT ") + quotedOrRowid(target.idColumn) + ", " + quoted(target.urlColumn) +
                             " FROM main." + quoted(target.table));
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

bool isRealTableWith(sqlite3* db, const char* table, const char* column)
{
    return tableKind(db, table) == TableKind::Real && (std::string_view(column) == "rowid" || hasColumn(db, table, column));
}

// The matched ids as the temporary set "rows", which every later statement reads.
bool storeMatchedIds(sqlite3* db, const std::vector<std::int64_t>& ids)
{
    if (!run(db, "CREATE TEMP TABLE sweep_rows (id INTEGER PRIMARY KEY)"))
        return false;
    Statement insert(db, "INSERT OR IGNORE INTO temp.sweep_rows VALUES (?1)");
    if (!insert.ok())
        return false;
    for (const std::int64_t id : ids) {
        sqlite3_bind_int64(insert.get(), 1, id);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            return false;
        sqlite3_reset(insert.get());
    }
    return true;
}

// Deletes the matched rows and everything the cleanup table says goes with them; false when a
// statement fails. Tables and columns a database lacks are passed over.
bool deleteRows(sqlite3* db, const MatchTarget& target, const std::vector<std::int64_t>& ids)
{
    const HistoryCleanup& cleanup = target.cleanup;
    if (!storeMatchedIds(db, ids))
        return false;
    std::set<std::string> sets = {"rows"};
    for (const auto& idSet : cleanup.idSets) {
        const std::string name = std::string("sweep_") + idSet.name;
        const bool present = sets.count(idSet.from) && isRealTableWith(db, idSet.table, idSet.column) &&
                             isRealTableWith(db, idSet.table, idSet.idColumn);
        const std::string sql =
            present ? "CREATE TEMP TABLE " + name + " AS SELECT " + quotedOrRowid(idSet.idColumn) + " AS id FROM main." +
                          quoted(idSet.table) + " WHERE " + quoted(idSet.column) + " IN (SELECT id FROM temp.sweep_" +
                          idSet.from + ")"
                    : "CREATE TEMP TABLE " + name + " (id INTEGER)";  // empty: nothing points there
        if (!run(db, sql))
            return false;
        sets.insert(idSet.name);
    }
    for (const auto& dependent : cleanup.dependents) {
        if (!sets.count(dependent.set) || !isRealTableWith(db, dependent.table, dependent.column))
            continue;
        if (!run(db, "DELETE FROM main." + quoted(dependent.table) + " WHERE " + quoted(dependent.column) +
                         " IN (SELECT id FROM temp.sweep_" + dependent.set + ")"))
            return false;
    }
    const std::string matched = " WHERE " + quotedOrRowid(target.idColumn) + " IN (SELECT id FROM temp.sweep_rows)";
    const std::string table = "main." + quoted(target.table);
    bool keeps = false;
    if (*cleanup.keepWhen) {
        // An older layout without the column has nothing that points at a row: all of them go.
        Statement probe(db, "SELECT 1 FROM " + table + " WHERE " + cleanup.keepWhen + " LIMIT 0");
        keeps = probe.ok();
    }
    if (keeps) {
        const std::string keep = std::string(" AND (") + cleanup.keepWhen + ")";
        if (!run(db, "UPDATE " + table + " SET " + cleanup.keptReset + matched + keep) ||
            !run(db, "DELETE FROM " + table + matched + " AND NOT (" + cleanup.keepWhen + ")"))
            return false;
    } else if (!run(db, "DELETE FROM " + table + matched)) {
        return false;
    }
    for (const auto& orphans : cleanup.orphans) {
        const bool present = std::all_of(orphans.tables.begin(), orphans.tables.end(),
                                         [db](const char* t) { return tableKind(db, t) == TableKind::Real; });
        if (present && !run(db, orphans.sql))
            return false;
    }
    return true;
}

bool inWriteAheadMode(sqlite3* db)
{
    Statement mode(db, "PRAGMA journal_mode");
    if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW)
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    return text && sqlite3_stricmp(text, "wal") == 0;
}

// Rewrites a database that lost rows in place so that no deleted byte stays in its pages, its
// free list or its write-ahead log. A failure here leaves the rows deleted all the same.
void rebuildInPlace(sqlite3* db)
{
    (void)run(db, "VACUUM");
    if (inWriteAheadMode(db))
        (void)run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// The name the rebuilt copy of a database is written under, beside it, until it is renamed
// over the database.
std::string rebuildName(const std::string& name)
{
    return "." + name + ".sweepora-rebuild";
}

void removeRebuildFiles(int folder, const std::string& name)
{
    const std::string copy = rebuildName(name);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        (void)unlinkat(folder, (copy + suffix).c_str(), 0);
}

// Rebuilds the database by copy: VACUUM INTO a new file beside it (in its journal mode, with its
// mode and owner, synced), then a rename over it. The database is written once, where VACUUM in
// place writes it three times (the copy, the journal of the old pages, the copy back); the old
// file, with every deleted byte in it, is gone with the rename. The connection is closed on
// return. When the copy cannot be made the database is rebuilt in place instead.
void rebuild(Connection& connection, const HeldFolder& folder, const std::string& name)
{
    sqlite3* db = connection.get();
    const bool writeAhead = inWriteAheadMode(db);
    const std::string copy = rebuildName(name);
    removeRebuildFiles(folder.fd(), name);  // what an interrupted rebuild left
    bool copied = false;
    {
        Statement vacuum(db, "VACUUM INTO ?1");
        const std::string target = folder.pathOf(copy);
        if (vacuum.ok()) {
            sqlite3_bind_text(vacuum.get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
            copied = sqlite3_step(vacuum.get()) == SQLITE_DONE;
        }
    }
    if (copied && writeAhead) {
        // The copy is written in rollback mode; the browser's database was in WAL mode.
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(folder.pathOf(copy).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                                       kHeldFolderVfs);
        Connection copyConnection(raw);
        copied = rc == SQLITE_OK && run(raw, "PRAGMA journal_mode = WAL") && inWriteAheadMode(raw);
    }
    struct stat original {};
    const int fd = copied ? openat(folder.fd(), copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (fd >= 0) {
        copied = fstatat(folder.fd(), name.c_str(), &original, AT_SYMLINK_NOFOLLOW) == 0 &&
                 fchmod(fd, original.st_mode & 07777) == 0 && fsync(fd) == 0;
        // The owner is kept where this process may set it (the user's own files: it is theirs).
        (void)fchown(fd, original.st_uid, original.st_gid);
        close(fd);
    } else {
        copied = false;
    }
    if (!copied) {
        removeRebuildFiles(folder.fd(), name);
        rebuildInPlace(db);
        connection.close();
        return;
    }
    if (writeAhead)
        (void)run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    connection.close();  // the last connection: its write-ahead log goes with it
    if (renameat(folder.fd(), copy.c_str(), folder.fd(), name.c_str()) == 0)
        (void)fsync(folder.fd());
    removeRebuildFiles(folder.fd(), name);
}

// The read and the deletes in one write transaction: the rows deleted are the rows read, and
// an interrupted removal leaves the database as it was.
HistoryOutcome removeInOneTransaction(sqlite3* db, const MatchTarget& target, const LikeMatcher& matcher,
                                      bool& deleted)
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

    switch (tableKind(db, target.table)) {
    case TableKind::Missing:
        return rollback(HistoryOutcome::Done);  // nothing of that kind to clean
    case TableKind::Other:
        return rollback(HistoryOutcome::NotADatabase);
    case TableKind::Real:
        break;
    }
    // A table the cleanup changes that is a view or a virtual table is not the browser's.
    for (const auto& dependent : target.cleanup.dependents)
        if (tableKind(db, dependent.table) == TableKind::Other)
            return rollback(HistoryOutcome::NotADatabase);

    std::vector<std::int64_t> ids;
    if (matchingIds(db, target, matcher, ids) != HistoryOutcome::Done)
        return failure();
    if (ids.empty())
        return rollback(HistoryOutcome::Done);  // nothing deleted: the file is not rewritten
    if (!deleteRows(db, target, ids))
        return failure();
    if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return rollback(outcomeOf(rc));
    deleted = true;
    return HistoryOutcome::Done;
}

} // namespace

HistoryOutcome HistoryRemoval::removeFrom(const std::string& path, const MatchTarget& target,
                                          const LikeMatcher* matcher)
{
    OpenedParent parent;
    const HistoryOutcome checked = openChecked(path, parent);
    const HeldFolder folder(parent.fd);
    if (checked != HistoryOutcome::Done)
        return checked;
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
    // Deleted cells are overwritten, not only unlinked from their pages.
    (void)run(db, "PRAGMA secure_delete = ON");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto deadline = std::chrono::steady_clock::now() + budget;
    sqlite3_progress_handler(db, 1000, pastDeadline, &deadline);

    if (!matcher)
        return HistoryOutcome::Done;
    bool deleted = false;
    const HistoryOutcome outcome = removeInOneTransaction(db, target, *matcher, deleted);
    // A database that lost rows is rebuilt; one with nothing to delete is not rewritten.
    if (deleted)
        rebuild(connection, folder, parent.name);
    return outcome;
}

HistoryOutcome HistoryRemoval::report(const std::string& path, HistoryOutcome outcome)
{
    if (!isCleaned(outcome))
        log_.log("History not cleaned: " + path + " (" + describe(outcome) + ")");
    return outcome;
}

HistoryOutcome HistoryRemoval::removeRows(const Browser& browser, const std::string& path,
                                          const LikeMatcher* matcher)
{
    const HistoryOutcome outcome =
        removeFrom(path, {browser.historyTables.table, "url", "id", browser.historyCleanup}, matcher);
    if (outcome != HistoryOutcome::Done)
        return report(path, outcome);
    // The stores beside the history that hold the same addresses; one that is missing or
    // broken is passed over.
    const std::string folder = parentPath(path);
    for (const auto& store : browser.companionStores) {
        const std::string base =
            store.base == CompanionStore::Base::HistoryFolder ? folder : parentPath(folder);
        (void)removeFrom(joinPath(base, store.file), {store.table, store.urlColumn, store.idColumn, store.cleanup},
                         matcher);
    }
    return outcome;
}

HistoryOutcome HistoryRemoval::deleteAllHistory(const Browser& browser, const std::string& path)
{
    static const LikeMatcher everyAddress = LikeMatcher::everyAddress();
    const HistoryOutcome outcome = removeRows(browser, path, &everyAddress);
    if (outcome == HistoryOutcome::Done)
        log_.log(std::string(browser.categoryName) + " History Deleted");
    return outcome;
}

HistoryOutcome HistoryRemoval::deleteAdultHistory(const Browser& browser, const std::string& path)
{
    const std::string folder = parentPath(path);
    const HistoryOutcome outcome = removeRows(browser, path, matcher_ ? &*matcher_ : nullptr);
    if (outcome != HistoryOutcome::Done)
        return outcome;
    // The session store lists open and closed tabs: the matching ones are taken out of it.
    if (browser.cleansSessionStore && matcher_)
        for (const auto& file : sessionStoreFilesOf(fileManager_, folder))
            (void)cleanSessionStoreFile(fileManager_, file, *matcher_);
    // The session files can reopen the deleted pages; they go even when no row matched.
    for (const char* file : browser.historySessionFiles)
        (void)fileManager_.removeItem(joinPath(folder, file));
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
    if (const Browser* browser = browserForAdultHistoryItem(nameText))
        return deleteAdultHistory(*browser, path);
    if (const Browser* browser = browserForHistoryItem(nameText))
        return deleteAllHistory(*browser, path);
    return std::nullopt;
}

} // namespace sweepora
