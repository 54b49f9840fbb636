#pragma once
// The clean's real effects: paths removed for good through the file layer (grant-checked,
// never following a link), history items handed to the history removal.

#include "core/history/HistoryRemoval.h"
#include "core/clean/CleanEngine.h"
#include "core/files/FileManager.h"

#include <string>
#include <utility>
#include <vector>

namespace sweepora {

class FileCleanSink final : public CleanSink {
public:
    FileCleanSink(FileManager& fileManager, HistoryRemoval& historyRemoval)
        : fileManager_(fileManager), historyRemoval_(historyRemoval)
    {
    }

    void removePath(const std::string& path) override;
    // All at once, side by side where they lie apart.
    bool removePaths(const std::vector<std::string>& paths, const std::function<bool()>& stopped) override;
    void removeHistory(const ScanItem& item, const HistoryItem& history) override;

    // What stayed, in clean order: paths refused or not (wholly) removable, databases not
    // cleaned. A path that was already gone is not among them. The clean itself goes on past
    // them; a front end tells the user.
    [[nodiscard]] const std::vector<NotCleaned>& notCleaned() const { return notCleaned_; }
    [[nodiscard]] std::vector<NotCleaned> takeNotCleaned() override { return std::exchange(notCleaned_, {}); }

private:
    FileManager& fileManager_;
    HistoryRemoval& historyRemoval_;
    std::vector<NotCleaned> notCleaned_;
};

} // namespace sweepora
