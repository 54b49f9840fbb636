#pragma once
// What every site store shares: the preview and the filter as one code path, the folder that
// holds a store opened without following a link, and the tally of sites a store's entries list.

#include "core/files/FileDescriptor.h"
#include "core/files/FolderAt.h"
#include "core/keep/stores/SiteStores.h"
#include "core/keep/stores/StoreTable.h"
#include "core/model/CleanMode.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepora::keep {

[[nodiscard]] SiteStoreResult untouched(std::string reason);

// The folder holding an absolute path, opened from "/" one component at a time, none of them a
// link; no fd and `problem` when it cannot be.
struct StoreParent {
    FileDescriptor fd;
    std::string name;
    bool missing = false;  // a folder on the way is not there: neither is the store
    std::string problem;
};
[[nodiscard]] StoreParent openStoreParent(const std::string& path);
// A store that is a folder, opened from "/" without following a link: no fd when it is
// missing (nothing to keep) or cannot be opened (`problem` says why).
struct StoreFolder {
    FileDescriptor fd;
    bool missing = false;
    std::string problem;
};
[[nodiscard]] StoreFolder openStoreFolder(const std::string& path);

// The site a host names: lower case, without a leading dot or IPv6 brackets.
[[nodiscard]] std::string siteOf(std::string_view host);

// Counts a store's pieces by site and by whether they stay.
class SiteTally {
public:
    void add(std::string_view host, bool kept, std::uint64_t count = 1);
    [[nodiscard]] bool anyKept() const { return keptCount_ > 0; }
    [[nodiscard]] bool anyRemoved() const { return removedCount_ > 0; }
    [[nodiscard]] std::uint64_t keptCount() const { return keptCount_; }
    [[nodiscard]] std::uint64_t removedCount() const { return removedCount_; }
    // One entry per site and fate: "3 cookies" for unit "cookie".
    [[nodiscard]] std::vector<SiteStoreEntry> entries(const char* unit) const;
    // The sites with their counts, kept or not, in site order.
    [[nodiscard]] std::vector<std::pair<std::string, std::uint64_t>> sites() const;

private:
    std::map<std::pair<std::string, bool>, std::uint64_t> counts_;
    std::uint64_t keptCount_ = 0;
    std::uint64_t removedCount_ = 0;
};

// "1 cookie", "12 cookies".
[[nodiscard]] std::string countOf(std::uint64_t n, const char* unit);

// The outcome once a store's pieces are tallied: NothingKept when no piece stays (unless the
// store stays whatever is kept), Filtered otherwise (with the entries listed either way).
[[nodiscard]] SiteStoreResult decided(const SiteTally& tally, const char* unit,
                                      EmptiedStore emptied = EmptiedStore::GoesWhole);

// The host of an origin ("https://example.com:8443" → "example.com", IPv6 hosts in brackets);
// nullopt when it names none.
[[nodiscard]] std::optional<std::string> hostOfOrigin(std::string_view origin);

// The stores' handlers, which the store table names.
[[nodiscard]] SiteStoreResult cookieDatabase(const StoreDeclaration& store, const std::string& path,
                                             const KeepsHost& keeps, CleanMode mode, EmptiedStore emptied);
[[nodiscard]] SiteCounts cookieDatabaseSites(const StoreDeclaration& store, const std::string& path);
[[nodiscard]] SiteStoreResult binaryCookiesStore(const StoreDeclaration& store, const std::string& path,
                                                 const KeepsHost& keeps, CleanMode mode, EmptiedStore emptied);
[[nodiscard]] SiteCounts binaryCookiesSites(const StoreDeclaration& store, const std::string& path);
[[nodiscard]] SiteStoreResult levelDbLocalStorage(const StoreDeclaration& store, const std::string& path,
                                                  const KeepsHost& keeps, CleanMode mode, EmptiedStore emptied);
[[nodiscard]] SiteStoreResult originFolders(const StoreDeclaration& store, const std::string& path,
                                            const KeepsHost& keeps, CleanMode mode, EmptiedStore emptied);

} // namespace sweepora::keep
