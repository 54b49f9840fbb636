#pragma once
// SQLite databases opened through a held folder descriptor, never through a link, with none of
// their stored code allowed to run; and the rebuild that leaves no deleted byte readable in a
// database that lost rows. Shared by every store that deletes rows.

#include "core/files/FileDescriptor.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace sweepora {

// The folder of a database, held open while a connection uses it: SQLite reaches the database
// and its journal as /proc/self/fd/<fd>/<name>, so no path is resolved twice.
class HeldFolder {
public:
    explicit HeldFolder(FileDescriptor folder) : folder_(std::move(folder)) {}
    [[nodiscard]] int fd() const { return folder_.get(); }
    [[nodiscard]] std::string pathOf(const std::string& name) const
    {
        return "/proc/self/fd/" + std::to_string(folder_.get()) + "/" + name;
    }

private:
    FileDescriptor folder_;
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

// The name of the VFS that takes a path as it is given: the default one resolves every link in
// a path, /proc/self/fd/<fd> among them, and would open the database by its resolved name
// again; this one lets the open go through the held folder, with O_NOFOLLOW on the file.
inline constexpr const char* kHeldFolderVfs = "sweepora-held-folder";
// Registers that VFS once; false when it could not be.
[[nodiscard]] bool registerHeldFolderVfs();

// Opens `name` inside the held folder through that VFS, never creating it and never through a
// link (flags: SQLITE_OPEN_READWRITE or SQLITE_OPEN_READONLY); the SQLite result code.
[[nodiscard]] int openHeldDatabase(const HeldFolder& folder, const std::string& name, int flags, sqlite3** db);

// Opens `name` read-only to read what it holds without writing a byte in its folder: a database
// whose write-ahead log and its index are both there is read with them; any other is read as
// its file alone (immutable), since a read-only connection would otherwise create the log and
// its index beside it and leave them there.
[[nodiscard]] int openHeldDatabaseToRead(const HeldFolder& folder, const std::string& name, sqlite3** db);

// Whether the database `name` in the folder, or a file beside it that SQLite writes in place
// (its "-wal", "-shm", "-journal"), has more than one name: a database of several names is never
// changed, since a rebuilt copy renamed over it would leave the old rows readable through the
// others, and a change in place would change them too.
[[nodiscard]] bool databaseHasOtherNames(int folder, const std::string& name);

// Turns off everything through which a database could run its own code: triggers, views,
// functions its schema names; and refuses writes to the schema itself.
void distrustSchema(sqlite3* db);

// Runs SQL text with no result rows; true when it succeeded.
[[nodiscard]] bool runSql(sqlite3* db, const std::string& sql);

// A name from a model table in an SQL text.
[[nodiscard]] std::string quotedName(const char* name);

enum class TableKind { Missing, Real, Other };
// Whether the name is an ordinary table of the database (not a view, not a virtual table
// whose module would run). Schema names compare without case, as SQLite's do.
[[nodiscard]] TableKind tableKind(sqlite3* db, const char* table);
[[nodiscard]] bool hasColumn(sqlite3* db, const char* table, const char* column);

[[nodiscard]] bool inWriteAheadMode(sqlite3* db);

// The name a rebuilt database is written under, beside it, until it is renamed over it.
[[nodiscard]] std::string rebuildNameOf(const std::string& name);
// Removes what a rebuild of `name` that was stopped part-way left in the folder.
void removeRebuildFiles(int folder, const std::string& name);

// Rebuilds a database that lost rows by copy: VACUUM INTO a new file beside it (in its journal
// mode, with its owner, group and mode, synced), then a rename over it; the old file, with every
// deleted byte in it, is gone with the rename. When the copy cannot be made or given the old
// file's owner and mode, or the database has gained another name since it was checked, it is
// rebuilt in place instead. The connection is closed on return.
void rebuildDatabase(Connection& connection, const HeldFolder& folder, const std::string& name);

} // namespace sweepora
