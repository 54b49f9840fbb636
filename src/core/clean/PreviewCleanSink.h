#pragma once
// The preview: the clean's own loop with removal switched off. It records, in clean order,
// every path that would be removed, every history database that would be searched and every
// file the search would rewrite or remove, after the same checks the clean makes; what the
// clean would refuse is recorded with the reason. A path below one the clean will have removed
// by then is passed over, as the clean would find nothing there.

#include "core/history/HistoryRemoval.h"
#include "core/clean/CleanEngine.h"
#include "core/files/FileManager.h"
#include "core/volume/Paths.h"

#include <string>
#include <vector>

namespace sweepora {

class PreviewCleanSink final : public CleanSink {
public:
    struct Entry {
        enum class Kind {
            Path,     // removed whole
            History,  // a history database searched
            Change,   // a file rewritten: `how` says how ("rows removed and rebuilt", ...)
        };
        Kind kind = Kind::Path;
        std::string path;      // the path, or the history database
        std::string nameText;  // History: the item's name ("Safari Adult History")
        std::string refusal;   // empty when the clean would go ahead; else why it would not
        std::string how;       // Change: what becomes of the file
        // History and Change: the browser whose history is searched, and which rows go.
        const Browser* browser = nullptr;
        HistoryRows rows = HistoryRows::Adult;
        bool operator==(const Entry&) const = default;
    };

    PreviewCleanSink(FileManager& fileManager, const HistoryRemoval& historyRemoval)
        : fileManager_(fileManager), historyRemoval_(historyRemoval)
    {
    }

    // A path with nothing at it is left out: the clean would not touch it.
    void removePath(const std::string& path) override
    {
        if (isGone(path))
            return;
        const RemoveResult result = fileManager_.checkRemoval(path);
        if (result == RemoveResult::NotFound)
            return;
        addRemoval(path, result == RemoveResult::Removed ? "" : describe(result));
    }
    // Only an item of a browser the history removal knows is searched; any other is left alone
    // there too.
    void removeHistory(const ScanItem& item, const HistoryItem& history) override
    {
        if (!item.browser || isGone(history.database))
            return;
        const std::string& databasePath = history.database;
        const std::string& nameText = item.name;
        const Browser* browser = item.browser;
        const HistoryRows rows = history.rows;
        const HistoryOutcome outcome = historyRemoval_.checkDatabase(databasePath);
        if (outcome == HistoryOutcome::NotFound)
            return;
        if (outcome != HistoryOutcome::Done) {
            entries_.push_back({Entry::Kind::History, databasePath, nameText, describe(outcome), {}, browser, rows});
            return;
        }
        const auto plan = historyRemoval_.planHistory(*browser, rows, databasePath,
                                                      [this](const std::string& p) { return isGone(p); });
        // A database found unreadable when read is refused as the clean would refuse it.
        std::string refusal;
        for (const auto& change : plan)
            if (change.path == databasePath && change.kind == PlannedChange::Kind::Refused)
                refusal = change.how;
        entries_.push_back({Entry::Kind::History, databasePath, nameText, refusal, {}, browser, rows});
        for (const auto& change : plan) {
            switch (change.kind) {
            case PlannedChange::Kind::Rewrite:
                entries_.push_back({Entry::Kind::Change, change.path, nameText, {}, change.how, browser, rows});
                break;
            case PlannedChange::Kind::Remove:
                addRemoval(change.path, {});
                break;
            case PlannedChange::Kind::Refused:
                if (change.path != databasePath)
                    entries_.push_back({Entry::Kind::Change, change.path, nameText, change.how, {}, browser, rows});
                break;
            }
        }
    }

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    void addRemoval(const std::string& path, std::string refusal)
    {
        if (refusal.empty())
            gone_.push_back(path);
        entries_.push_back({Entry::Kind::Path, path, {}, std::move(refusal), {}});
    }
    // Whether the clean will have removed the path, or a folder above it, by now.
    [[nodiscard]] bool isGone(const std::string& path) const
    {
        for (const auto& removed : gone_)
            if (path == removed || isBelow(path, removed))
                return true;
        return false;
    }

    FileManager& fileManager_;
    const HistoryRemoval& historyRemoval_;
    std::vector<Entry> entries_;
    std::vector<std::string> gone_;
};

} // namespace sweepora
