#pragma once
// A database taken into memory inside a write transaction of its file, changed there, and
// written back once as a new file beside it, with every byte of free space zeroed, to be
// renamed over it. The file itself is never written: a removal stopped at any point leaves the
// old file whole or the new one in its place, and the new one holds nothing that was deleted.

#include "core/sqlite/HeldDatabase.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sweepora {

// A rebuilt database written and synced beside the one it replaces; removed unless it is put
// in place.
class RebuiltFile {
public:
    RebuiltFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~RebuiltFile();
    RebuiltFile(RebuiltFile&& other) noexcept;
    RebuiltFile& operator=(RebuiltFile&&) = delete;
    RebuiltFile(const RebuiltFile&) = delete;
    RebuiltFile& operator=(const RebuiltFile&) = delete;

    // Renames it over the database and syncs the folder. Every connection to the database must
    // be closed first, so that its write-ahead log goes with the old file.
    [[nodiscard]] bool putInPlace();

private:
    int folder_;        // the held folder; not owned
    std::string name_;  // the database's name in it
    bool pending_ = true;
};

class DatabaseCopy {
public:
    // The main database of `file`, which holds a write transaction on it, copied into a private
    // memory connection; nothing when it is larger than maxBytes or cannot be copied. The folder
    // and name are the file's, for reading past a write-ahead log that holds no frames.
    [[nodiscard]] static std::unique_ptr<DatabaseCopy> of(sqlite3* file, const HeldFolder& folder,
                                                          const std::string& name, std::int64_t maxBytes);
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;

    // The memory connection; its changes are the ones written back. It has the file's schema and
    // rows and none of its settings.
    [[nodiscard]] sqlite3* db() const { return db_; }
    // The copy's pages as they lie in memory, for reading them directly; valid until it changes.
    [[nodiscard]] const unsigned char* image(std::size_t& size) const;

    // Writes the copy, with no transaction open on it, beside the database `name` as a new file:
    // its free space zeroed (or, for a layout that zeroing cannot vouch for, rebuilt by VACUUM
    // INTO), in write-ahead mode when `writeAhead`, with the database's owner, group and mode,
    // synced. Nothing when it cannot be written; the copy is not to be used afterwards.
    [[nodiscard]] std::optional<RebuiltFile> writeBeside(const HeldFolder& folder, const std::string& name,
                                                         bool writeAhead);

private:
    explicit DatabaseCopy(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    unsigned char* buffer_ = nullptr;  // the copy's memory, mapped for it
    std::size_t capacity_ = 0;
};

} // namespace sweepora
