#pragma once
// The preview: the clean's own loop with removal switched off. It records, in clean order,
// every path that would be removed and every history database that would be searched, after
// the same checks the clean makes; what the clean would refuse is recorded with the reason.

#include "core/adult/HistoryRemoval.h"
#include "core/clean/CleanEngine.h"
#include "core/platform/FileManager.h"

#include <string>
#include <vector>

namespace sweepora {

class DryRunCleanSink final : public CleanSink {
public:
    struct Entry {
        enum class Kind { Path, History };
        Kind kind = Kind::Path;
        std::string path;      // the path, or the history database
        std::string nameText;  // History: the item's name ("Safari Adult History")
        std::string refusal;   // empty when the clean would go ahead; else why it would not
        bool operator==(const Entry&) const = default;
    };

    DryRunCleanSink(FileManager& fileManager, const HistoryRemoval& historyRemoval)
        : fileManager_(fileManager), historyRemoval_(historyRemoval)
    {
    }

    // A path with nothing at it is left out: the clean would not touch it.
    void removePath(const std::string& path) override
    {
        const RemoveResult result = fileManager_.checkRemoval(path);
        if (result == RemoveResult::NotFound)
            return;
        entries_.push_back({Entry::Kind::Path, path, {}, result == RemoveResult::Removed ? "" : describe(result)});
    }
    // Only the names the history removal knows are searched; any other is left alone there too.
    void removeHistory(const std::string& nameText, const std::string& databasePath) override
    {
        if (!isHistoryItemName(nameText))
            return;
        const HistoryOutcome outcome = historyRemoval_.checkDatabase(databasePath);
        if (outcome == HistoryOutcome::NotFound)
            return;
        entries_.push_back({Entry::Kind::History, databasePath, nameText,
                            outcome == HistoryOutcome::Done ? "" : describe(outcome)});
    }

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    FileManager& fileManager_;
    const HistoryRemoval& historyRemoval_;
    std::vector<Entry> entries_;
};

} // namespace sweepora
