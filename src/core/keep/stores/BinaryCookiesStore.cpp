// Safari's cookie files with a keep list: the kept domains' records are written to a new file
// beside the old one, which is then renamed over it.
#include "core/keep/formats/BinaryCookies.h"
#include "core/keep/stores/StoreParts.h"

#include "core/files/RegularFile.h"
#include "core/files/ReplaceEntry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace sweepora::keep {

namespace {

// Far above any real cookie file; a larger one is refused unread.
constexpr std::uint64_t kMaxBytes = 64u << 20;

// The file read whole from its held folder; `problem` says why not.
struct ReadCookies {
    FileDescriptor folder;
    std::string name;
    bool missing = false;
    std::optional<BinaryCookiesFile> file;
    std::uint64_t allocated = 0;
    bool otherNames = false;  // a hard link elsewhere: never written anew
    std::string problem;

    // Ends with `file` set, or with `problem` saying why not. `otherNames` does not stop the read,
    // so a file with hard links can still be listed; refusing to rewrite it is left to the caller.
    explicit ReadCookies(const std::string& path)
    {
        StoreParent parent = openStoreParent(path);
        folder = std::move(parent.fd);
        name = parent.name;
        if (!folder.valid()) {
            missing = parent.missing;
            problem = parent.problem;
            return;
        }
        // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a
        // FIFO put in the file's place.
        FileDescriptor fd(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!fd.valid()) {
            missing = errno == ENOENT;
            problem = errno == ELOOP ? "refused as a link" : "cannot be read";
            return;
        }
        struct stat st {};
        // st_blocks counts 512-byte units whatever the file system's block size: 16 blocks are
        // 8192 bytes.
        if (fstat(fd.get(), &st) == 0)
            allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
        // Must come before the descriptor is moved away in the next statement.
        otherNames = hasOtherNames(st);
        const std::optional<std::string> bytes = readRegularFile(std::move(fd), kMaxBytes);
        if (!bytes) {
            problem = "not a regular file of a cookie file's size";
            return;
        }
        file = readBinaryCookies(*bytes, &problem);
    }
};

} // namespace

SiteStoreResult binaryCookiesStore(const StoreDeclaration& store, const std::string& path, const KeepsHost& keeps,
                                   CleanMode mode, EmptiedStore emptied)
{
    const ReadCookies read(path);
    // A missing file is an empty store, not a failure, so this is asked before `file`, which is
    // unset in both cases.
    if (read.missing)
        return decided(SiteTally{}, store.unit);
    // Written anew, its other names would still hold the removed cookies.
    if (read.otherNames)
        return untouched(kHasOtherNamesReason);
    if (!read.file)
        return untouched(read.problem);
    SiteTally tally;
    BinaryCookiesFile kept;
    kept.trailer = read.file->trailer;
    for (const auto& page : read.file->pages) {
        // A page is opened even if none of its cookies stay; the writer leaves out empty ones.
        kept.pages.emplace_back();
        for (const auto& cookie : page) {
            // Without a `keeps` function no cookie is kept. The domain is passed as written,
            // leading dot included.
            const bool keep = keeps && keeps(cookie.domain);
            tally.add(cookie.domain, keep);
            if (keep)
                kept.pages.back().push_back(cookie);
        }
    }
    SiteStoreResult result = decided(tally, store.unit, emptied);
    // With nothing to remove, the file on disk is not rewritten.
    if (result.outcome != SiteStoreResult::Outcome::Filtered || !tally.anyRemoved())
        return result;
    const std::string bytes = writeBinaryCookies(kept);
    if (mode == CleanMode::Preview) {
        // An estimate from the new length, not its blocks: 8192 allocated and 5000 to write give
        // 3192. The comparison keeps the unsigned subtraction from wrapping.
        result.bytesRemoved = read.allocated > bytes.size() ? read.allocated - bytes.size() : 0;
        return result;
    }
    std::string why;
    const RemoveResult replaced = replaceEntryContents(read.folder.get(), read.name, bytes, &why);
    // The other-names reason is passed on unwrapped, so it reads the same as in the check above.
    if (replaced != RemoveResult::Removed)
        return untouched(why == kHasOtherNamesReason ? why
                                                      : "could not be rewritten (" +
                                                            (why.empty() ? std::string(describe(replaced)) : why) + ")");
    // Looked up by name again, so that the new file is measured.
    const std::uint64_t after = allocatedBytesAt(read.folder.get(), read.name);
    result.bytesRemoved = read.allocated > after ? read.allocated - after : 0;
    return result;
}

SiteCounts binaryCookiesSites(const StoreDeclaration&, const std::string& path)
{
    const ReadCookies read(path);
    if (!read.file)
        return {};
    SiteTally tally;
    // Nothing is decided in a listing: each cookie is tallied as not kept, only for the counts.
    for (const auto& page : read.file->pages)
        for (const auto& cookie : page)
            tally.add(cookie.domain, false);
    return tally.sites();
}

} // namespace sweepora::keep
