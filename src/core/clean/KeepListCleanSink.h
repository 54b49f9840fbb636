#pragma once
// The keep list's layer over a clean's sink. With a non-empty list, a path that holds per-site
// data (a cookie database, a binary cookie file, Local Storage, a folder of origins) is
// filtered instead of removed: the kept sites' data stays. A store that holds no kept site
// goes whole through the sink below, as without a list; one that could not be filtered safely
// is left as it was (with its database companions) and reported as not cleaned. With an empty
// list every call goes straight to the sink below.

#include "core/clean/CleanEngine.h"
#include "core/keep/KeepList.h"
#include "core/files/FileManager.h"
#include "core/model/CleanMode.h"

#include <string>
#include <vector>

namespace sweepora {

class KeepListCleanSink final : public CleanSink {
public:
    // One store the layer filtered (or, in a preview, would filter), or left as it was.
    struct Store {
        std::string path;
        SiteStoreKind kind{};
        SiteStoreResult result;
    };

    KeepListCleanSink(CleanSink& inner, FileManager& fileManager, KeepList keepList, CleanMode mode)
        : inner_(inner), fileManager_(fileManager), keepList_(std::move(keepList)), keeps_(keepList_.keepsHost()),
          mode_(mode)
    {
    }

    void removePath(const std::string& path) override;
    // With an empty list, straight to the sink below; else path by path.
    bool removePaths(const std::vector<std::string>& paths, const std::function<bool()>& stopped) override
    {
        return keepList_.empty() ? inner_.removePaths(paths, stopped) : CleanSink::removePaths(paths, stopped);
    }
    void removeHistory(const ScanItem& item, const HistoryItem& history) override { inner_.removeHistory(item, history); }
    [[nodiscard]] std::vector<NotCleaned> takeNotCleaned() override;

    // The stores that kept something or were left, in clean order (a store that kept
    // nothing went through the sink below and is not among them).
    [[nodiscard]] const std::vector<Store>& stores() const { return stores_; }

    // Why a store the layer left as it was stayed, in words for the user (the clean's report and
    // the preview's say the same).
    [[nodiscard]] static std::string leftReason(const SiteStoreResult& result);

private:
    // The store a database companion ("Cookies-journal") belongs to, when it is one the
    // layer has left as it was.
    [[nodiscard]] bool isCompanionOfLeftStore(const std::string& path) const;
    void leave(const std::string& path, const std::string& reason);

    CleanSink& inner_;
    FileManager& fileManager_;
    KeepList keepList_;
    KeepsHost keeps_;
    CleanMode mode_;
    std::vector<Store> stores_;
    std::vector<std::string> leftStores_;
    std::vector<NotCleaned> notCleaned_;
};

} // namespace sweepora
