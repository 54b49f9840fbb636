#include "core/keep/stores/SiteStores.h"

#include "core/keep/stores/StoreParts.h"
#include "core/keep/stores/StoreTable.h"

#include <new>

namespace sweepora {

std::optional<SiteStoreKind> siteStoreKindOf(std::string_view path)
{
    if (const keep::StoreDeclaration* store = keep::storeOf(path))
        return store->kind;
    return std::nullopt;
}

namespace {

SiteStoreResult run(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps, CleanMode mode,
                    EmptiedStore emptied)
{
    const keep::StoreDeclaration* store = keep::storeOf(kind, path);
    if (!store)
        return keep::untouched(kind == SiteStoreKind::OriginFolders ? "not a known folder of origins" : "not a site store");
    return store->handler(*store, path, keeps, mode, emptied);
}

// A store too big for the memory there is ends its own filter, never the clean: each store
// changes its files only once it has read them whole (a database in a transaction that its
// connection rolls back when it closes on the way out).
SiteStoreResult runWithinMemory(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps, CleanMode mode,
                                EmptiedStore emptied)
{
    try {
        return run(kind, path, keeps, mode, emptied);
    } catch (const std::bad_alloc&) {
        return keep::untouched("ran out of memory reading it");
    }
}

} // namespace

SiteStoreResult previewSiteStore(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps,
                                 EmptiedStore emptied)
{
    return runWithinMemory(kind, path, keeps, CleanMode::Preview, emptied);
}

SiteStoreResult filterSiteStore(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps,
                                EmptiedStore emptied)
{
    return runWithinMemory(kind, path, keeps, CleanMode::Apply, emptied);
}

std::vector<std::pair<std::string, std::uint64_t>> cookieSitesOf(SiteStoreKind kind, const std::string& path)
{
    try {
        const keep::StoreDeclaration* store = keep::storeOf(kind, path);
        return store && store->cookieSites ? store->cookieSites(*store, path) : keep::SiteCounts{};
    } catch (const std::bad_alloc&) {
        return {};  // a store that cannot be read lists no site
    }
}

} // namespace sweepora
