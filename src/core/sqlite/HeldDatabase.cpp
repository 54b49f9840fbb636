#include "core/sqlite/HeldDatabase.h"

#include "core/files/FileOwnership.h"
#include "core/files/ReplaceEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string_view>

namespace sweepora {

namespace {

int fullPathAsGiven(sqlite3_vfs*, const char* name, int size, char* out)
{
    const std::size_t length = std::strlen(name);
    if (name[0] != '/' || length + 1 > static_cast<std::size_t>(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

// Rewrites a database that lost rows in place so that no deleted byte stays in its pages, its
// free list or its write-ahead log. A failure here leaves the rows deleted all the same.
void rebuildInPlace(sqlite3* db)
{
    (void)runSql(db, "VACUUM");
    if (inWriteAheadMode(db))
        (void)runSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

} // namespace

std::string rebuildNameOf(const std::string& name)
{
    return "." + name + ".sweepora-rebuild";
}

void removeRebuildFiles(int folder, const std::string& name)
{
    const std::string copy = rebuildNameOf(name);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        (void)unlinkat(folder, (copy + suffix).c_str(), 0);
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

int openHeldDatabase(const HeldFolder& folder, const std::string& name, int flags, sqlite3** db)
{
    *db = nullptr;
    if (!registerHeldFolderVfs())
        return SQLITE_ERROR;
    return sqlite3_open_v2(folder.pathOf(name).c_str(), db, flags | SQLITE_OPEN_NOFOLLOW, kHeldFolderVfs);
}

namespace {

bool entryExists(int folder, const std::string& name)
{
    struct stat st {};
    return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A name in a URI's path: '%', '?' and '#' would be read as escapes or its end.
std::string uriPath(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            out += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

int openHeldDatabaseToRead(const HeldFolder& folder, const std::string& name, sqlite3** db)
{
    *db = nullptr;
    if (!registerHeldFolderVfs())
        return SQLITE_ERROR;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
    if (entryExists(folder.fd(), name + "-wal") && entryExists(folder.fd(), name + "-shm"))
        return sqlite3_open_v2(folder.pathOf(name).c_str(), db, flags, kHeldFolderVfs);
    // Without its log the file holds every committed row (a log without its index is none a
    // browser leaves at a clean close); read as immutable, nothing is created beside it and no
    // lock is taken.
    const std::string uri = "file:" + uriPath(folder.pathOf(name)) + "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), db, flags | SQLITE_OPEN_URI, kHeldFolderVfs);
    if (rc == SQLITE_OK)
        // A connection that reads must not checkpoint a log on its way out either.
        sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return rc;
}

bool databaseHasOtherNames(int folder, const std::string& name)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat st {};
        if (fstatat(folder, (name + suffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && hasOtherNames(st))
            return true;
    }
    return false;
}

void distrustSchema(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
}

bool runSql(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string quotedName(const char* name)
{
    return std::string("\"") + name + "\"";
}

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

bool inWriteAheadMode(sqlite3* db)
{
    Statement mode(db, "PRAGMA journal_mode");
    if (!mode.ok() || sqlite3_step(mode.get()) != SQLITE_ROW)
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
    return text && sqlite3_stricmp(text, "wal") == 0;
}

// The database is written once, where VACUUM in place writes it three times (the copy, the
// journal of the old pages, the copy back).
void rebuildDatabase(Connection& connection, const HeldFolder& folder, const std::string& name)
{
    sqlite3* db = connection.get();
    const bool writeAhead = inWriteAheadMode(db);
    const std::string copy = rebuildNameOf(name);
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
        const int rc = openHeldDatabase(folder, copy, SQLITE_OPEN_READWRITE, &raw);
        Connection copyConnection(raw);
        copied = rc == SQLITE_OK && runSql(raw, "PRAGMA journal_mode = WAL") && inWriteAheadMode(raw);
    }
    struct stat original {};
    {
        // A copy that cannot be the user's as the old file was (a clean run as root of another
        // user's home, say) is dropped, and so is one of a database that has gained a name since
        // it was checked: rebuilt in place, its every name shows the rebuilt file.
        const FileDescriptor fd(copied ? openat(folder.fd(), copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC) : -1);
        copied = fd.valid() && fstatat(folder.fd(), name.c_str(), &original, AT_SYMLINK_NOFOLLOW) == 0 &&
                 !hasOtherNames(original) && takeOwnerAndMode(fd.get(), original) && fsync(fd.get()) == 0;
    }
    if (!copied) {
        removeRebuildFiles(folder.fd(), name);
        rebuildInPlace(db);
        connection.close();
        return;
    }
    if (writeAhead)
        (void)runSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    connection.close();  // the last connection: its write-ahead log goes with it
    if (renameat(folder.fd(), copy.c_str(), folder.fd(), name.c_str()) == 0)
        (void)fsync(folder.fd());
    removeRebuildFiles(folder.fd(), name);
}

} // namespace sweepora
