#include "core/keep/stores/SiteStores.h"

#include "core/keep/stores/StoreParts.h"

#include <array>
#include <new>

namespace sweepora {

namespace {

std::string_view lastComponent(std::string_view path, std::size_t fromEnd)
{
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    for (std::size_t i = 0; i < fromEnd; ++i) {
        const std::size_t slash = path.rfind('/');
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A store by the name of its last component, and the one before it when that is given.
struct KindByName {
    std::string_view name;
    std::string_view parent;  // empty: any
    SiteStoreKind kind;
};

constexpr std::array kKindsByName = {
    KindByName{"cookies.sqlite", "", SiteStoreKind::FirefoxCookies},
    KindByName{"webappsstore.sqlite", "", SiteStoreKind::FirefoxWebappsStore},
    KindByName{"Local Storage", "", SiteStoreKind::ChromeLocalStorage},
    KindByName{"IndexedDB", "", SiteStoreKind::OriginFolders},
    KindByName{"File System", "", SiteStoreKind::OriginFolders},
    KindByName{"default", "storage", SiteStoreKind::OriginFolders},
    KindByName{"LocalStorage", "", SiteStoreKind::OriginFolders},
    KindByName{"WebsiteData", "", SiteStoreKind::OriginFolders},
};

} // namespace

std::optional<SiteStoreKind> siteStoreKindOf(std::string_view path)
{
    const std::string_view name = lastComponent(path, 0);
    const std::string_view parent = lastComponent(path, 1);
    // Chrome's database; the macOS "Library/Cookies" folder holds the binary cookie files.
    if (name == "Cookies" && parent != "Library")
        return SiteStoreKind::ChromeCookies;
    if (endsWith(name, ".binarycookies"))
        return SiteStoreKind::SafariBinaryCookies;
    for (const auto& row : kKindsByName)
        if (row.name == name && (row.parent.empty() || row.parent == parent))
            return row.kind;
    return std::nullopt;
}

namespace {

SiteStoreResult run(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps, CleanMode mode)
{
    switch (kind) {
    case SiteStoreKind::ChromeCookies:
    case SiteStoreKind::FirefoxCookies:
    case SiteStoreKind::FirefoxWebappsStore:
        return keep::cookieDatabase(kind, path, keeps, mode);
    case SiteStoreKind::SafariBinaryCookies:
        return keep::binaryCookiesStore(path, keeps, mode);
    case SiteStoreKind::ChromeLocalStorage:
        return keep::levelDbLocalStorage(path, keeps, mode);
    case SiteStoreKind::OriginFolders:
        return keep::originFolders(path, keeps, mode);
    }
    return keep::untouched("not a site store");
}

// A store too big for the memory there is ends its own filter, never the clean: each store
// changes its files only once it has read them whole (a database in a transaction that its
// connection rolls back when it closes on the way out).
SiteStoreResult runWithinMemory(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps, CleanMode mode)
{
    try {
        return run(kind, path, keeps, mode);
    } catch (const std::bad_alloc&) {
        return keep::untouched("ran out of memory reading it");
    }
}

} // namespace

SiteStoreResult previewSiteStore(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps)
{
    return runWithinMemory(kind, path, keeps, CleanMode::Preview);
}

SiteStoreResult filterSiteStore(SiteStoreKind kind, const std::string& path, const KeepsHost& keeps)
{
    return runWithinMemory(kind, path, keeps, CleanMode::Apply);
}

std::vector<std::pair<std::string, std::uint64_t>> cookieSitesOf(SiteStoreKind kind, const std::string& path)
{
    try {
        switch (kind) {
        case SiteStoreKind::ChromeCookies:
        case SiteStoreKind::FirefoxCookies:
            return keep::cookieDatabaseSites(kind, path);
        case SiteStoreKind::SafariBinaryCookies:
            return keep::binaryCookiesSites(path);
        default:
            return {};
        }
    } catch (const std::bad_alloc&) {
        return {};  // a store that cannot be read lists no site
    }
}

} // namespace sweepora
