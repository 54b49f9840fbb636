#pragma once
// The preview: the clean's own loop with removal switched off. It records, in clean order,
// every path that would be removed and every history database that would be searched.

#include "core/clean/CleanEngine.h"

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
        bool operator==(const Entry&) const = default;
    };

    void removePath(const std::string& path) override { entries_.push_back({Entry::Kind::Path, path, {}}); }
    // Only the names the history removal knows are searched; any other is left alone there too.
    void removeHistory(const std::string& nameText, const std::string& databasePath) override
    {
        if (isAdultHistoryItemName(nameText))
            entries_.push_back({Entry::Kind::History, databasePath, nameText});
    }

    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

} // namespace sweepora
