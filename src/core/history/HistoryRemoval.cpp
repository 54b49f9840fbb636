#include "core/history/HistoryRemoval.h"

#include "core/history/LikeMatcher.h"
#include "core/history/SessionStore.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/Presence.h"
#include "core/sqlite/DatabaseCopy.h"
#include "core/sqlite/HeldDatabase.h"
#include "core/files/ReplaceEntry.h"
#include "core/sqlite/RowScan.h"
#include "core/files/WalkThreads.h"
#include "core/volume/Volume.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace sweepora {

namespace {

// One removal's turn at a database file. Two removals of this program may meet on one
// database (an hourly sweep and the window's clean, or a clean in a terminal beside them), and
// a removal writes its result beside the file and renames it over the name: one that began on
// the old file would then put its own result, made from the old rows, over the other's. So each
// holds an exclusive flock on the file from before it reads until after the rename, and one
// that gets its turn only to find another file at the name (the other's result) is told to
// start again on it. SQLite's locks are fcntl locks, which a flock leaves alone, and browsers
// take no flock on their databases.
class DatabaseTurn {
public:
    enum class State { Held, Replaced, Busy, Gone };

    DatabaseTurn(int folder, const std::string& name, std::chrono::milliseconds wait)
    {
        fd_ = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            state_ = State::Gone;
            return;
        }
        const auto until = std::chrono::steady_clock::now() + wait;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
                state_ = State::Busy;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        struct stat held {}, named {};
        const bool same = fstat(fd_, &held) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                          held.st_dev == named.st_dev && held.st_ino == named.st_ino;
        state_ = same ? State::Held : State::Replaced;
    }
    ~DatabaseTurn()
    {
        if (fd_ >= 0)
            close(fd_);  // the flock goes with its last descriptor
    }
    DatabaseTurn(const DatabaseTurn&) = delete;
    DatabaseTurn& operator=(const DatabaseTurn&) = delete;

    [[nodiscard]] State state() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Gone;
};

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

// When one connection's budget is spent, by the removal's clock.
struct Deadline {
    const HistoryRemoval::Clock& clock;
    HistoryRemoval::Clock::result_type at;
};

// Interrupts the statement running when the budget is spent.
int pastDeadline(void* deadline)
{
    const auto& d = *static_cast<const Deadline*>(deadline);
    return d.clock() > d.at ? 1 : 0;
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
    case SQLITE_NOMEM:
        return HistoryOutcome::OutOfMemory;
    case SQLITE_CANTOPEN:
        return HistoryOutcome::ThroughLink;  // with O_NOFOLLOW: the file became a link
    default:
        return HistoryOutcome::Failed;
    }
}

std::string quotedOrRowid(const char* name)
{
    return std::string_view(name) == "rowid" ? std::string("rowid") : quotedName(name);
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
    case HistoryOutcome::HasOtherNames:
        return kHasOtherNamesReason;
    case HistoryOutcome::OutOfMemory:
        return "ran out of memory; left as it was";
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
    case RemoveResult::Cancelled:
    case RemoveResult::Failed:
        break;
    }
    return HistoryOutcome::Failed;
}

HistoryOutcome HistoryRemoval::checkDatabase(const std::string& path) const
{
    OpenedParent parent;
    const HistoryOutcome outcome = openChecked(path, parent);
    const HeldFolder closedOnReturn{FileDescriptor(parent.fd)};
    if (outcome != HistoryOutcome::Done)
        return outcome;
    // The removal's connection would find the file read-only (an immutable file, a read-only
    // file system).
    if (faccessat(parent.fd, parent.name.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return HistoryOutcome::ReadOnly;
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
    else if (databaseHasOtherNames(parent.fd, parent.name))
        outcome = HistoryOutcome::HasOtherNames;
    if (outcome != HistoryOutcome::Done) {
        const FileDescriptor notHandedOver(parent.fd);
        parent.fd = -1;
    }
    return outcome;
}

namespace {

// The ids of the rows whose address matches, read straight from the pages of the copy in memory:
// nothing when its table cannot be read that way.
std::optional<std::vector<std::int64_t>> matchingIdsInCopy(const DatabaseCopy& copy, const MatchTarget& target,
                                                           const AddressMatcher& matcher)
{
    sqlite3* db = copy.db();
    {
        Statement encoding(db, "PRAGMA main.encoding");
        if (!encoding.ok() || sqlite3_step(encoding.get()) != SQLITE_ROW ||
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0))) != "UTF-8")
            return std::nullopt;
    }
    Statement root(db, "SELECT rootpage FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!root.ok())
        return std::nullopt;
    sqlite3_bind_text(root.get(), 1, target.table, -1, SQLITE_STATIC);
    if (sqlite3_step(root.get()) != SQLITE_ROW)
        return std::nullopt;
    const auto rootPage = static_cast<std::uint32_t>(sqlite3_column_int64(root.get(), 0));
    // The address's place in each record: its place among the columns, where no column is
    // generated or hidden (those are not stored in the order declared) and none takes the rowid's name.
    Statement columns(db, "SELECT name, hidden FROM pragma_table_xinfo(?1)");
    if (!columns.ok())
        return std::nullopt;
    sqlite3_bind_text(columns.get(), 1, target.table, -1, SQLITE_STATIC);
    std::optional<std::size_t> place;
    for (std::size_t i = 0; sqlite3_step(columns.get()) == SQLITE_ROW; ++i) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
        if (!name || sqlite3_column_int(columns.get(), 1) != 0)
            return std::nullopt;
        for (const char* alias : {"rowid", "_rowid_", "oid"})
            if (sqlite3_stricmp(name, alias) == 0)
                return std::nullopt;
        if (sqlite3_stricmp(name, target.urlColumn) == 0)
            place = i;
    }
    std::size_t size = 0;
    const unsigned char* image = copy.image(size);
    if (!place || !image)
        return std::nullopt;
    const ValueTest test = [&matcher](const std::string_view* values, std::size_t count, bool* results) {
        matcher.matchEach(values, count, results);
    };
    auto rowids = scanRows(image, size, rootPage, *place, test, walkThreads(0));
    if (!rowids || std::string_view(target.idColumn) == "rowid")
        return rowids;
    std::vector<std::int64_t> ids;
    Statement idOf(db, std::string("SELECT ") + quotedName(target.idColumn) + " FROM main." + quotedName(target.table) +
                           " WHERE rowid = ?1");
    if (!idOf.ok())
        return std::nullopt;
    for (const std::int64_t rowid : *rowids) {
        sqlite3_bind_int64(idOf.get(), 1, rowid);
        if (sqlite3_step(idOf.get()) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(idOf.get(), 0));
        sqlite3_reset(idOf.get());
    }
    return ids;
}

// The ids of the rows whose address matches, read in one pass: from the copy's pages where
// there is a copy that can be read so, else through SQLite.
HistoryOutcome matchingIds(sqlite3* db, const MatchTarget& target, const AddressMatcher& matcher,
                           std::vector<std::int64_t>& ids, const DatabaseCopy* copy)
{
    if (copy)
        if (auto found = matchingIdsInCopy(*copy, target, matcher)) {
            ids = std::move(*found);
            return HistoryOutcome::Done;
        }
    Statement select(db, std::string("SELECT ") + quotedOrRowid(target.idColumn) + ", " + quotedName(target.urlColumn) +
                             " FROM main." + quotedName(target.table));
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
    if (!runSql(db, "CREATE TEMP TABLE sweep_rows (id INTEGER PRIMARY KEY)"))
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
// statement fails. Tables and columns a database lacks are passed over. `removed` is the number
// of the target table's rows deleted (a kept row, such as a bookmarked place, is not one).
bool deleteRows(sqlite3* db, const MatchTarget& target, const std::vector<std::int64_t>& ids, std::size_t& removed)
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
                          quotedName(idSet.table) + " WHERE " + quotedName(idSet.column) + " IN (SELECT id FROM temp.sweep_" +
                          idSet.from + ")"
                    : "CREATE TEMP TABLE " + name + " (id INTEGER)";  // empty: nothing points there
        if (!runSql(db, sql))
            return false;
        sets.insert(idSet.name);
    }
    for (const auto& dependent : cleanup.dependents) {
        if (!sets.count(dependent.set) || !isRealTableWith(db, dependent.table, dependent.column))
            continue;
        if (!runSql(db, "DELETE FROM main." + quotedName(dependent.table) + " WHERE " + quotedName(dependent.column) +
                         " IN (SELECT id FROM temp.sweep_" + dependent.set + ")"))
            return false;
    }
    const std::string matched = " WHERE " + quotedOrRowid(target.idColumn) + " IN (SELECT id FROM temp.sweep_rows)";
    const std::string table = "main." + quotedName(target.table);
    bool keeps = false;
    if (*cleanup.keepWhen) {
        // An older layout without the column has nothing that points at a row: all of them go.
        Statement probe(db, "SELECT 1 FROM " + table + " WHERE " + cleanup.keepWhen + " LIMIT 0");
        keeps = probe.ok();
    }
    if (keeps) {
        const std::string keep = std::string(" AND (") + cleanup.keepWhen + ")";
        if (!runSql(db, "UPDATE " + table + " SET " + cleanup.keptReset + matched + keep) ||
            !runSql(db, "DELETE FROM " + table + matched + " AND NOT (" + cleanup.keepWhen + ")"))
            return false;
    } else if (!runSql(db, "DELETE FROM " + table + matched)) {
        return false;
    }
    // Triggers are off, so the count is this statement's own.
    removed = static_cast<std::size_t>(sqlite3_changes64(db));
    for (const auto& orphans : cleanup.orphans) {
        const bool present = std::all_of(orphans.tables.begin(), orphans.tables.end(),
                                         [db](const char* t) { return tableKind(db, t) == TableKind::Real; });
        if (present && !runSql(db, orphans.sql))
            return false;
    }
    return true;
}

// The temporary sets a target's deletion made, so that the next target's can be made.
void dropSets(sqlite3* db, const HistoryCleanup& cleanup)
{
    (void)runSql(db, "DROP TABLE IF EXISTS temp.sweep_rows");
    for (const auto& idSet : cleanup.idSets)
        (void)runSql(db, std::string("DROP TABLE IF EXISTS temp.sweep_") + idSet.name);
}

// One target's matched rows.
struct Matched {
    const MatchTarget* target;
    std::vector<std::int64_t> ids;
};

// Deletes every target's matched rows; false when a statement fails. `rows` is the number of
// the `counted` target's table rows that went (the history table's, for the history database).
bool deleteMatched(sqlite3* db, const std::vector<Matched>& matched, const MatchTarget* counted, std::size_t& rows)
{
    rows = 0;
    for (const auto& m : matched) {
        if (m.ids.empty())
            continue;
        std::size_t removed = 0;
        if (!deleteRows(db, *m.target, m.ids, removed))
            return false;
        if (m.target == counted)
            rows = removed;
        dropSets(db, m.target->cleanup);
    }
    return true;
}

// A failed statement says why through the connection (busy, interrupted, read-only...).
HistoryOutcome failureOf(sqlite3* db)
{
    const int rc = sqlite3_errcode(db);
    return rc == SQLITE_OK || rc == SQLITE_DONE ? HistoryOutcome::Failed : outcomeOf(rc);
}

} // namespace

HistoryOutcome HistoryRemoval::removeFrom(const std::string& path, const std::vector<MatchTarget>& targets,
                                          const AddressMatcher* matcher, const std::function<bool()>& mayWrite,
                                          std::size_t* rowsRemoved)
{
    try {
        return removeFromChecked(path, targets, matcher, mayWrite, rowsRemoved);
    } catch (const std::bad_alloc&) {
        // The connection closes on the way out, and with it an open transaction is rolled back;
        // a copy in memory and a file written beside the database go with it: this one database
        // stays as it was, and the clean goes on.
        return HistoryOutcome::OutOfMemory;
    }
}

// The read and the deletes in one write transaction of the file: the rows deleted are the rows
// read, and an interrupted removal leaves the database as it was. The rows are read and deleted
// in a copy of the database in memory, which is written back once beside the file and renamed
// over it; where no copy can be made (too large, no memory for it, no room beside the file, an
// owner and mode it cannot take) they are deleted in the file itself, which is then rebuilt.
HistoryOutcome HistoryRemoval::removeFromChecked(const std::string& path, const std::vector<MatchTarget>& targets,
                                                 const AddressMatcher* matcher, const std::function<bool()>& mayWrite,
                                                 std::size_t* rowsRemoved)
{
    OpenedParent parent;
    const HistoryOutcome checked = openChecked(path, parent);
    const HeldFolder folder{FileDescriptor(parent.fd)};
    if (checked != HistoryOutcome::Done)
        return checked;
    if (!registerHeldFolderVfs())
        return HistoryOutcome::Failed;
    // This removal's turn at the file, held until it returns (the rename of its result
    // included); a file another removal replaced meanwhile is opened again, and searched anew.
    std::optional<DatabaseTurn> turn;
    for (int attempt = 0;; ++attempt) {
        turn.emplace(folder.fd(), parent.name, std::chrono::milliseconds(kBusyTimeoutMs));
        if (turn->state() == DatabaseTurn::State::Held)
            break;
        if (turn->state() == DatabaseTurn::State::Gone)
            return HistoryOutcome::NotFound;
        if (turn->state() == DatabaseTurn::State::Busy || attempt == 3)
            return HistoryOutcome::Locked;
    }
    // Without SQLITE_OPEN_CREATE a missing database stays missing; with NOFOLLOW a database
    // swapped for a link since the check is not opened.
    sqlite3* raw = nullptr;
    const int openRc = openHeldDatabase(folder, parent.name, SQLITE_OPEN_READWRITE, &raw);
    Connection connection(raw);
    if (openRc != SQLITE_OK)
        return outcomeOf(openRc);
    sqlite3* db = connection.get();
    if (sqlite3_db_readonly(db, "main") == 1)
        return HistoryOutcome::ReadOnly;
    distrustSchema(db);
    // Deleted cells are overwritten, not only unlinked from their pages.
    (void)runSql(db, "PRAGMA secure_delete = ON");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Deadline deadline{clock, clock() + budget};
    sqlite3_progress_handler(db, kStepsPerClockReading, pastDeadline, &deadline);
    if (!matcher)
        return HistoryOutcome::Done;

    const int beginRc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (beginRc != SQLITE_OK)
        return outcomeOf(beginRc);
    auto rollback = [db](HistoryOutcome outcome) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return outcome;
    };
    // A target whose table is missing has nothing of that kind to clean; one whose table, or a
    // table its cleanup changes, is a view or a virtual table is not the browser's.
    std::vector<const MatchTarget*> present;
    for (const auto& target : targets) {
        const TableKind kind = tableKind(db, target.table);
        if (kind == TableKind::Other)
            return rollback(HistoryOutcome::NotADatabase);
        for (const auto& dependent : target.cleanup.dependents)
            if (tableKind(db, dependent.table) == TableKind::Other)
                return rollback(HistoryOutcome::NotADatabase);
        if (kind == TableKind::Real)
            present.push_back(&target);
    }
    if (present.empty())
        return rollback(HistoryOutcome::Done);

    std::unique_ptr<DatabaseCopy> copy =
        inMemoryLimit > 0 ? DatabaseCopy::of(db, folder, parent.name, inMemoryLimit) : nullptr;
    sqlite3* work = db;
    if (copy) {
        work = copy->db();
        // The copy's free space is zeroed when it is written back, and a copy whose change fails
        // part-way is dropped: it needs neither overwritten cells nor a journal (which the
        // defensive settings would no longer let go).
        (void)runSql(work, "PRAGMA journal_mode = OFF");
        (void)runSql(work, "PRAGMA secure_delete = OFF");
        distrustSchema(work);
        sqlite3_progress_handler(work, kStepsPerClockReading, pastDeadline, &deadline);
    }
    std::vector<Matched> matched;
    bool any = false;
    for (const MatchTarget* target : present) {
        matched.push_back({target, {}});
        if (matchingIds(work, *target, *matcher, matched.back().ids, copy.get()) != HistoryOutcome::Done)
            return rollback(failureOf(work));
        any = any || !matched.back().ids.empty();
    }
    if (!any)
        return rollback(HistoryOutcome::Done);  // nothing deleted: the file is not rewritten
    const bool writeAhead = inWriteAheadMode(db);
    const MatchTarget* counted = &targets.front();
    std::size_t rows = 0;

    if (copy) {
        const bool deleted =
            runSql(work, "BEGIN") && deleteMatched(work, matched, counted, rows) && runSql(work, "COMMIT");
        if (!deleted && sqlite3_errcode(work) == SQLITE_INTERRUPT)
            return rollback(HistoryOutcome::TimedOut);
        std::optional<RebuiltFile> rebuilt =
            deleted ? copy->writeBeside(folder, parent.name, writeAhead) : std::nullopt;
        copy.reset();
        if (rebuilt) {
            if (mayWrite && !mayWrite())
                return rollback(HistoryOutcome::Failed);
            // A database that has gained a name since it was checked is neither renamed over nor
            // changed: the file written beside it goes.
            if (databaseHasOtherNames(folder.fd(), parent.name))
                return rollback(HistoryOutcome::HasOtherNames);
            // Nothing was written to the file; its log, checkpointed and emptied, goes with it
            // when the last connection closes, before the new file takes its name.
            (void)rollback(HistoryOutcome::Done);
            if (writeAhead)
                (void)runSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
            connection.close();
            if (!rebuilt->putInPlace())
                return databaseHasOtherNames(folder.fd(), parent.name) ? HistoryOutcome::HasOtherNames
                                                                      : HistoryOutcome::Failed;
            if (rowsRemoved)
                *rowsRemoved = rows;
            return HistoryOutcome::Done;
        }
        // No copy could be written: the same rows go in the file itself.
    }
    if (mayWrite && !mayWrite())
        return rollback(HistoryOutcome::Failed);
    // Nor is one changed in place that has gained a name since it was checked.
    if (databaseHasOtherNames(folder.fd(), parent.name))
        return rollback(HistoryOutcome::HasOtherNames);
    if (!deleteMatched(db, matched, counted, rows))
        return rollback(failureOf(db));
    if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return rollback(outcomeOf(rc));
    if (rowsRemoved)
        *rowsRemoved = rows;
    // The database lost rows: rebuilt so that none of their bytes stays in it.
    rebuildDatabase(connection, folder, parent.name);
    return HistoryOutcome::Done;
}

std::optional<std::string> HistoryRemoval::cacheFolderOf(const Browser& browser, const std::string& path) const
{
    const bool needed =
        std::any_of(browser.companionStores.begin(), browser.companionStores.end(),
                    [](const CompanionStore& store) { return store.base == CompanionStore::Base::CacheFolder; }) ||
        std::any_of(browser.historySessionFiles.begin(), browser.historySessionFiles.end(),
                    [](std::string_view file) { return file.starts_with("%cache/"); });
    if (!needed || !volume)
        return std::nullopt;
    const ScanEnv env{*volume, fileManager_};
    return historyCacheFolderOf(env, browser, path);
}

std::vector<std::string> HistoryRemoval::sessionFilesOf(const Browser& browser, const std::string& path) const
{
    std::vector<std::string> files;
    const std::string folder = parentPath(path);
    std::optional<std::optional<std::string>> cacheFolder;
    for (const std::string_view name : browser.historySessionFiles) {
        if (!name.starts_with("%cache/")) {
            files.push_back(joinPath(folder, name));
            continue;
        }
        if (!cacheFolder)
            cacheFolder = cacheFolderOf(browser, path);
        if (*cacheFolder)
            files.push_back(joinPath(**cacheFolder, name.substr(std::string_view("%cache/").size())));
    }
    return files;
}

void HistoryRemoval::report(HistoryResult& result, const std::string& path, std::string reason)
{
    // A store met twice is told once.
    for (const auto& known : result.notCleaned)
        if (known.path == path)
            return;
    log_.log("History not cleaned: " + path + " (" + reason + ")");
    result.notCleaned.push_back({path, std::move(reason)});
}

namespace {

// One database file a removal opens, with every table of it that it cleans.
struct Store {
    std::string path;
    std::vector<MatchTarget> targets;
};

// The files that hold the addresses of a browser's history, the history database first (its own
// table first, then the companion tables it holds itself, which go in its one rewrite), then each
// companion store's file with its tables, in the order the browser lists them. A store in the
// cache folder is passed over where there is none.
// A forgotten site's bookmarks go with its rows: the rows that make a place bookmarked are
// deleted with it, and no row is kept for them.
HistoryCleanup withBookmarksGone(const Browser& browser)
{
    HistoryCleanup cleanup = browser.historyCleanup;
    cleanup.dependents.insert(cleanup.dependents.begin(), browser.bookmarkRows.begin(), browser.bookmarkRows.end());
    cleanup.keepWhen = "";
    cleanup.keptReset = "";
    return cleanup;
}

// `site`: the stores of a forgotten site's rows come after the companions; `cleanup` is the
// history table's own, in place of the browser's.
std::vector<Store> storesOf(const Browser& browser, const std::string& historyPath,
                            const std::optional<std::string>& cacheFolder, const SiteRows* site = nullptr,
                            const HistoryCleanup* cleanup = nullptr)
{
    std::vector<Store> stores{{historyPath,
                               {{browser.historyTables.table, "url", browser.historyTables.idColumn,
                                 cleanup ? *cleanup : browser.historyCleanup}}}};
    const std::string folder = parentPath(historyPath);
    std::vector<const CompanionStore*> companions;
    for (const auto& store : browser.companionStores)
        companions.push_back(&store);
    if (site)
        for (const auto& store : browser.siteRowStores)
            companions.push_back(&store);
    for (const CompanionStore* companion : companions) {
        const CompanionStore& store = *companion;
        std::string base;
        switch (store.base) {
        case CompanionStore::Base::HistoryFolder:
            base = folder;
            break;
        case CompanionStore::Base::ParentOfHistoryFolder:
            base = parentPath(folder);
            break;
        case CompanionStore::Base::CacheFolder:
            if (!cacheFolder)
                continue;
            base = *cacheFolder;
            break;
        }
        std::string file = joinPath(base, store.file);
        const MatchTarget target{store.table, store.urlColumn, store.idColumn, store.cleanup};
        auto at = std::find_if(stores.begin(), stores.end(), [&](const Store& s) { return s.path == file; });
        if (at == stores.end())
            at = stores.insert(stores.end(), Store{std::move(file), {}});
        at->targets.push_back(target);
    }
    return stores;
}

const LikeMatcher& everyAddress()
{
    static const LikeMatcher matcher = LikeMatcher::everyAddress();
    return matcher;
}

} // namespace

HistoryResult HistoryRemoval::removeRows(const Browser& browser, const std::string& path, const AddressMatcher* matcher,
                                         const SiteRows* site)
{
    HistoryResult result;
    try {
        const std::optional<HistoryCleanup> bookmarksGone =
            site && site->bookmarks ? std::optional(withBookmarksGone(browser)) : std::nullopt;
        // The history database and the stores beside it that hold the same addresses, each its
        // own file with its own connection, transaction and rewrite. The other stores are read,
        // cleaned and written beside themselves on threads of their own while the history is,
        // and each takes its place once the history is cleaned; where the history is not, they
        // stay as they were. One that is missing is passed over; one that could not be cleaned
        // is told with the history's result.
        const std::vector<Store> stores = storesOf(browser, path, cacheFolderOf(browser, path), site, bookmarksGone ? &*bookmarksGone : nullptr);
        std::vector<HistoryOutcome> outcomes(stores.size(), HistoryOutcome::Done);
        std::promise<bool> historyCleaned;
        const std::shared_future<bool> cleaned = historyCleaned.get_future().share();
        const std::function<bool()> mayWrite = [cleaned] { return cleaned.get(); };
        std::vector<std::future<void>> running;
        running.reserve(stores.size());
        std::vector<std::size_t> later;  // stores no thread could be had for
        later.reserve(stores.size());
        // Whatever becomes of the history (an exception on the way included), the stores waiting
        // on it are told before they are waited for.
        struct Tell {
            std::promise<bool>& promise;
            bool told = false;
            void operator()(bool value)
            {
                if (!told)
                    promise.set_value(value);
                told = true;
            }
            ~Tell() { (*this)(false); }
        } tell{historyCleaned};
        for (std::size_t i = 1; i < stores.size(); ++i) {
            try {
                running.push_back(std::async(std::launch::async, [this, &stores, &outcomes, i, matcher, &mayWrite] {
                    outcomes[i] = removeFrom(stores[i].path, stores[i].targets, matcher, mayWrite);
                }));
            } catch (const std::system_error&) {
                later.push_back(i);
            }
        }
        result.outcome = removeFrom(path, stores.front().targets, matcher, {}, &result.rowsRemoved);
        tell(result.outcome == HistoryOutcome::Done);
        for (auto& store : running)
            store.get();
        if (result.outcome == HistoryOutcome::Done)
            for (const std::size_t i : later)
                outcomes[i] = removeFrom(stores[i].path, stores[i].targets, matcher);
        if (!isCleaned(result.outcome)) {
            report(result, path, describe(result.outcome));
            return result;
        }
        for (std::size_t i = 1; i < stores.size(); ++i)
            if (!isCleaned(outcomes[i]))
                report(result, stores[i].path, describe(outcomes[i]));
    } catch (const std::bad_alloc&) {
        result.outcome = HistoryOutcome::OutOfMemory;
        result.rowsRemoved = 0;
        result.notCleaned.push_back({path, describe(HistoryOutcome::OutOfMemory)});
    }
    return result;
}

HistoryOutcome HistoryRemoval::deleteAllHistory(const Browser& browser, const std::string& path)
{
    return deleteEveryRow(browser, path).outcome;
}

HistoryResult HistoryRemoval::deleteEveryRow(const Browser& browser, const std::string& path)
{
    HistoryResult result = removeRows(browser, path, &everyAddress());
    if (result.outcome == HistoryOutcome::Done)
        log_.log(std::string(browser.categoryName) + " History Deleted");
    return result;
}

class HistoryRemoval::TellingMatcher final : public AddressMatcher {
public:
    TellingMatcher(const AddressMatcher& inner, const Browser& browser,
                   const std::function<void(const Browser&, std::string_view)>& tell)
        : inner_(inner), browser_(browser), tell_(tell)
    {
    }
    [[nodiscard]] bool matches(const char* address) const override
    {
        return address && matches(std::string_view(address));
    }
    [[nodiscard]] bool matches(std::string_view address) const override
    {
        const bool match = inner_.matches(address);
        if (match)
            tell_(browser_, address.substr(0, address.find('\0')));
        return match;
    }
    void matchEach(const std::string_view* addresses, std::size_t count, bool* results) const override
    {
        inner_.matchEach(addresses, count, results);
        for (std::size_t i = 0; i < count; ++i)
            if (results[i])
                tell_(browser_, addresses[i].substr(0, addresses[i].find('\0')));
    }
    [[nodiscard]] bool empty() const override { return inner_.empty(); }

private:
    const AddressMatcher& inner_;
    const Browser& browser_;
    const std::function<void(const Browser&, std::string_view)>& tell_;
};

HistoryResult HistoryRemoval::deleteAdultHistory(const Browser& browser, const std::string& path)
{
    std::optional<TellingMatcher> telling;
    if (adultMatcher() && matchedAddress)
        telling.emplace(*adultMatcher(), browser, matchedAddress);
    HistoryResult result = deleteMatching(browser, path, telling ? &*telling : adultMatcher(), nullptr);
    if (result.outcome == HistoryOutcome::Done)
        log_.log(std::string(browser.categoryName) + " Deleted");
    return result;
}

HistoryResult HistoryRemoval::deleteMatchingHistory(const Browser& browser, const std::string& path,
                                                    const AddressMatcher& matcher, SiteRows rows)
{
    return deleteMatching(browser, path, matcher.empty() ? nullptr : &matcher, &rows);
}

HistoryResult HistoryRemoval::deleteMatching(const Browser& browser, const std::string& path,
                                             const AddressMatcher* matcher, const SiteRows* site)
{
    const std::string folder = parentPath(path);
    HistoryResult result = removeRows(browser, path, matcher, site);
    if (result.outcome != HistoryOutcome::Done)
        return result;
    // The session store lists open and closed tabs: the matching ones are taken out of it.
    if (browser.cleansSessionStore && matcher) {
        for (const auto& file : sessionStoreFilesOf(fileManager_, folder)) {
            std::string why;
            const HistoryOutcome outcome = cleanSessionStoreFile(fileManager_, file, *matcher, &why);
            if (!isCleaned(outcome))
                report(result, file, why.empty() ? describe(outcome) : why);
        }
    }
    // The session files can reopen the deleted pages; they go even when no row matched.
    for (const std::string& file : sessionFilesOf(browser, path)) {
        const RemoveResult removed = fileManager_.removeItem(file);
        if (!isCleaned(removed))
            report(result, file, describe(removed));
    }
    return result;
}

HistoryOutcome HistoryRemoval::deleteSafariAdultHistory(const std::string& path)
{
    return deleteAdultHistory(safariBrowser(), path).outcome;
}

HistoryOutcome HistoryRemoval::deleteChromeAdultHistory(const std::string& path)
{
    return deleteAdultHistory(chromeBrowser(), path).outcome;
}

HistoryOutcome HistoryRemoval::deleteFirefoxAdultHistory(const std::string& path)
{
    return deleteAdultHistory(firefoxBrowser(), path).outcome;
}

HistoryResult HistoryRemoval::deleteHistory(const Browser& browser, HistoryRows rows, const std::string& path)
{
    return rows == HistoryRows::Adult ? deleteAdultHistory(browser, path) : deleteEveryRow(browser, path);
}

std::optional<HistoryResult> HistoryRemoval::deleteForItem(const ScanItem& item)
{
    const HistoryItem* history = item.history();
    if (!history || !item.browser)
        return std::nullopt;
    return deleteHistory(*item.browser, history->rows, history->database);
}

// ---- The preview: the same checks, the same reads, nothing written -----------------------------

HistoryOutcome HistoryRemoval::wouldRemoveFrom(const std::string& path, const std::vector<MatchTarget>& targets,
                                               const AddressMatcher* matcher, bool& changes) const
{
    changes = false;
    const HistoryOutcome checked = checkDatabase(path);
    if (checked != HistoryOutcome::Done || !matcher)
        return checked;
    OpenedParent parent;
    if (const HistoryOutcome opened = openChecked(path, parent); opened != HistoryOutcome::Done)
        return opened;
    const HeldFolder folder{FileDescriptor(parent.fd)};
    sqlite3* raw = nullptr;
    const int openRc = openHeldDatabaseToRead(folder, parent.name, &raw);
    Connection connection(raw);
    if (openRc != SQLITE_OK)
        return outcomeOf(openRc);
    sqlite3* db = connection.get();
    distrustSchema(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    Deadline deadline{clock, clock() + budget};
    sqlite3_progress_handler(db, kStepsPerClockReading, pastDeadline, &deadline);
    // As the removal: every target's tables are looked at before any row is read.
    std::vector<const MatchTarget*> present;
    for (const auto& target : targets) {
        const TableKind kind = tableKind(db, target.table);
        if (kind == TableKind::Other)
            return HistoryOutcome::NotADatabase;
        for (const auto& dependent : target.cleanup.dependents)
            if (tableKind(db, dependent.table) == TableKind::Other)
                return HistoryOutcome::NotADatabase;
        if (kind == TableKind::Real)
            present.push_back(&target);
    }
    for (const MatchTarget* target : present) {
        Statement select(db, std::string("SELECT ") + quotedName(target->urlColumn) + " FROM main." +
                                 quotedName(target->table));
        if (!select.ok())
            return HistoryOutcome::Failed;
        // A matcher that tells its matches hears of every row, as in the removal.
        const bool everyRow = dynamic_cast<const TellingMatcher*>(matcher) != nullptr;
        int rc = SQLITE_ROW;
        while ((everyRow || !changes) && (rc = sqlite3_step(select.get())) == SQLITE_ROW)
            if (matcher->matches(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0))))
                changes = true;
        if (changes)
            return HistoryOutcome::Done;
        if (rc != SQLITE_DONE) {
            const HistoryOutcome failure = outcomeOf(rc);
            return failure == HistoryOutcome::Done ? HistoryOutcome::Failed : failure;
        }
    }
    return HistoryOutcome::Done;
}

bool HistoryRemoval::planRows(const Browser& browser, const std::string& path, const AddressMatcher* matcher,
                              const GoneBefore& gone, std::vector<PlannedChange>& plan, const SiteRows* site) const
{
    // One database the removal opens to write, with what becomes of it: rewritten once when rows
    // of any of its tables go (its log and journal go with the rewrite), and written into by its
    // log when one is left beside it and it is read at all. Done when the removal would go on
    // past it.
    const auto add = [&](const std::string& file, const std::vector<MatchTarget>& targets) {
        bool changes = false;
        const HistoryOutcome outcome = wouldRemoveFrom(file, targets, matcher, changes);
        if (!isCleaned(outcome))
            plan.push_back({PlannedChange::Kind::Refused, file, describe(outcome)});
        const bool log = matcher && fileManager_.fileExistsAtPath(file + "-wal");
        if (outcome != HistoryOutcome::Done || (!changes && !log))
            return outcome;
        plan.push_back({PlannedChange::Kind::Rewrite, file,
                        changes ? kRowsRemovedAndRebuilt : "its write-ahead log written into it"});
        for (const char* suffix : kDatabaseCompanionSuffixes) {
            const std::string side = file + suffix;
            if ((changes || std::string_view(suffix) != "-journal") && !(gone && gone(side)) &&
                fileManager_.fileExistsAtPath(side))
                plan.push_back({PlannedChange::Kind::Remove, side, {}});
        }
        return outcome;
    };
    const std::optional<HistoryCleanup> bookmarksGone =
        site && site->bookmarks ? std::optional(withBookmarksGone(browser)) : std::nullopt;
    const std::vector<Store> stores = storesOf(browser, path, cacheFolderOf(browser, path), site, bookmarksGone ? &*bookmarksGone : nullptr);
    if (add(path, stores.front().targets) != HistoryOutcome::Done)
        return false;
    for (std::size_t i = 1; i < stores.size(); ++i)
        if (!(gone && gone(stores[i].path)))
            add(stores[i].path, stores[i].targets);  // what it would refuse is in the plan
    return true;
}

std::vector<PlannedChange> HistoryRemoval::planHistory(const Browser& browser, HistoryRows rows, const std::string& path,
                                                       const GoneBefore& gone) const
{
    std::vector<PlannedChange> plan;
    if (gone && gone(path))
        return plan;
    if (rows == HistoryRows::Adult) {
        std::optional<TellingMatcher> telling;
        if (adultMatcher() && matchedAddress)
            telling.emplace(*adultMatcher(), browser, matchedAddress);
        return planMatching(browser, path, telling ? &*telling : adultMatcher(), nullptr, gone);
    }
    try {
        (void)planRows(browser, path, &everyAddress(), gone, plan);  // what it would refuse is in the plan
    } catch (const std::bad_alloc&) {
        plan.push_back({PlannedChange::Kind::Refused, path, describe(HistoryOutcome::OutOfMemory)});
    }
    return plan;
}

std::vector<PlannedChange> HistoryRemoval::planMatchingHistory(const Browser& browser, const std::string& path,
                                                               const AddressMatcher& matcher, SiteRows rows,
                                                               const GoneBefore& gone) const
{
    if (gone && gone(path))
        return {};
    return planMatching(browser, path, matcher.empty() ? nullptr : &matcher, &rows, gone);
}

std::vector<PlannedChange> HistoryRemoval::planMatching(const Browser& browser, const std::string& path,
                                                        const AddressMatcher* matcher, const SiteRows* site,
                                                        const GoneBefore& gone) const
{
    std::vector<PlannedChange> plan;
    try {
        if (!planRows(browser, path, matcher, gone, plan, site))
            return plan;
        const std::string folder = parentPath(path);
        if (browser.cleansSessionStore && matcher) {
            for (const auto& file : sessionStoreFilesOf(fileManager_, folder)) {
                if (gone && gone(file))
                    continue;
                bool changes = false;
                std::string why;
                const HistoryOutcome outcome = previewSessionStoreFile(fileManager_, file, *matcher, changes, &why);
                if (!isCleaned(outcome))
                    plan.push_back({PlannedChange::Kind::Refused, file, why.empty() ? describe(outcome) : why});
                else if (changes)
                    plan.push_back({PlannedChange::Kind::Rewrite, file, kSessionFileRewritten});
            }
        }
        for (const std::string& file : sessionFilesOf(browser, path)) {
            if (gone && gone(file))
                continue;
            const RemoveResult allowed = fileManager_.checkRemoval(file);
            if (allowed == RemoveResult::Removed)
                plan.push_back({PlannedChange::Kind::Remove, file, {}});
            else if (allowed != RemoveResult::NotFound)
                plan.push_back({PlannedChange::Kind::Refused, file, describe(allowed)});
        }
    } catch (const std::bad_alloc&) {
        plan.push_back({PlannedChange::Kind::Refused, path, describe(HistoryOutcome::OutOfMemory)});
    }
    return plan;
}

} // namespace sweepora
