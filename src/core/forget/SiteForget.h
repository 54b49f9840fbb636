#pragma once
// Forgetting sites: every trace of them in every browser of a scan (its history rows with what
// goes with them, its downloads' rows and site settings, cookies, site storage, service workers,
// its entries in the HTTP caches) taken out, and everything else left as it was. The preview is
// the same walk over the same stores with nothing written; a forget reports what its preview
// would have said, less what it could not change.

#include "core/history/HistoryRemoval.h"
#include "core/clean/CleanEngine.h"
#include "core/forget/SiteMatch.h"
#include "core/model/ScanRecords.h"
#include "core/files/FileManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sweepora {

struct ForgetOptions {
    // The sites' bookmarks go too (otherwise a bookmarked page keeps its bookmark and its
    // place, without visits).
    bool bookmarks = false;
    // The sites' history rows, downloads and session entries go too; without, only what the
    // sites stored (cookies, site storage, service workers, site settings, cache entries) goes,
    // as after an adult-history removal, which took the history rows itself.
    bool history = true;
};

// What a forget reads of a scan: each browser's history databases and its items' paths, copied
// where the scan's list may be read (the window's thread) so that the forget can run elsewhere.
struct ForgetSource {
    enum class Kind {
        History,    // a history database an item names
        Path,       // a path of a browser's item
        CachePath,  // a path of a browser's cache item, searched for the caches it holds
    };
    Kind kind = Kind::Path;
    const Browser* browser = nullptr;
    std::string browserName;  // the category's name ("Chrome", "Firefox")
    std::string path;
};
using ForgetSources = std::vector<ForgetSource>;

// The sources of the scan's browser categories (and of the adult-history items' databases).
[[nodiscard]] ForgetSources forgetSourcesOf(const CategoryList& categories);

// One file or folder a forget changes.
struct ForgetChange {
    enum class How {
        RowsRemoved,     // a database's rows of the sites removed, and the database rebuilt
        Filtered,        // a store's entries of the sites removed (cookies, keys, folders of origins)
        EntriesRemoved,  // a cache's entries of the sites removed, its index removed to be rebuilt
        Removed,         // removed whole (a session file, a site's folder)
        Rewritten,       // a file written anew without the sites (a session store, registrations)
    };
    std::string browser;  // the category whose data it is ("Chrome", "Firefox")
    std::string path;
    How how = How::Filtered;
    std::string what;  // what of the sites goes: "3 cookies", "12 cache entries", "rows removed and rebuilt"
    std::uint64_t bytes = 0;  // what goes, where it is known
    bool operator==(const ForgetChange&) const = default;
};

// "rows removed and rebuilt", "filtered", "entries removed", "removed", "rewritten".
[[nodiscard]] const char* describe(ForgetChange::How how);

struct ForgetReport {
    std::vector<ForgetChange> changes;
    // The stores that stayed (or, in a preview, would stay), and why.
    std::vector<NotCleaned> notCleaned;
    [[nodiscard]] std::uint64_t bytes() const;
};

class SiteForget {
public:
    // Only paths below `homeFolder` are read or changed; removals go through the file layer
    // (its grants, never through a link), databases through the history removal's rules.
    SiteForget(const SiteMatch& sites, FileManager& files, HistoryRemoval& history, std::string homeFolder,
               ForgetOptions options = {});

    [[nodiscard]] ForgetReport preview(const CategoryList& categories) const;
    ForgetReport forget(const CategoryList& categories);
    // The same on sources copied before (any thread).
    [[nodiscard]] ForgetReport preview(const ForgetSources& sources) const;
    ForgetReport forget(const ForgetSources& sources);

    // The scan's categories of browsers: the ones a forget reads, and whose running it guards.
    [[nodiscard]] static CategoryList browserCategories(const CategoryList& categories);

private:
    struct Store;
    [[nodiscard]] std::vector<Store> storesOf(const ForgetSources& sources) const;
    ForgetReport run(const ForgetSources& sources, bool write) const;

    const SiteMatch& sites_;
    FileManager& files_;
    HistoryRemoval& history_;
    std::string home_;
    ForgetOptions options_;
};

} // namespace sweepora
