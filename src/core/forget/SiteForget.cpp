#include "core/forget/SiteForget.h"

#include "core/browsers/BrowserModel.h"
#include "core/forget/HttpCaches.h"
#include "core/forget/ServiceWorkers.h"
#include "core/files/FolderAt.h"
#include "core/keep/stores/SiteStores.h"
#include "core/keep/stores/StoreParts.h"
#include "core/volume/Volume.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace sweepora {

namespace {

// Firefox's registrations are a few lines each; a larger file is none of its.
constexpr std::uint64_t kMaxRegistrarBytes = 4u << 20;
// Chrome's preferences of a profile: far below this.
constexpr std::uint64_t kMaxPreferencesBytes = 32u << 20;
// How deep a cache item's folder is searched for the caches it holds ("~/.cache/chromium/Default"
// holds "Cache/Cache_Data"; a profile's "Code Cache" holds "js" and "wasm").
constexpr int kCacheDepth = 3;

bool isBelow(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string nameOf(std::string_view path, std::size_t fromEnd = 0)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    for (std::size_t i = 0; i < fromEnd; ++i)
        path = path.substr(0, path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/'));
    return std::string(path.substr(path.rfind('/') + 1));
}

// The file names of the browser's history database in its layouts ("History", "places.sqlite").
bool isHistoryFile(const Browser& browser, const std::string& path)
{
    for (const Layout layout : {Layout::MacVolume, Layout::LinuxHome}) {
        const char* history = layoutOf(browser, layout).history.path;
        if (history && nameOf(history) == nameOf(path))
            return true;
        const char* profileDatabase = layoutOf(browser, layout).historyProfileDatabase;
        if (profileDatabase && nameOf(profileDatabase) == nameOf(path))
            return true;
    }
    return false;
}

std::vector<std::string> subfolders(const std::string& path)
{
    std::vector<std::string> out;
    keep::StoreFolder open = keep::openStoreFolder(path);
    if (!open.fd.valid())
        return out;
    const int fd = open.fd.release();
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return out;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name != "." && name != ".." && fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode))
            out.push_back(joinPath(path, name));
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

void findCaches(const std::string& path, int depth, std::vector<std::pair<std::string, CacheFormat>>& out)
{
    if (const auto format = cacheFormatOf(path)) {
        out.emplace_back(path, *format);
        return;
    }
    if (depth == 0)
        return;
    for (const auto& folder : subfolders(path))
        findCaches(folder, depth - 1, out);
}

std::string joined(const std::vector<SiteStoreEntry>& entries)
{
    std::string text;
    for (const auto& entry : entries)
        if (!entry.kept)
            text += (text.empty() ? "" : ", ") + (entry.site.empty() ? entry.what : entry.site + ": " + entry.what);
    return text;
}

std::string countOf(std::size_t n, const char* unit, const char* units)
{
    return std::to_string(n) + " " + (n == 1 ? unit : units);
}

} // namespace

const char* describe(ForgetChange::How how)
{
    switch (how) {
    case ForgetChange::How::RowsRemoved:
        return "rows removed and rebuilt";
    case ForgetChange::How::Filtered:
        return "filtered";
    case ForgetChange::How::EntriesRemoved:
        return "entries removed";
    case ForgetChange::How::Removed:
        return "removed";
    case ForgetChange::How::Rewritten:
        return "rewritten";
    }
    return "changed";
}

std::uint64_t ForgetReport::bytes() const
{
    std::uint64_t total = 0;
    for (const auto& change : changes)
        total += change.bytes;
    return total;
}

struct SiteForget::Store {
    enum class Kind { History, Site, Cache, ServiceWorkers, Registrar, Preferences };
    Kind kind;
    std::string path;
    const Browser* browser;
    std::string browserName;
    SiteStoreKind site = SiteStoreKind::ChromeCookies;
    CacheFormat cache = CacheFormat::ChromeSimple;
};

SiteForget::SiteForget(const SiteMatch& sites, FileManager& files, HistoryRemoval& history, std::string homeFolder,
                       ForgetOptions options)
    : sites_(sites), files_(files), history_(history), home_(std::move(homeFolder)), options_(options)
{
}

CategoryList SiteForget::browserCategories(const CategoryList& categories)
{
    CategoryList out;
    for (const auto& category : categories)
        if (category && category->browser && category->browser->role == EntryRole::Browser)
            out.push_back(category);
    return out;
}

ForgetSources forgetSourcesOf(const CategoryList& categories)
{
    ForgetSources sources;
    // The history databases first: the adult-history items name each browser's, the browsers'
    // items each profile's.
    for (const auto& category : categories) {
        if (!category)
            continue;
        for (const auto& item : category->items)
            if (const HistoryItem* history = item ? item->history() : nullptr;
                history && item->browser && item->browser->role == EntryRole::Browser)
                sources.push_back({ForgetSource::Kind::History, item->browser, item->browser->categoryName, history->database});
    }
    for (const auto& category : SiteForget::browserCategories(categories)) {
        for (const auto& item : category->items) {
            const FileItem* files = item ? item->files() : nullptr;
            if (!files)
                continue;
            const auto kind = item->name.rfind("Browser Caches", 0) == 0 ? ForgetSource::Kind::CachePath
                                                                        : ForgetSource::Kind::Path;
            for (const auto& path : files->paths)
                sources.push_back({kind, category->browser, category->name, path});
        }
    }
    return sources;
}

std::vector<SiteForget::Store> SiteForget::storesOf(const ForgetSources& sources) const
{
    std::vector<Store> stores;
    std::set<std::string> seen;
    auto add = [&](Store store) {
        if (isBelow(store.path, home_) && seen.insert(store.path).second &&
            (options_.history || store.kind != Store::Kind::History))
            stores.push_back(std::move(store));
    };
    for (const ForgetSource& source : sources) {
        if (!source.browser || !isBelow(source.path, home_))
            continue;
        const Browser* browser = source.browser;
        const std::string& path = source.path;
        if (source.kind == ForgetSource::Kind::History) {
            add({Store::Kind::History, path, browser, source.browserName});
            continue;
        }
        const std::string name = nameOf(path);
        const std::string parent = nameOf(path, 1);
        if (browser->historyTables.table && isHistoryFile(*browser, path))
            add({Store::Kind::History, path, browser, source.browserName});
        else if (const auto kind = siteStoreKindOf(path))
            add({Store::Kind::Site, path, browser, source.browserName, *kind});
        else if (parent == "storage" && (name == "temporary" || name == "permanent"))
            add({Store::Kind::Site, path, browser, source.browserName, SiteStoreKind::OriginFolders});
        else if (name == "Service Worker")
            add({Store::Kind::ServiceWorkers, path, browser, source.browserName});
        else if (name == "serviceworker.txt")
            add({Store::Kind::Registrar, path, browser, source.browserName});
        else if (name == "Preferences" && browser->profiles == ProfileRule::LocalState)
            add({Store::Kind::Preferences, path, browser, source.browserName});
        else if (source.kind == ForgetSource::Kind::CachePath) {
            std::vector<std::pair<std::string, CacheFormat>> found;
            findCaches(path, kCacheDepth, found);
            for (const auto& [folder, format] : found)
                add({Store::Kind::Cache, folder, browser, source.browserName, {}, format});
        }
    }
    return stores;
}

ForgetReport SiteForget::preview(const CategoryList& categories) const
{
    return run(forgetSourcesOf(categories), false);
}

ForgetReport SiteForget::forget(const CategoryList& categories)
{
    return run(forgetSourcesOf(categories), true);
}

ForgetReport SiteForget::preview(const ForgetSources& sources) const
{
    return run(sources, false);
}

ForgetReport SiteForget::forget(const ForgetSources& sources)
{
    return run(sources, true);
}

ForgetReport SiteForget::run(const ForgetSources& sources, bool write) const
{
    ForgetReport report;
    if (sites_.empty())
        return report;
    const KeepsHost others = sites_.keepsOthers();
    const SiteRows rows{options_.bookmarks};
    // What the preview says, less what the forget then could not change.
    auto settle = [&](std::vector<ForgetChange> planned, const std::vector<NotCleaned>& stayed) {
        for (auto& change : planned) {
            const bool left = std::any_of(stayed.begin(), stayed.end(),
                                          [&](const NotCleaned& n) { return n.path == change.path; });
            if (!left)
                report.changes.push_back(std::move(change));
        }
        report.notCleaned.insert(report.notCleaned.end(), stayed.begin(), stayed.end());
    };
    auto removeEach = [&](const std::vector<std::string>& paths, std::vector<NotCleaned>& stayed) {
        for (const auto& path : paths)
            if (const RemoveResult removed = files_.removeItem(path); !isCleaned(removed))
                stayed.push_back({path, describe(removed)});
    };
    for (const Store& store : storesOf(sources)) {
        std::vector<ForgetChange> planned;
        std::vector<NotCleaned> stayed;
        const std::string& browser = store.browserName;
        switch (store.kind) {
        case Store::Kind::History: {
            for (const auto& change : history_.planMatchingHistory(*store.browser, store.path, sites_, rows, {})) {
                if (change.kind == PlannedChange::Kind::Refused)
                    stayed.push_back({change.path, change.how});
                else if (change.kind == PlannedChange::Kind::Remove)
                    planned.push_back({browser, change.path, ForgetChange::How::Removed, "removed", 0});
                else
                    planned.push_back({browser, change.path,
                                       change.how == HistoryRemoval::kSessionFileRewritten ? ForgetChange::How::Rewritten
                                                                                           : ForgetChange::How::RowsRemoved,
                                       change.how, 0});
            }
            if (write && !planned.empty()) {
                stayed.clear();
                for (const auto& left :
                     history_.deleteMatchingHistory(*store.browser, store.path, sites_, rows).notCleaned)
                    stayed.push_back({left.path, left.reason});
            }
            break;
        }
        case Store::Kind::Site: {
            const RemoveResult allowed = files_.checkRemoval(store.path);
            if (allowed == RemoveResult::NotFound)
                break;
            if (allowed != RemoveResult::Removed) {
                stayed.push_back({store.path, describe(allowed)});
                break;
            }
            const SiteStoreResult preview = previewSiteStore(store.site, store.path, others, EmptiedStore::Stays);
            if (preview.outcome == SiteStoreResult::Outcome::Untouched) {
                stayed.push_back({store.path, preview.reason});
                break;
            }
            const std::string what = joined(preview.entries);
            if (preview.outcome != SiteStoreResult::Outcome::Filtered || what.empty())
                break;
            planned.push_back({browser, store.path, ForgetChange::How::Filtered, what, preview.bytesRemoved});
            if (write) {
                const SiteStoreResult done = filterSiteStore(store.site, store.path, others, EmptiedStore::Stays);
                if (done.outcome == SiteStoreResult::Outcome::Untouched)
                    stayed.push_back({store.path, done.reason.empty() ? "could not be filtered" : done.reason});
                else if (!done.reason.empty())
                    stayed.push_back({store.path, "partly filtered: " + done.reason});
                else
                    planned.back().bytes = done.bytesRemoved;
            }
            break;
        }
        case Store::Kind::Cache: {
            const CachePlan plan = planCache(store.cache, store.path, sites_);
            if (!plan.refused.empty()) {
                stayed.push_back({store.path, plan.refused});
                break;
            }
            for (const auto& passed : plan.passedOver)
                stayed.push_back({passed.path, passed.reason});
            if (plan.entries > 0) {
                planned.push_back({browser, store.path, ForgetChange::How::EntriesRemoved,
                                   std::to_string(plan.entries) + " of " + countOf(plan.entriesInAll, "cache entry", "cache entries") +
                                       (!plan.remove.empty() && (nameOf(plan.remove.front()).rfind("index", 0) == 0 ||
                                                                   nameOf(plan.remove.front()) == "the-real-index")
                                            ? "; its index goes, for the browser to rebuild it"
                                            : ""),
                                   plan.bytes});
                if (write)
                    removeEach(plan.remove, stayed);
            }
            break;
        }
        case Store::Kind::ServiceWorkers: {
            const RemoveResult allowed = files_.checkRemoval(store.path);
            if (allowed == RemoveResult::NotFound)
                break;
            if (allowed != RemoveResult::Removed) {
                stayed.push_back({store.path, describe(allowed)});
                break;
            }
            const ServiceWorkerChange change = chromeServiceWorkers(store.path, sites_, false);
            if (!change.problem.empty()) {
                stayed.push_back({store.path, change.problem});
                break;
            }
            const std::string database = joinPath(store.path, "Database");
            if (change.entries > 0)
                planned.push_back({browser, database, ForgetChange::How::Filtered,
                                   countOf(change.entries, "registration entry", "registration entries"), 0});
            for (const auto& folder : change.folders)
                planned.push_back({browser, folder, ForgetChange::How::Removed, "Cache Storage of the site",
                                   allocatedBytesAt(AT_FDCWD, folder)});
            if (write && change.any()) {
                if (change.entries > 0) {
                    const ServiceWorkerChange done = chromeServiceWorkers(store.path, sites_, true);
                    if (!done.problem.empty())
                        stayed.push_back({database, done.problem});
                }
                removeEach(change.folders, stayed);
            }
            break;
        }
        case Store::Kind::Registrar:
        case Store::Kind::Preferences: {
            const bool registrar = store.kind == Store::Kind::Registrar;
            const auto text = files_.contentsAtPath(store.path, registrar ? kMaxRegistrarBytes : kMaxPreferencesBytes);
            if (!text) {
                if (files_.fileExistsAtPath(store.path))
                    stayed.push_back({store.path, registrar ? "cannot be read as a list of registrations"
                                                            : "cannot be read as preferences"});
                break;
            }
            const RegistrarText kept =
                registrar ? withoutSiteRegistrations(*text, sites_) : withoutSiteSettings(*text, sites_);
            if (kept.removed == 0)
                break;
            planned.push_back({browser, store.path, ForgetChange::How::Rewritten,
                               countOf(kept.removed, registrar ? "service worker registration" : "site setting",
                                       registrar ? "service worker registrations" : "site settings"), 0});
            if (write)
                if (const RemoveResult replaced = files_.replaceFileContents(store.path, kept.text);
                    replaced != RemoveResult::Removed)
                    stayed.push_back({store.path, describe(replaced)});
            break;
        }
        }
        settle(std::move(planned), stayed);
    }
    return report;
}

} // namespace sweepora
