#include "core/keep/KeepListScan.h"

#include "core/model/SizeAccounting.h"
#include "core/volume/Paths.h"

#include <algorithm>
#include <map>
#include <set>

namespace sweepora {

namespace {

void setSize(std::optional<std::string>& text, std::optional<std::int64_t>& bytes, std::int64_t value)
{
    text = sizeTextFor(value).text;
    bytes = value;
}

} // namespace

void applyKeepList(ScanCategory& category, const KeepList& keepList, const ScanEnv& env)
{
    if (keepList.empty())
        return;
    const KeepsHost keeps = keepList.keepsHost();
    const std::string home = env.volume.homeUrl();
    std::int64_t categoryLess = 0;
    for (const auto& item : category.items) {
        const FileItem* files = item ? item->files() : nullptr;
        if (!files || !item->bytes)
            continue;
        std::int64_t less = 0;
        std::set<std::string> kept;
        for (const auto& path : files->paths) {
            const auto kind = siteStoreKindOf(path);
            if (!kind || !isBelow(path, home))
                continue;
            const SiteStoreResult preview = previewSiteStore(*kind, path, keeps);
            if (preview.outcome != SiteStoreResult::Outcome::Filtered)
                continue;
            const std::int64_t size = fileSizeOf(env, path).bytes;
            less += std::max<std::int64_t>(0, size - static_cast<std::int64_t>(preview.bytesRemoved));
            for (const auto& entry : preview.entries)
                if (entry.kept)
                    kept.insert(entry.site);
        }
        if (kept.empty())
            continue;
        item->keptSites = kept.size();
        setSize(item->sizeText, item->bytes, std::max<std::int64_t>(0, *item->bytes - less));
        item->enabled = sizeTextFor(*item->bytes).enabled;
        categoryLess += less;
    }
    if (categoryLess > 0 && category.bytes) {
        setSize(category.size, category.bytes, std::max<std::int64_t>(0, *category.bytes - categoryLess));
        category.enabled = sizeTextFor(*category.bytes).enabled;
    }
}

std::uint64_t CookieSite::total() const
{
    std::uint64_t sum = 0;
    for (const auto& [browser, count] : browsers)
        sum += count;
    return sum;
}

std::vector<CookieSite> cookieSitesOfScan(const CategoryList& categories, const std::string& homeFolder)
{
    std::map<std::string, std::vector<std::pair<std::string, std::uint64_t>>> bySite;
    for (const auto& category : categories) {
        if (!category)
            continue;
        std::map<std::string, std::uint64_t> counts;
        for (const auto& item : category->items) {
            const FileItem* files = item ? item->files() : nullptr;
            if (!files)
                continue;
            for (const auto& path : files->paths)
                if (const auto kind = siteStoreKindOf(path); kind && isBelow(path, homeFolder))
                    for (const auto& [site, count] : cookieSitesOf(*kind, path))
                        counts[site] += count;
        }
        for (const auto& [site, count] : counts)
            bySite[site].emplace_back(category->name, count);
    }
    std::vector<CookieSite> out;
    for (auto& [site, browsers] : bySite)
        out.push_back({site, std::move(browsers)});
    return out;
}

} // namespace sweepora
