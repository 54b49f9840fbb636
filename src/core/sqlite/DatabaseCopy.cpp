#include "core/sqlite/DatabaseCopy.h"

#include "core/files/FileOwnership.h"
#include "core/sqlite/FreeSpace.h"
#include "core/files/ReplaceEntry.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>
#include <vector>

namespace sweepora {

namespace {

// Bytes 18 and 19 of the header, the file format's write and read versions: 2 marks a database
// in write-ahead mode, 1 one in rollback mode. A memory database has no log to write ahead to.
constexpr std::size_t kFormatVersions = 18;

std::int64_t pragmaValue(sqlite3* db, const char* pragma)
{
    Statement s(db, pragma);
    if (!s.ok() || sqlite3_step(s.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(s.get(), 0);
}

// Reads the committed database straight from the file through the connection's own handle,
// which holds the transaction's lock. False when it cannot be read whole.
bool readFile(sqlite3* file, unsigned char* buffer, std::int64_t bytes)
{
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(file, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle ||
        !handle->pMethods)
        return false;
    sqlite3_int64 size = 0;
    if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK || size < bytes)
        return false;
    // A few parts at once: most of the time goes to the kernel's making the copy's pages, which
    // it does for each thread in parallel. A read through the handle is a pread of its file.
    const auto readPart = [handle, buffer](std::int64_t from, std::int64_t to) {
        constexpr std::int64_t kChunk = std::int64_t{1} << 26;
        for (std::int64_t done = from; done < to;) {
            const auto amount = static_cast<int>(std::min(kChunk, to - done));
            if (handle->pMethods->xRead(handle, buffer + done, amount, done) != SQLITE_OK)
                return false;
            done += amount;
        }
        return true;
    };
    constexpr std::int64_t kPartBytes = std::int64_t{8} << 20;
    const auto parts = std::clamp<std::int64_t>(bytes / kPartBytes, 1, 4);
    const auto boundary = [bytes, parts](std::int64_t i) { return bytes * i / parts; };
    std::vector<std::future<bool>> helpers;
    std::int64_t started = 1;  // parts 1.. on helpers, as long as threads can be had
    for (; started < parts; ++started) {
        try {
            helpers.push_back(std::async(std::launch::async, readPart, boundary(started), boundary(started + 1)));
        } catch (const std::system_error&) {
            break;
        }
    }
    bool read = readPart(0, boundary(1)) && readPart(boundary(started), bytes);
    for (auto& helper : helpers)
        read = helper.get() && read;
    return read;
}

// True when the database's write-ahead log holds no frame, so that the file alone is the
// database: the log is missing or empty (as a browser that closed the database leaves it).
bool logIsEmpty(const HeldFolder& folder, const std::string& name)
{
    struct stat st {};
    if (fstatat(folder.fd(), (name + "-wal").c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint32_t> rootPages(sqlite3* db)
{
    std::vector<std::uint32_t> roots;
    Statement s(db, "SELECT rootpage FROM main.sqlite_schema WHERE rootpage > 0");
    while (s.ok() && sqlite3_step(s.get()) == SQLITE_ROW)
        roots.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(s.get(), 0)));
    return roots;
}

// The copy's file, written by VACUUM INTO where its free space could not be zeroed.
bool vacuumInto(sqlite3* db, const HeldFolder& folder, const std::string& copy, bool writeAhead)
{
    Statement vacuum(db, "VACUUM INTO ?1");
    const std::string target = folder.pathOf(copy);
    if (!vacuum.ok())
        return false;
    sqlite3_bind_text(vacuum.get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(vacuum.get()) != SQLITE_DONE)
        return false;
    if (!writeAhead)
        return true;
    sqlite3* raw = nullptr;
    const int rc = openHeldDatabase(folder, copy, SQLITE_OPEN_READWRITE, &raw);
    Connection connection(raw);
    return rc == SQLITE_OK && runSql(raw, "PRAGMA journal_mode = WAL") && inWriteAheadMode(raw);
}

} // namespace

RebuiltFile::~RebuiltFile()
{
    if (pending_)
        removeRebuildFiles(folder_, name_);
}

RebuiltFile::RebuiltFile(RebuiltFile&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), pending_(other.pending_)
{
    other.pending_ = false;
}

bool RebuiltFile::putInPlace()
{
    // A database with another name is never renamed over: that name would keep the old rows.
    struct stat st {};
    const bool moved = fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !hasOtherNames(st) &&
                       renameat(folder_, rebuildNameOf(name_).c_str(), folder_, name_.c_str()) == 0;
    if (moved) {
        // A journal left beside the old file (one no longer hot, as the write lock was taken
        // after SQLite had read past it) belongs to no file now.
        (void)unlinkat(folder_, (name_ + "-journal").c_str(), 0);
        (void)fsync(folder_);
    }
    removeRebuildFiles(folder_, name_);
    pending_ = false;
    return moved;
}

std::unique_ptr<DatabaseCopy> DatabaseCopy::of(sqlite3* file, const HeldFolder& folder, const std::string& name,
                                               std::int64_t maxBytes)
{
    const std::int64_t pageSize = pragmaValue(file, "PRAGMA main.page_size");
    const std::int64_t pageCount = pragmaValue(file, "PRAGMA main.page_count");
    if (pageSize <= 0 || pageCount <= 0 || pageCount > maxBytes / pageSize)
        return nullptr;
    const std::int64_t bytes = pageSize * pageCount;
    // Room to grow: deleting rows can still split a page or two.
    const auto capacity = static_cast<std::size_t>(bytes + std::max<std::int64_t>(bytes / 16, 64 * pageSize));
    // The copy owns its memory before there is any: an allocation that fails from here on
    // (std::bad_alloc, to the caller) unmaps it on the way out. Memory that cannot be had (a
    // ceiling on the address space) is no copy: the database is then cleaned in place.
    std::unique_ptr<DatabaseCopy> copy(new DatabaseCopy(nullptr));
    void* mapped = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* buffer = copy->buffer_ = static_cast<unsigned char*>(mapped);
    copy->capacity_ = capacity;
    bool read = false;
    if (!inWriteAheadMode(file) || logIsEmpty(folder, name)) {
        read = readFile(file, buffer, bytes);
    } else {
        // Frames in the log: the connection assembles the database as its transaction sees it.
        sqlite3_int64 size = 0;
        unsigned char* image = sqlite3_serialize(file, "main", &size, 0);
        read = image && size == bytes;
        if (read)
            std::memcpy(buffer, image, static_cast<std::size_t>(bytes));
        sqlite3_free(image);
    }
    if (!read || buffer[kFormatVersions] > 2 || buffer[kFormatVersions + 1] > 2)
        return nullptr;
    buffer[kFormatVersions] = buffer[kFormatVersions + 1] = 1;
    // The memory stays the copy's own: the connection reads it and may grow into the room left.
    if (sqlite3_open_v2(":memory:", &copy->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        sqlite3_deserialize(copy->db_, "main", buffer, bytes, static_cast<sqlite3_int64>(capacity), 0) != SQLITE_OK)
        return nullptr;
    return copy;
}

const unsigned char* DatabaseCopy::image(std::size_t& size) const
{
    sqlite3_int64 bytes = 0;
    const unsigned char* data = sqlite3_serialize(db_, "main", &bytes, SQLITE_SERIALIZE_NOCOPY);
    size = data && bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
    return size ? data : nullptr;
}

DatabaseCopy::~DatabaseCopy()
{
    sqlite3_close_v2(db_);  // before the memory it reads goes
    if (buffer_)
        munmap(buffer_, capacity_);
}

std::optional<RebuiltFile> DatabaseCopy::writeBeside(const HeldFolder& folder, const std::string& name,
                                                     bool writeAhead)
{
    struct stat original {};
    if (fstatat(folder.fd(), name.c_str(), &original, AT_SYMLINK_NOFOLLOW) != 0 || hasOtherNames(original))
        return std::nullopt;
    const std::string copy = rebuildNameOf(name);
    removeRebuildFiles(folder.fd(), name);  // what an interrupted rebuild left
    RebuiltFile rebuilt(folder.fd(), name);

    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db_, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    const std::vector<std::uint32_t> roots = rootPages(db_);
    FileDescriptor fd;
    if (image && size > 0 && !roots.empty() && zeroFreeSpace(image, static_cast<std::size_t>(size), roots)) {
        if (writeAhead)
            image[kFormatVersions] = image[kFormatVersions + 1] = 2;
        fd.reset(openat(folder.fd(), copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() && !writeAll(fd.get(), image, static_cast<std::size_t>(size)))
            return std::nullopt;
    } else if (vacuumInto(db_, folder, copy, writeAhead)) {
        fd.reset(openat(folder.fd(), copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd.valid())
        return std::nullopt;
    const bool kept = takeOwnerAndMode(fd.get(), original) && fsync(fd.get()) == 0;
    fd.reset();
    if (!kept)
        return std::nullopt;
    return rebuilt;
}

} // namespace sweepora
