/*
 * Plans which files of a browser's HTTP cache must go so that the entries of given sites are
 * forgotten; it deletes nothing itself. cacheFormatOf recognises the layout of a folder, and
 * planCache opens the folder and lends its descriptor to the planner for that format. The planner
 * lists the files, reads each entry's key through the pure parsers simpleCacheKey and cache2Key,
 * and asks SiteMatch about it. All results collect in one CachePlan: paths to remove with the
 * index files in front, entries passed over with a reason, or a refusal of the whole cache.
 */
#include "core/forget/HttpCaches.h"

#include "core/files/FileDescriptor.h"
#include "core/files/FolderAt.h"
#include "core/keep/stores/StoreParts.h"
#include "core/files/ReplaceEntry.h"
#include "core/volume/Volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace sweepora {

namespace {

constexpr std::uint64_t kSimpleMagic = 0xfcfb6d1ba7725c30ull;
constexpr std::size_t kSimpleHeader = 20;  // magic, version, key length, key hash
// Far above any address; a longer key is a damaged header.
constexpr std::uint32_t kMaxKey = 1u << 20;
constexpr std::uint64_t kCache2Chunk = 256 * 1024;

// Built by shifts, so neither the alignment of p nor the processor's byte order matters: 14 00 00
// 00 (hex) gives 20. Needs four readable bytes.
std::uint32_t littleEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t bigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
           static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

// The names of a folder's entries with their lstat, not "." and "..".
bool listFolder(int folder, std::vector<std::pair<std::string, struct stat>>& out)
{
    // closedir also closes the descriptor it works on, so it gets a duplicate and the caller's
    // stays open. Both share one read position: pass a freshly opened folder, as one already
    // listed would go on from its end.
    const int copy = dup(folder);
    DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
    if (!dir) {
        if (copy >= 0)
            close(copy);
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // An entry that vanished since readdir, or cannot be asked, is left out without failing
        // the listing.
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            out.emplace_back(name, st);
    }
    closedir(dir);
    // readdir gives no fixed order; sorted names make the plan repeatable.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

// True only when all `size` bytes arrived. The end of the file coming earlier is a failure, and
// `out` then still has its full size, so its content must not be used. A size of 0 succeeds with
// an empty string.
bool readAt(int fd, std::string& out, std::size_t size, off_t offset)
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, out.data() + done, size - done, offset + static_cast<off_t>(done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The unsigned char parameter matters: isxdigit is undefined for negative values, which a plain
// char above 127 may be.
bool isHex(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// "%28http%2Clocalhost%29" becomes "(http,localhost)". A '%' without two hex digits after it is
// kept as it stands, and the isHex test is also what keeps stoi from throwing.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text.substr(i + 1, 2))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One entry of a cache: its files (all of them go or stay together) and its key.
struct CacheEntry {
    std::vector<std::string> files;
    // The file the key is read from: "_0" when there is one, otherwise the first by name.
    std::string keyFile;
    std::uint64_t bytes = 0;
    // Set as soon as one of the files has other names; it holds back the whole entry.
    bool otherNames = false;
};

// Groups the files by their hash first and decides per group afterwards, because a decision on
// single files could tear an entry apart.
void planSimple(int folder, const std::string& path, const SiteMatch& sites, CachePlan& plan)
{
    std::vector<std::pair<std::string, struct stat>> names;
    if (!listFolder(folder, names)) {
        plan.refused = "its folder cannot be read";
        return;
    }
    // "<16 hex>_0", "_1", "_s": the files of one entry.
    std::map<std::string, CacheEntry> entries;
    for (const auto& [name, st] : names) {
        const auto underscore = name.find('_');
        // An underscore at index 16 means exactly 16 characters before it. A name without one
        // gives npos and is skipped too, as "index" is.
        if (underscore != 16 || !isHex(std::string_view(name).substr(0, 16)) || !S_ISREG(st.st_mode))
            continue;
        CacheEntry& entry = entries[name.substr(0, 16)];
        entry.files.push_back(name);
        entry.bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
        entry.otherNames = entry.otherNames || hasOtherNames(st);
        if (entry.keyFile.empty() || name.substr(17) == "0")
            entry.keyFile = name;
    }
    for (const auto& [hash, entry] : entries) {
        ++plan.entriesInAll;
        // The file may have been swapped since the listing: O_NOFOLLOW refuses a link, O_NONBLOCK
        // keeps a FIFO from blocking the open, and the fstat below checks the type of what was
        // really opened.
        const FileDescriptor fd(openat(folder, entry.keyFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        std::string head;
        struct stat st {};
        std::string why = "cannot be read";
        std::optional<std::string> key;
        if (fd.valid() && fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            const auto size = static_cast<std::uint64_t>(st.st_size);
            if (readAt(fd.get(), head, static_cast<std::size_t>(std::min<std::uint64_t>(size, kSimpleHeader)), 0)) {
                std::string more;
                const std::uint32_t keyLength = head.size() == kSimpleHeader
                                                    ? littleEndian32(reinterpret_cast<const unsigned char*>(head.data()) + 12)
                                                    : 0;
                // The length comes from the file, so it is checked before anything is read by it:
                // a key of 44 bytes needs a file of at least 64. When the check fails, head keeps
                // only the header and simpleCacheKey supplies the reason.
                if (keyLength <= kMaxKey && kSimpleHeader + keyLength <= size &&
                    readAt(fd.get(), more, keyLength, static_cast<off_t>(kSimpleHeader)))
                    head += more;
                key = simpleCacheKey(head, &why);
            }
        }
        if (!key) {
            plan.passedOver.push_back({joinPath(path, entry.keyFile), "a cache entry whose address cannot be read (" + why + "); left"});
            continue;
        }
        if (!sites.namedIn(*key))
            continue;
        // Asked only after the site matched, so that entries of other sites are not reported as
        // passed over.
        if (entry.otherNames) {
            plan.passedOver.push_back({joinPath(path, entry.keyFile), kHasOtherNamesReason});
            continue;
        }
        ++plan.entries;
        plan.bytes += entry.bytes;
        for (const auto& file : entry.files)
            plan.remove.push_back(joinPath(path, file));
    }
    // The index lists every entry by its hash: without it the cache is rebuilt from the files.
    // It goes first: an entry that then stays is only one the browser finds again.
    struct stat st {};
    if (plan.entries > 0 && fstatat(folder, "index-dir/the-real-index", &st, AT_SYMLINK_NOFOLLOW) == 0)
        plan.remove.insert(plan.remove.begin(), joinPath(path, "index-dir/the-real-index"));
}

// Here each regular file in "entries" is one entry, with its metadata behind the data. The last
// four bytes, big-endian, say where the metadata starts.
void planCache2(int folder, const std::string& path, const SiteMatch& sites, CachePlan& plan)
{
    const FileDescriptor entries = openFolderAt(folder, "entries");
    const int entriesFd = entries.get();
    if (entriesFd < 0) {
        plan.refused = "its entries folder cannot be opened (missing, or a link)";
        return;
    }
    std::vector<std::pair<std::string, struct stat>> names;
    if (!listFolder(entriesFd, names)) {
        plan.refused = "its entries folder cannot be read";
        return;
    }
    const std::string entriesPath = joinPath(path, "entries");
    for (const auto& [name, st] : names) {
        if (!S_ISREG(st.st_mode))
            continue;
        ++plan.entriesInAll;
        const std::string file = joinPath(entriesPath, name);
        const FileDescriptor fd(openat(entriesFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::string why = "cannot be read";
        std::optional<std::string> key;
        std::string last;
        // The size test comes first because size - 4 would wrap around for a shorter file.
        if (fd.valid() && size >= 4 && readAt(fd.get(), last, 4, static_cast<off_t>(size - 4))) {
            const std::uint32_t offset = bigEndian32(reinterpret_cast<const unsigned char*>(last.data()));
            std::string tail;
            // In a file of 1000 bytes with offset 900, the tail is the last 100 bytes, the offset
            // field included. The first test keeps size - offset from wrapping; the second limits
            // what a damaged offset can make this read into memory.
            if (offset < size - 4 && size - offset <= kMaxKey + 4096 &&
                readAt(fd.get(), tail, static_cast<std::size_t>(size - offset), static_cast<off_t>(offset)))
                key = cache2Key(tail, size, &why);
            else
                why = "its metadata offset points outside it";
        } else if (size < 4) {
            why = "too short for its metadata";
        }
        if (!key) {
            plan.passedOver.push_back({file, "a cache entry whose address cannot be read (" + why + "); left"});
            continue;
        }
        if (!cache2KeyNames(*key, sites))
            continue;
        if (hasOtherNames(st)) {
            plan.passedOver.push_back({file, kHasOtherNamesReason});
            continue;
        }
        ++plan.entries;
        plan.bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
        plan.remove.push_back(file);
    }
    // With nothing to remove, the index stays as well.
    if (plan.entries == 0)
        return;
    std::vector<std::string> indexFiles;
    for (const char* index : {"index", "index.log", "index.tmp"}) {
        struct stat st {};
        if (fstatat(folder, index, &st, AT_SYMLINK_NOFOLLOW) == 0)
            indexFiles.push_back(joinPath(path, index));
    }
    // Collected apart and inserted in one go, which keeps their order ahead of the entries.
    plan.remove.insert(plan.remove.begin(), indexFiles.begin(), indexFiles.end());
}

} // namespace

// The order of the tests decides: a folder holding both "index" and "index-dir" is ChromeSimple
// even when it is named cache2. The other format needs the folder's own name as well as "entries".
std::optional<CacheFormat> cacheFormatOf(const std::string& folder)
{
    const keep::StoreFolder open = keep::openStoreFolder(folder);
    if (!open.fd.valid())
        return std::nullopt;
    // Whatever "index-dir" or "entries" is (a link in place of the folder too): the cache is one,
    // and its plan says why it stays rather than passing it over without a word.
    struct stat index {}, dir {};
    const bool hasIndex = fstatat(open.fd.get(), "index", &index, AT_SYMLINK_NOFOLLOW) == 0;
    if (hasIndex && fstatat(open.fd.get(), "index-dir", &dir, AT_SYMLINK_NOFOLLOW) == 0)
        return CacheFormat::ChromeSimple;
    std::string_view name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.remove_suffix(1);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name. The
    // trailing slashes had to go first, or "cache2/" would leave an empty name.
    name = name.substr(name.rfind('/') + 1);
    if (name == "cache2" && fstatat(open.fd.get(), "entries", &dir, AT_SYMLINK_NOFOLLOW) == 0)
        return CacheFormat::FirefoxCache2;
    return std::nullopt;
}

// `head` must hold the header and the key in one piece; bytes after the key are ignored. `why` may
// be null and is written only on failure.
std::optional<std::string> simpleCacheKey(std::string_view head, std::string* why)
{
    auto fail = [why](const char* text) -> std::optional<std::string> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (head.size() < kSimpleHeader)
        return fail("shorter than an entry's header");
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    const std::uint64_t magic = static_cast<std::uint64_t>(littleEndian32(bytes)) |
                                static_cast<std::uint64_t>(littleEndian32(bytes + 4)) << 32;
    if (magic != kSimpleMagic)
        return fail("not a cache entry's header");
    const std::uint32_t keyLength = littleEndian32(bytes + 12);
    if (keyLength == 0 || keyLength > kMaxKey || head.size() < kSimpleHeader + keyLength)
        return fail("its key runs past the file");
    return std::string(head.substr(kSimpleHeader, keyLength));
}

// `tail` must run from the start of the metadata to the end of the file, since the length of the
// data, and from it the number of chunk hashes, is worked out as fileSize minus the tail.
std::optional<std::string> cache2Key(std::string_view tail, std::uint64_t fileSize, std::string* why)
{
    auto fail = [why](const char* text) -> std::optional<std::string> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (tail.size() < 4 || fileSize < tail.size())
        return fail("too short for its metadata");
    const std::uint64_t dataSize = fileSize - tail.size();
    // The metadata: its own hash, one 16-bit hash per 256 KiB chunk of the data, the header
    // (version, fetch count, four times, the key's size, and from version 2 on the flags), the
    // key and its NUL.
    const std::uint64_t chunks = (dataSize + kCache2Chunk - 1) / kCache2Chunk;
    // Where the header starts. 600000 bytes of data round up to 3 chunks, so 4 + 3 * 2 = 10;
    // without data it is 4.
    std::uint64_t at = 4 + chunks * 2;
    const auto* bytes = reinterpret_cast<const unsigned char*>(tail.data());
    // 28 bytes reach to the end of the key's size, the last field read below.
    if (at + 28 > tail.size())
        return fail("its metadata is cut short");
    const std::uint32_t version = bigEndian32(bytes + at);
    if (version == 0 || version > 16)
        return fail("an unknown metadata version");
    const std::uint32_t keySize = bigEndian32(bytes + at + 24);
    // With the header at 10, the key starts at 42 from version 2 on and at 38 in version 1.
    at += version >= 2 ? 32 : 28;
    // The + 1 is the NUL. The bounds test must stay ahead of the look at tail[at + keySize].
    if (keySize == 0 || keySize > kMaxKey || at + keySize + 1 > tail.size() || tail[at + keySize] != '\0')
        return fail("its key runs past the metadata");
    return std::string(tail.substr(at, keySize));
}

bool cache2KeyNames(std::string_view key, const SiteMatch& sites)
{
    // Tags, each ending in ",", then ":" and the address. Tags carry no ":" (an origin
    // attribute's value is percent-encoded).
    const auto colon = key.find(':');
    if (colon == std::string_view::npos)
        return sites.namedIn(key);
    const std::string_view tags = key.substr(0, colon);
    const std::string_view address = key.substr(colon + 1);
    if (sites.matches(address) || sites.namedIn(address))
        return true;
    // "O^partitionKey=(http,localhost,8080)" names the top site the entry was loaded under.
    const std::string decoded = percentDecoded(tags);
    for (std::size_t at = decoded.find("partitionKey=("); at != std::string::npos;
         at = decoded.find("partitionKey=(", at + 1)) {
        // 14 is the length of "partitionKey=(". From "http,localhost,8080)" the text after the
        // first comma is cut at the next comma or bracket, leaving "localhost"; without a port the
        // bracket ends it.
        const std::string_view inside = std::string_view(decoded).substr(at + 14);
        const auto comma = inside.find(',');
        if (comma == std::string_view::npos)
            continue;
        std::string_view host = inside.substr(comma + 1);
        host = host.substr(0, host.find_first_of(",)"));
        if (!host.empty() && sites.forgetsHost(host))
            return true;
    }
    // Last resort: a site named anywhere else in the decoded tags.
    return sites.namedIn(decoded);
}

// A missing folder gives an empty plan without a refusal; one that cannot be opened for another
// reason gives its problem as the refusal. The planners only borrow the descriptor, which `open`
// holds until the return.
CachePlan planCache(CacheFormat format, const std::string& folder, const SiteMatch& sites)
{
    CachePlan plan;
    plan.format = format;
    const keep::StoreFolder open = keep::openStoreFolder(folder);
    if (!open.fd.valid()) {
        if (!open.missing)
            plan.refused = open.problem;
        return plan;
    }
    if (format == CacheFormat::ChromeSimple)
        planSimple(open.fd.get(), folder, sites, plan);
    else
        planCache2(open.fd.get(), folder, sites, plan);
    return plan;
}

} // namespace sweepora
