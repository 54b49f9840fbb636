#include "core/keep/formats/LevelDbFolder.h"

#include "core/files/FolderAt.h"
#include "core/files/FileOwnership.h"
#include "core/files/RegularFile.h"
#include "core/files/ReplaceEntry.h"
#include "core/files/TreeRemover.h"

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/helpers/memenv.h>
#include <leveldb/options.h>
#include <leveldb/write_batch.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

namespace sweepora::keep {

namespace {

// Far above a browser's site storage; a larger database is not copied into memory.
constexpr std::uint64_t kMaxBytes = 512u << 20;
constexpr auto kLockWait = std::chrono::milliseconds(2000);
constexpr const char* kMemoryFolder = "/db";

std::string heldPath(int folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

// What a folder of a database holds, besides regular files of one name each.
enum class FolderFiles { OnlyFiles, SomethingElse, FileOfOtherNames };

// The names of a folder's entries (not "." and ".."), and whether they are all regular files of
// one name.
FolderFiles regularFilesOf(int folder, std::vector<std::string>& names)
{
    const int copy = dup(folder);
    DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
    if (!dir)
        return FolderFiles::SomethingElse;
    FolderFiles found = FolderFiles::OnlyFiles;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            found = FolderFiles::SomethingElse;
        else if (hasOtherNames(st) && found == FolderFiles::OnlyFiles)
            found = FolderFiles::FileOfOtherNames;
        names.push_back(name);
    }
    closedir(dir);
    return found;
}

// The database's files copied into a memory file system, so that opening it (which may write a
// new log and manifest) changes nothing on disk.
bool copyIntoMemory(int folder, leveldb::Env& memory, std::string& problem)
{
    std::vector<std::string> names;
    switch (regularFilesOf(folder, names)) {
    case FolderFiles::OnlyFiles:
        break;
    case FolderFiles::SomethingElse:
        problem = "a database folder holding something else than files";
        return false;
    case FolderFiles::FileOfOtherNames:
        // Swapped for a fresh folder, its files would keep the removed values under their other
        // names.
        problem = kHasOtherNamesReason;
        return false;
    }
    (void)memory.CreateDir(kMemoryFolder);
    std::uint64_t total = 0;
    for (const auto& name : names) {
        if (name == "LOCK" || name.rfind("LOG", 0) == 0)
            continue;
        const std::optional<std::string> bytes = readRegularFile(
            FileDescriptor(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)), kMaxBytes - total);
        if (!bytes) {
            problem = "a database file that cannot be read";
            return false;
        }
        total += bytes->size();
        leveldb::WritableFile* file = nullptr;
        if (!memory.NewWritableFile(std::string(kMemoryFolder) + "/" + name, &file).ok()) {
            problem = "no memory for a copy of the database";
            return false;
        }
        const std::unique_ptr<leveldb::WritableFile> owned(file);
        if (!owned->Append(*bytes).ok() || !owned->Close().ok()) {
            problem = "no memory for a copy of the database";
            return false;
        }
    }
    return true;
}

std::string describeStatus(const leveldb::Status& status)
{
    if (status.IsCorruption())
        return "a corrupt database (" + status.ToString() + ")";
    if (status.IsNotFound() || status.IsInvalidArgument() || status.IsIOError())
        return "not a readable database: its manifest or a table is missing (" + status.ToString() + ")";
    return "not a readable database (" + status.ToString() + ")";
}

// The fresh folder and its files get the owner, group and mode of the old ones (a browser keeps
// its own private; a clean run as root leaves them the user's), not the ones this process would
// give them: the folder the old folder's, each file those of the old folder's "CURRENT" (any of
// its files where that is missing). False when they could not all be given.
bool keepOwnerAndModeOf(int oldFolder, int parent, const std::string& fresh)
{
    struct stat folderStat {};
    if (fstat(oldFolder, &folderStat) != 0)
        return false;
    struct stat fileStat {};
    bool haveFile = fstatat(oldFolder, "CURRENT", &fileStat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(fileStat.st_mode);
    std::vector<std::string> oldNames;
    (void)regularFilesOf(oldFolder, oldNames);  // any regular one will do where CURRENT is not
    for (std::size_t i = 0; !haveFile && i < oldNames.size(); ++i)
        haveFile = fstatat(oldFolder, oldNames[i].c_str(), &fileStat, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(fileStat.st_mode);
    if (!haveFile) {
        fileStat = folderStat;
        fileStat.st_mode = (folderStat.st_mode & 0666) | S_IFREG;
    }
    const FileDescriptor folder = openFolderAt(parent, fresh);
    if (!folder.valid())
        return false;
    std::vector<std::string> names;
    bool ok = regularFilesOf(folder.get(), names) == FolderFiles::OnlyFiles;
    for (const auto& name : names) {
        const FileDescriptor file(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        ok = ok && file.valid() && takeOwnerAndMode(file.get(), fileStat);
    }
    return ok && takeOwnerAndMode(folder.get(), folderStat);
}

} // namespace

LevelDbFolder::LevelDbFolder(int parent, std::string name) : parent_(parent), name_(std::move(name))
{
    folder_ = openFolderAt(parent_, name_);
    if (!folder_.valid()) {
        struct stat st {};
        missing_ = fstatat(parent_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
        problem_ = missing_ ? "not there" : S_ISLNK(st.st_mode) ? "refused as a link" : "not a database folder";
    }
}

LevelDbFolder::~LevelDbFolder() = default;

// The browser locks the file LOCK with a record lock while it has the database open; an
// open-file-description lock conflicts with that one even when this process holds it.
bool LevelDbFolder::lock()
{
    lockFd_.reset(openat(folder_.get(), "LOCK", O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!lockFd_.valid()) {
        problem_ = "not a readable database: no LOCK file";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    while (fcntl(lockFd_.get(), F_OFD_SETLK, &request) != 0) {
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() > deadline) {
            problem_ = "locked by another program";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool LevelDbFolder::read(LevelDbEntries& entries)
{
    if (!folder_.valid() || !lock())
        return false;
    const std::unique_ptr<leveldb::Env> memory(leveldb::NewMemEnv(leveldb::Env::Default()));
    if (!copyIntoMemory(folder_.get(), *memory, problem_))
        return false;
    leveldb::Options options;
    options.env = memory.get();
    options.create_if_missing = false;
    options.paranoid_checks = true;
    leveldb::DB* raw = nullptr;
    const leveldb::Status opened = leveldb::DB::Open(options, kMemoryFolder, &raw);
    if (!opened.ok()) {
        problem_ = describeStatus(opened);
        return false;
    }
    const std::unique_ptr<leveldb::DB> db(raw);
    leveldb::ReadOptions read;
    read.verify_checksums = true;
    read.fill_cache = false;
    const std::unique_ptr<leveldb::Iterator> it(db->NewIterator(read));
    for (it->SeekToFirst(); it->Valid(); it->Next())
        entries.emplace_back(it->key().ToString(), it->value().ToString());
    if (!it->status().ok()) {
        problem_ = describeStatus(it->status());
        return false;
    }
    return true;
}

bool LevelDbFolder::replaceWith(const LevelDbEntries& entries)
{
    const std::string fresh = "." + name_ + ".sweepora-new";
    const TreeRemover remover;
    (void)remover.removeEntry(parent_, fresh);  // what an interrupted rewrite left
    {
        leveldb::Options options;
        options.create_if_missing = true;
        options.error_if_exists = true;
        // Uncompressed, as the values were given: nothing of them hides from a look at the bytes.
        options.compression = leveldb::kNoCompression;
        leveldb::DB* raw = nullptr;
        leveldb::Status status = leveldb::DB::Open(options, heldPath(parent_, fresh), &raw);
        const std::unique_ptr<leveldb::DB> db(raw);
        if (status.ok()) {
            leveldb::WriteBatch batch;
            for (const auto& [key, value] : entries)
                batch.Put(key, value);
            leveldb::WriteOptions write;
            write.sync = true;
            status = db->Write(write, &batch);
        }
        if (!status.ok()) {
            problem_ = "could not be rewritten (" + status.ToString() + ")";
            (void)remover.removeEntry(parent_, fresh);
            return false;
        }
    }
    if (!keepOwnerAndModeOf(folder_.get(), parent_, fresh)) {
        problem_ = "its owner and mode could not be kept; left as it was";
        (void)remover.removeEntry(parent_, fresh);
        return false;
    }
    // The fresh folder takes the old one's place in one step; the old one, now under the fresh
    // name, goes with everything in it.
    if (renameat2(parent_, fresh.c_str(), parent_, name_.c_str(), RENAME_EXCHANGE) != 0) {
        problem_ = "could not be swapped in";
        (void)remover.removeEntry(parent_, fresh);
        return false;
    }
    (void)fsync(parent_);
    lockFd_.reset();
    folder_ = openFolderAt(parent_, name_);
    (void)remover.removeEntry(parent_, fresh);
    return true;
}

std::uint64_t LevelDbFolder::allocated() const
{
    return allocatedBytesAt(parent_, name_);
}

} // namespace sweepora::keep
