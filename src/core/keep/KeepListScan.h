#pragma once
// What a scan shows with a keep list: an item whose site stores keep something is sized by
// the bytes the clean will remove and counts the sites it keeps; and the sites that have
// cookies, with their number per browser, read from the scan's cookie stores.

#include "core/keep/KeepList.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sweepora {

// Resizes the category's items by what a keep-aware clean of each would remove (nothing
// changes with an empty list or for an item that keeps nothing).
void applyKeepList(ScanCategory& category, const KeepList& keepList, const ScanEnv& env);

// One site that has cookies, and how many in each browser ("Chrome", 3), in list order.
struct CookieSite {
    std::string site;
    std::vector<std::pair<std::string, std::uint64_t>> browsers;
    [[nodiscard]] std::uint64_t total() const;
};

// The sites of every cookie store among the items' paths below the home folder, sorted by
// name; a category stands for its browser.
[[nodiscard]] std::vector<CookieSite> cookieSitesOfScan(const CategoryList& categories, const std::string& homeFolder);

// The keep list a front end uses now: written on the main thread, read by the scan thread.
class SharedKeepList {
public:
    [[nodiscard]] KeepList get() const
    {
        const std::lock_guard lock(mutex_);
        return list_;
    }
    void set(KeepList list)
    {
        const std::lock_guard lock(mutex_);
        list_ = std::move(list);
    }

private:
    mutable std::mutex mutex_;
    KeepList list_;
};

} // namespace sweepora
