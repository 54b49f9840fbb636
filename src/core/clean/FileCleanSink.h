#pragma once
// The clean's real effects: paths removed for good through the file layer (grant-checked,
// never following a link), adult-history items handed to the history removal.

#include "core/adult/HistoryRemoval.h"
#include "core/clean/CleanEngine.h"
#include "core/platform/FileManager.h"

#include <string>
#include <vector>

namespace sweepora {

class FileCleanSink final : public CleanSink {
public:
    FileCleanSink(FileManager& fileManager, HistoryRemoval& historyRemoval)
        : fileManager_(fileManager), historyRemoval_(historyRemoval)
    {
    }

    void removePath(const std::string& path) override;
    void removeHistory(const std::string& nameText, const std::string& databasePath) override;

    // Paths that stayed (refused outside the grants, or not removable), in clean order. The
    // clean itself goes on past them; a front end may tell the user.
    [[nodiscard]] const std::vector<std::string>& pathsNotRemoved() const { return pathsNotRemoved_; }

private:
    FileManager& fileManager_;
    HistoryRemoval& historyRemoval_;
    std::vector<std::string> pathsNotRemoved_;
};

} // namespace sweepora
