#include "core/clean/KeepListCleanSink.h"

#include "core/browsers/BrowserModel.h"
#include "core/files/ReplaceEntry.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace sweepora {

void KeepListCleanSink::removePath(const std::string& path)
{
    if (keepList_.empty()) {
        inner_.removePath(path);
        return;
    }
    // A store left as it was keeps its journal and write-ahead log: they hold its latest rows.
    if (isCompanionOfLeftStore(path))
        return;
    const auto kind = siteStoreKindOf(path);
    // A path the clean would refuse, or that is not there, is the sink's below to report.
    if (!kind || fileManager_.checkRemoval(path) != RemoveResult::Removed) {
        inner_.removePath(path);
        return;
    }
    SiteStoreResult result =
        mode_ == CleanMode::Apply ? filterSiteStore(*kind, path, keeps_) : previewSiteStore(*kind, path, keeps_);
    switch (result.outcome) {
    case SiteStoreResult::Outcome::NothingKept:
        inner_.removePath(path);
        return;
    case SiteStoreResult::Outcome::Untouched:
        leftStores_.push_back(path);
        leave(path, leftReason(result));
        break;
    case SiteStoreResult::Outcome::Filtered:
        // Some of what was to go stayed (an entry of a folder of origins that could not be
        // removed): the store is not clean.
        if (!result.reason.empty() && mode_ == CleanMode::Apply)
            leave(path, "partly cleaned, keeping the sites of the keep list: " + result.reason);
        break;
    }
    stores_.push_back({path, *kind, std::move(result)});
}

std::string KeepListCleanSink::leftReason(const SiteStoreResult& result)
{
    // A file of several names says so as every rewrite does.
    if (result.reason == kHasOtherNamesReason)
        return result.reason;
    return "left as it was, to keep the sites of the keep list: " +
           (result.reason.empty() ? std::string("it could not be filtered safely") : result.reason);
}

std::vector<NotCleaned> KeepListCleanSink::takeNotCleaned()
{
    std::vector<NotCleaned> later = inner_.takeNotCleaned();
    notCleaned_.insert(notCleaned_.end(), later.begin(), later.end());
    return std::exchange(notCleaned_, {});
}

bool KeepListCleanSink::isCompanionOfLeftStore(const std::string& path) const
{
    const std::string_view text = path;
    for (const std::string_view suffix : kDatabaseCompanionSuffixes) {
        if (text.size() <= suffix.size() || text.substr(text.size() - suffix.size()) != suffix)
            continue;
        const std::string_view store = text.substr(0, text.size() - suffix.size());
        if (std::find(leftStores_.begin(), leftStores_.end(), store) != leftStores_.end())
            return true;
    }
    return false;
}

void KeepListCleanSink::leave(const std::string& path, const std::string& reason)
{
    // What the sink below could not clean came first: the list stays in clean order.
    std::vector<NotCleaned> earlier = inner_.takeNotCleaned();
    notCleaned_.insert(notCleaned_.end(), earlier.begin(), earlier.end());
    notCleaned_.push_back({path, reason});
}

} // namespace sweepora
