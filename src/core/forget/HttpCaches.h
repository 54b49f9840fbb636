#pragma once
// A site's entries in the browsers' HTTP caches. Chrome's simple cache keeps one file per entry
// ("<hash>_0", with "<hash>_1" and "<hash>_s" beside it) whose key, the address (after "_dk_"
// prefixes that name the top site and the frame's), follows the entry's header; Firefox's cache2
// keeps "entries/<hash>", whose key (":http://host/path" after tags such as "a,", and an
// "O^partitionKey=…" that names the top site) lies in the metadata at the end of the file. The
// site's entries go, the others stay, and the file that lists entries (Chrome's
// "index-dir/the-real-index", Firefox's "index" and its journal) goes with them, so that the
// browser rebuilds it from the entries left.

#include "core/forget/SiteMatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

enum class CacheFormat { ChromeSimple, FirefoxCache2 };

// The cache format of a folder: a simple cache holds "index" and "index-dir"; a cache2 folder
// holds "entries" and is named "cache2". Nothing for any other folder, a link or a missing one.
[[nodiscard]] std::optional<CacheFormat> cacheFormatOf(const std::string& folder);

// The key of a simple cache entry file read from its start (its header and at least the key);
// nothing, with `why`, when the header is not one.
[[nodiscard]] std::optional<std::string> simpleCacheKey(std::string_view head, std::string* why = nullptr);
// The key of a cache2 entry file from its last bytes (`tail`: the metadata, whose offset the
// file's last four bytes give, up to the end), given the file's size; nothing, with `why`, when
// its metadata cannot be read.
[[nodiscard]] std::optional<std::string> cache2Key(std::string_view tail, std::uint64_t fileSize,
                                                   std::string* why = nullptr);
// Whether a cache2 key names a site: its address, or the top site of its partition key.
[[nodiscard]] bool cache2KeyNames(std::string_view key, const SiteMatch& sites);

// What a cache holds of the sites: the files to remove (the entries' and the index's), and what
// was passed over.
struct CachePlan {
    CacheFormat format = CacheFormat::ChromeSimple;
    std::size_t entries = 0;          // the sites' entries
    std::size_t entriesInAll = 0;     // every entry read
    std::uint64_t bytes = 0;          // allocated bytes of the files that go
    std::vector<std::string> remove;  // the index files, then the entries' files
    // An entry whose key cannot be read, or that cannot be removed alone, and why: it stays.
    struct PassedOver {
        std::string path;
        std::string reason;
    };
    std::vector<PassedOver> passedOver;
    std::string refused;  // the whole cache stays, and why (a link, a folder that cannot be read)
};

// Reads every entry's key; changes nothing.
[[nodiscard]] CachePlan planCache(CacheFormat format, const std::string& folder, const SiteMatch& sites);

} // namespace sweepora
