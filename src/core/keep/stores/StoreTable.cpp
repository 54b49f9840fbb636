/*
 * Matches a path to the row that describes its store, by the path's last component and, where a
 * row asks for it, the one before. One lookup goes by path alone, to learn whether the path is a
 * store and of which kind; the other starts from a known kind and also reaches rows the first one
 * skips. The row found carries the handler and the layout the handler works by, so a new store
 * needs a row whose names don't clash with an earlier one.
 */
#include "core/keep/stores/StoreTable.h"

#include "core/keep/stores/StoreParts.h"

namespace sweepora::keep {

namespace {

using Kind = SiteStoreKind;

// A cookie file ("Cookies.binarycookies") is Safari's; the macOS "Library/Cookies" folder that
// holds them is not Chrome's cookie database, which is a file named "Cookies" in a profile.
constexpr StoreDeclaration kStores[] = {
    {.kind = Kind::ChromeCookies, .name = "Cookies", .notParent = "Library", .handler = cookieDatabase,
     .cookieSites = cookieDatabaseSites, .unit = "cookie", .table = {"cookies", "host_key", HostForm::AsWritten}},
    {.kind = Kind::SafariBinaryCookies, .name = ".binarycookies", .nameIsEnding = true, .handler = binaryCookiesStore,
     .cookieSites = binaryCookiesSites, .unit = "cookie"},
    {.kind = Kind::FirefoxCookies, .name = "cookies.sqlite", .handler = cookieDatabase,
     .cookieSites = cookieDatabaseSites, .unit = "cookie", .table = {"moz_cookies", "host", HostForm::AsWritten}},
    {.kind = Kind::FirefoxWebappsStore, .name = "webappsstore.sqlite", .handler = cookieDatabase, .unit = "key",
     .table = {"webappsstore2", "originKey", HostForm::ReversedOriginKey}},
    {.kind = Kind::ChromeLocalStorage, .name = "Local Storage", .handler = levelDbLocalStorage, .unit = "key"},
    {.kind = Kind::OriginFolders, .name = "IndexedDB", .handler = originFolders, .origins = {Naming::SchemeHostPort}},
    {.kind = Kind::OriginFolders, .name = "File System", .handler = originFolders, .origins = {Naming::OriginMap}},
    {.kind = Kind::OriginFolders, .name = "default", .parent = "storage", .handler = originFolders,
     .origins = {Naming::Firefox}},
    // Firefox's origins of temporary and persistent storage.
    {.kind = Kind::OriginFolders, .name = "temporary", .parent = "storage", .handler = originFolders,
     .origins = {Naming::Firefox}, .onlyWhenForgotten = true},
    {.kind = Kind::OriginFolders, .name = "permanent", .parent = "storage", .handler = originFolders,
     .origins = {Naming::Firefox}, .onlyWhenForgotten = true},
    {.kind = Kind::OriginFolders, .name = "LocalStorage", .handler = originFolders, .origins = {Naming::SchemeHostPort}},
    {.kind = Kind::OriginFolders, .name = "WebsiteData", .handler = originFolders,
     .origins = {Naming::SchemeHostPort, {"LocalStorage", "IndexedDB", "IndexedDB/v1", "Databases"}}},
};

// The component `fromEnd` places before the last (0: the last), trailing slashes aside.
std::string_view componentFromEnd(std::string_view path, std::size_t fromEnd)
{
    // Trailing slashes go first, so "/p/storage/default/" gives "default" for 0 and "storage" for
    // 1.
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    for (std::size_t i = 0; i < fromEnd; ++i) {
        const std::size_t slash = path.rfind('/');
        // When the path runs out of components the view becomes empty, which equals no parent a
        // row names.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// An empty parent or notParent sets no condition. "Library/Cookies" ends in the right name for
// Chrome's cookies but is turned down by notParent, while "Default/Cookies" passes.
bool hasNames(const StoreDeclaration& store, std::string_view path)
{
    const std::string_view name = componentFromEnd(path, 0);
    const std::string_view parent = componentFromEnd(path, 1);
    // With nameIsEnding the name is only a suffix, so "Cookies.binarycookies" matches
    // ".binarycookies"; otherwise the whole component must be equal, case included.
    const bool named = store.nameIsEnding ? name.ends_with(store.name) : name == store.name;
    return named && (store.parent.empty() || parent == store.parent) &&
           (store.notParent.empty() || parent != store.notParent);
}

} // namespace

// The span points into a constant table that lives as long as the program, so callers may hold on
// to it and to pointers to its rows.
std::span<const StoreDeclaration> storeDeclarations()
{
    return kStores;
}

// Rows marked onlyWhenForgotten are passed over, so "storage/temporary" is no store here though
// the lookup by kind finds it. The first match in table order wins.
const StoreDeclaration* storeOf(std::string_view path)
{
    for (const auto& store : kStores)
        if (!store.onlyWhenForgotten && hasNames(store, path))
            return &store;
    return nullptr;
}

// Doesn't look at onlyWhenForgotten, since the caller has already named the kind it wants.
const StoreDeclaration* storeOf(SiteStoreKind kind, std::string_view path)
{
    const StoreDeclaration* only = nullptr;
    std::size_t ofKind = 0;
    for (const auto& store : kStores) {
        if (store.kind != kind)
            continue;
        if (hasNames(store, path))
            return &store;
        // Remembered in case no row's names match; it is used only if it turns out to be the
        // kind's single row.
        only = &store;
        ++ofKind;
    }
    // A kind with one row is clear without a matching name, so a cookie database under another
    // file name still gets its handler. OriginFolders has several rows with different layouts, and
    // picking one by guesswork could misread the names, so an unmatched path gives nullptr.
    return ofKind == 1 ? only : nullptr;
}

} // namespace sweepora::keep
