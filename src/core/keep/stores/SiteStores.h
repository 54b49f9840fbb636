#pragma once
// The site stores a keep list filters, as the clean and the scan ask for them: which store a
// path of an item is, what a keep-aware clean of it does or would do, and the sites that have
// cookies in it. Each store is one row of the store table (StoreTable.h) and its handler.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepora {

// Whether a site's data is kept, asked with a host as a store writes it: any case, perhaps with
// a leading dot, an IDN in punycode, an IPv4 address or an IPv6 address (with or without
// brackets). The keep list answers it.
using KeepsHost = std::function<bool(std::string_view host)>;

// The kinds of store; the names each is known by are the store table's.
enum class SiteStoreKind {
    ChromeCookies,        // Chrome's cookie database
    FirefoxCookies,       // Firefox's cookie database
    FirefoxWebappsStore,  // Firefox's web storage database
    SafariBinaryCookies,  // Safari's binary cookie files
    ChromeLocalStorage,   // Chrome's Local Storage folder (the LevelDB in its "leveldb" folder)
    OriginFolders,        // a folder of one entry per origin (IndexedDB, File System, WebKit's data...)
};

// The kind of site store a path of an item is, read from its last components by the store
// table; nullopt when the path holds no per-site data (it goes whole, as without a keep list).
[[nodiscard]] std::optional<SiteStoreKind> siteStoreKindOf(std::string_view path);

// One site's data in a store: "what" names it for a listing ("3 cookies", "folder
// https_example.com_0.indexeddb.leveldb", "12 keys").
struct SiteStoreEntry {
    std::string site;  // lower case, no leading dot
    std::string what;
    bool kept = false;
};

struct SiteStoreResult {
    enum class Outcome {
        Filtered,     // the kept sites' data stays, the rest goes (or would go, in a preview)
        NothingKept,  // no data of a kept site: the caller removes the path whole, as without a keep list
        Untouched,    // could not be read or rewritten safely: nothing was changed; `reason` says why
    };
    Outcome outcome = Outcome::Untouched;
    std::uint64_t bytesRemoved = 0;  // Filtered: the bytes that go (the path's size less what stays)
    std::vector<SiteStoreEntry> entries;
    std::string reason;
};

// What becomes of a store none of whose data is kept.
enum class EmptiedStore {
    GoesWhole,  // NothingKept: the caller removes it whole (a clean with a keep list)
    Stays,      // filtered as any other, so that what no site owns stays (a site forgotten)
};

// What a keep-aware clean of the store would do; changes nothing.
[[nodiscard]] SiteStoreResult previewSiteStore(SiteStoreKind kind, const std::string& path,
                                               const KeepsHost& keeps,
                                               EmptiedStore emptied = EmptiedStore::GoesWhole);
// Removes every site's data but the kept sites': files are written beside the old one and
// renamed over it, databases rewritten in one transaction and rebuilt so removed rows are not
// readable; a store locked past 2 s, corrupt or of an unknown layout is Untouched.
[[nodiscard]] SiteStoreResult filterSiteStore(SiteStoreKind kind, const std::string& path,
                                              const KeepsHost& keeps,
                                              EmptiedStore emptied = EmptiedStore::GoesWhole);
// The sites (lower case, no leading dot) that have cookies in a cookie store, with their number
// of cookies; empty for a kind that holds no cookies or a store that cannot be read.
[[nodiscard]] std::vector<std::pair<std::string, std::uint64_t>> cookieSitesOf(SiteStoreKind kind,
                                                                             const std::string& path);

} // namespace sweepora
