// The SQLite stores of per-site rows: Chrome's and Firefox's cookie databases and Firefox's
// web storage. The rows of the hosts not kept are deleted in one transaction, and the database
// is rebuilt by copy so that no deleted row stays readable in it.
#include "core/keep/stores/StoreParts.h"

#include "core/sqlite/HeldDatabase.h"
#include "core/files/ReplaceEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace sweepora::keep {

namespace {

std::string hostOf(const SiteTable& table, std::string_view value)
{
    if (table.form == HostForm::AsWritten)
        return std::string(value);
    const std::string reversed(value.substr(0, value.find(':')));
    std::string host(reversed.rbegin(), reversed.rend());
    return siteOf(host);
}

// One distinct value of the host column, with its rows and whether they stay.
struct HostRows {
    std::string value;
    std::uint64_t rows = 0;
    bool kept = false;
};

std::string describeCode(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "locked by another program";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "read-only";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "not a readable database (corrupt)";
    case SQLITE_CANTOPEN:
        return "cannot be opened";
    default:
        return std::string("could not be read (") + sqlite3_errstr(rc) + ")";
    }
}

// The store's database, open and checked, inside a read or write transaction.
class OpenStore {
public:
    // `listing`: only to list its sites, so that a file of several names, never changed, is read.
    OpenStore(const SiteTable& table, const std::string& path, CleanMode mode, bool listing = false)
        : table_(table), mode_(mode)
    {
        StoreParent parent = openStoreParent(path);
        const bool opened = parent.fd.valid();
        folder_ = std::make_unique<HeldFolder>(std::move(parent.fd));
        name_ = parent.name;
        if (!opened) {
            missing_ = parent.missing;
            problem_ = parent.problem;
            return;
        }
        struct stat st {};
        if (fstatat(folder_->fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            missing_ = errno == ENOENT;
            problem_ = missing_ ? "not there" : "cannot be read";
            return;
        }
        if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
            problem_ = S_ISLNK(st.st_mode) ? "refused as a link" : "not a regular file";
            return;
        }
        // Its rebuilt copy would leave the removed rows readable through its other names.
        if (!listing && databaseHasOtherNames(folder_->fd(), name_)) {
            problem_ = kHasOtherNamesReason;
            return;
        }
        sizeBefore_ = static_cast<std::uint64_t>(st.st_blocks) * 512;
        open();
    }

    [[nodiscard]] bool ok() const { return problem_.empty(); }
    [[nodiscard]] bool missing() const { return missing_; }
    [[nodiscard]] const std::string& problem() const { return problem_; }
    [[nodiscard]] sqlite3* db() const { return connection_ ? connection_->get() : nullptr; }
    [[nodiscard]] std::uint64_t sizeBefore() const { return sizeBefore_; }

    // The distinct hosts and their rows; false (with the problem) when a host is not text.
    bool readHosts(std::vector<HostRows>& hosts)
    {
        const std::string column = quotedName(table_.hostColumn);
        Statement select(db(), "SELECT " + column + ", typeof(" + column + "), count(*) FROM main." +
                                   quotedName(table_.table) + " GROUP BY 1");
        if (!select.ok())
            return fail(sqlite3_errcode(db()));
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
            if (!type || std::string_view(type) != "text") {
                problem_ = std::string("a row without a host (") + table_.hostColumn + " is " + (type ? type : "?") + ")";
                return false;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
            const int length = sqlite3_column_bytes(select.get(), 0);
            hosts.push_back({std::string(text, static_cast<std::size_t>(length)),
                             static_cast<std::uint64_t>(sqlite3_column_int64(select.get(), 2)), false});
        }
        return rc == SQLITE_DONE || fail(rc);
    }

    // Deletes the rows of every host not kept, commits, and rebuilds the database.
    bool removeAllBut(const std::vector<HostRows>& hosts)
    {
        sqlite3* raw = db();
        std::uint64_t keptRows = 0;
        std::uint64_t goneRows = 0;
        for (const auto& host : hosts)
            (host.kept ? keptRows : goneRows) += host.rows;
        // Where fewer rows go than stay (one site taken out of a full store), they are deleted by
        // their host; the temporary set then holds the hosts that go.
        const bool fewerGo = goneRows < keptRows;
        if (!runSql(raw, "CREATE TEMP TABLE sweep_kept (host TEXT PRIMARY KEY)"))
            return fail(sqlite3_errcode(raw));
        {
            Statement insert(raw, "INSERT OR IGNORE INTO temp.sweep_kept VALUES (?1)");
            for (const auto& host : hosts) {
                if (host.kept == fewerGo)
                    continue;
                sqlite3_bind_text(insert.get(), 1, host.value.data(), static_cast<int>(host.value.size()),
                                  SQLITE_STATIC);
                if (sqlite3_step(insert.get()) != SQLITE_DONE)
                    return fail(sqlite3_errcode(raw));
                sqlite3_reset(insert.get());
            }
        }
        // The kept rows are set aside, the table emptied at once (its pages freed, not rewritten
        // row by row) and the kept rows put back: far less work than deleting nearly every row
        // one at a time, and the rebuild below leaves none of the freed pages in the file.
        const std::string table = "main." + quotedName(table_.table);
        if (fewerGo) {
            if (!runSql(raw, "DELETE FROM " + table + " WHERE " + quotedName(table_.hostColumn) +
                                 " IN (SELECT host FROM temp.sweep_kept)") ||
                !runSql(raw, "DROP TABLE temp.sweep_kept"))
                return fail(sqlite3_errcode(raw));
        } else if (!runSql(raw, "CREATE TEMP TABLE sweep_rows AS SELECT * FROM " + table + " WHERE " +
                             quotedName(table_.hostColumn) + " IN (SELECT host FROM temp.sweep_kept)") ||
            !runSql(raw, "DELETE FROM " + table) || !runSql(raw, "INSERT INTO " + table + " SELECT * FROM temp.sweep_rows") ||
            !runSql(raw, "DROP TABLE temp.sweep_rows") || !runSql(raw, "DROP TABLE temp.sweep_kept"))
            return fail(sqlite3_errcode(raw));
        if (const int rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            return fail(rc);
        inTransaction_ = false;
        rebuildDatabase(*connection_, *folder_, name_);
        return true;
    }

    [[nodiscard]] std::uint64_t sizeNow() const
    {
        struct stat st {};
        if (fstatat(folder_->fd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return 0;
        return static_cast<std::uint64_t>(st.st_blocks) * 512;
    }

    ~OpenStore()
    {
        if (inTransaction_ && db())
            (void)runSql(db(), "ROLLBACK");
    }
    OpenStore(const OpenStore&) = delete;
    OpenStore& operator=(const OpenStore&) = delete;

private:
    bool fail(int rc)
    {
        problem_ = describeCode(rc == SQLITE_OK || rc == SQLITE_DONE ? SQLITE_ERROR : rc);
        return false;
    }

    void open()
    {
        sqlite3* raw = nullptr;
        // A preview writes nothing, not even a log beside the database.
        const int rc = mode_ == CleanMode::Apply ? openHeldDatabase(*folder_, name_, SQLITE_OPEN_READWRITE, &raw)
                                             : openHeldDatabaseToRead(*folder_, name_, &raw);
        connection_ = std::make_unique<Connection>(raw);
        if (rc != SQLITE_OK) {
            fail(rc);
            return;
        }
        if (mode_ == CleanMode::Apply && sqlite3_db_readonly(raw, "main") == 1) {
            problem_ = "read-only";
            return;
        }
        distrustSchema(raw);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        // The freed pages are not overwritten one by one: the rebuild replaces the whole file
        // (or rewrites it in place), so none of them stays readable in it.
        if (mode_ == CleanMode::Apply)
            (void)runSql(raw, "PRAGMA secure_delete = OFF");
        // The kept rows set aside are few; they need no file of their own.
        (void)runSql(raw, "PRAGMA temp_store = MEMORY");
        // Every page is read once (the hosts, the kept rows, the pages freed, the copy): mapped,
        // not copied page by page. Only in the filter, whose reads all run under this
        // connection's lock, so that no writer can shrink the file under the mapping.
        if (mode_ == CleanMode::Apply)
            (void)runSql(raw, "PRAGMA mmap_size = 268435456");
        const int begin = sqlite3_exec(raw, mode_ == CleanMode::Apply ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        if (begin != SQLITE_OK) {
            fail(begin);
            return;
        }
        inTransaction_ = true;
        checkLayout();
    }

    // The table must be the browser's own, with its host column. A corrupt page shows when it
    // is read: every page of the table is, by the scan of its hosts, the copy of the kept rows
    // or the freeing of the others (no integrity check of the whole file first: it would read
    // the file once more, for nothing the filter does not meet anyway).
    void checkLayout()
    {
        sqlite3* raw = db();
        const TableKind kind = tableKind(raw, table_.table);
        const int rc = sqlite3_errcode(raw);
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            problem_ = describeCode(rc);
        else if (kind != TableKind::Real || !hasColumn(raw, table_.table, table_.hostColumn))
            problem_ = std::string("an unknown layout (no table ") + table_.table + " with " + table_.hostColumn + ")";
    }

    static constexpr int kBusyTimeoutMs = 2000;
    const SiteTable& table_;
    CleanMode mode_;
    std::unique_ptr<HeldFolder> folder_;
    std::string name_;
    std::unique_ptr<Connection> connection_;
    std::string problem_;
    bool missing_ = false;
    bool inTransaction_ = false;
    std::uint64_t sizeBefore_ = 0;
};

} // namespace

SiteStoreResult cookieDatabase(const StoreDeclaration& declared, const std::string& path, const KeepsHost& keeps,
                               CleanMode mode, EmptiedStore emptied)
{
    const SiteTable* table = &declared.table;
    if (!table->table)
        return untouched("not a database of site rows");
    OpenStore store(*table, path, mode);
    if (store.missing())
        return decided(SiteTally{}, declared.unit);
    std::vector<HostRows> hosts;
    if (!store.ok() || !store.readHosts(hosts))
        return untouched(store.problem());
    SiteTally tally;
    for (auto& host : hosts) {
        const std::string asked = hostOf(*table, host.value);
        host.kept = keeps && keeps(asked);
        tally.add(asked, host.kept, host.rows);
    }
    SiteStoreResult result = decided(tally, declared.unit, emptied);
    if (result.outcome != SiteStoreResult::Outcome::Filtered || !tally.anyRemoved())
        return result;
    if (mode == CleanMode::Preview) {
        // An estimate: the file's share of the rows that go.
        const auto share = static_cast<long double>(tally.removedCount()) /
                           static_cast<long double>(tally.keptCount() + tally.removedCount());
        result.bytesRemoved = static_cast<std::uint64_t>(static_cast<long double>(store.sizeBefore()) * share);
        return result;
    }
    if (!store.removeAllBut(hosts))
        return untouched(store.problem());
    const std::uint64_t after = store.sizeNow();
    result.bytesRemoved = store.sizeBefore() > after ? store.sizeBefore() - after : 0;
    return result;
}

SiteCounts cookieDatabaseSites(const StoreDeclaration& declared, const std::string& path)
{
    const SiteTable* table = &declared.table;
    if (!table->table)
        return {};
    OpenStore store(*table, path, CleanMode::Preview, /*listing=*/true);
    std::vector<HostRows> hosts;
    if (!store.ok() || !store.readHosts(hosts))
        return {};
    SiteTally tally;
    for (const auto& host : hosts)
        tally.add(hostOf(*table, host.value), false, host.rows);
    return tally.sites();
}

} // namespace sweepora::keep
