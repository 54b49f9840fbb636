#pragma once
// The site stores the keep list filters, declared in one table: each store's kind, the names
// its path is known by, the handler that reads it and rewrites it, and what it holds (a SQLite
// store's table and host column, how a folder of origins names its entries). A new store is
// one row of the table and its handler.

#include "core/keep/stores/SiteStores.h"
#include "core/model/CleanMode.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sweepora::keep {

// How a row of a SQLite store names its site: the host itself, or Firefox's reversed host with
// scheme and port ("moc.elpmaxe.:https:443").
enum class HostForm { AsWritten, ReversedOriginKey };

// The rows a SQLite store keeps per site.
struct SiteTable {
    const char* table = nullptr;
    const char* hostColumn = nullptr;
    HostForm form = HostForm::AsWritten;
};

// How an entry of a folder of origins gives its origin.
enum class Naming {
    SchemeHostPort,  // Chrome and WebKit: "http_127.0.0.1_0.indexeddb.leveldb", "https_example.com_0.localstorage-wal"
    Firefox,         // "http+++127.0.0.1+8080", "https+++example.com^userContextId=1"
    OriginMap,       // Chrome's "File System": numbered folders, named in the LevelDB "Origins"
};

// A folder of origins: its naming, and the folders inside it that hold the origins' entries
// instead of the folder itself.
struct OriginLayout {
    Naming naming = Naming::SchemeHostPort;
    std::array<std::string_view, 4> below = {};
};

struct StoreDeclaration;
using SiteCounts = std::vector<std::pair<std::string, std::uint64_t>>;
// Filters the store at the path (or, in a preview, says what a filter would do).
using StoreHandler = SiteStoreResult (*)(const StoreDeclaration& store, const std::string& path,
                                         const KeepsHost& keeps, CleanMode mode, EmptiedStore emptied);
// The sites that have cookies in the store, with their number of cookies.
using CookieSitesReader = SiteCounts (*)(const StoreDeclaration& store, const std::string& path);

struct StoreDeclaration {
    SiteStoreKind kind;
    // The path's last component: exactly `name`, or ending in it when `nameIsEnding`; the one
    // before it must be `parent` when that is given, and must not be `notParent`.
    std::string_view name;
    bool nameIsEnding = false;
    std::string_view parent = {};
    std::string_view notParent = {};
    StoreHandler handler = nullptr;
    CookieSitesReader cookieSites = nullptr;  // none: the store holds no cookies
    const char* unit = "entry";               // what its listing counts ("3 cookies")
    SiteTable table = {};                     // a SQLite store's rows
    OriginLayout origins = {};                // a folder of origins' entries
    // Filtered only when a site is forgotten: a clean with a keep list takes it for no store and
    // removes it whole, as its item says.
    bool onlyWhenForgotten = false;
};

// Every store, in the order a path is matched against them.
[[nodiscard]] std::span<const StoreDeclaration> storeDeclarations();
// The store a path is, read from its last components; null when the path holds no per-site data
// a keep list filters.
[[nodiscard]] const StoreDeclaration* storeOf(std::string_view path);
// A store of this kind at the path: the one whose names the path has, else the kind's only one
// (a kind of one store is known whatever its file is called); null for none.
[[nodiscard]] const StoreDeclaration* storeOf(SiteStoreKind kind, std::string_view path);

} // namespace sweepora::keep
