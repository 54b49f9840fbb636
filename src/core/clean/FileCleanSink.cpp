#include "core/clean/FileCleanSink.h"

namespace sweepora {

void FileCleanSink::removePath(const std::string& path)
{
    const RemoveResult result = fileManager_.removeItem(path);
    // A file that is already gone is what the clean wanted; only what stayed is kept.
    if (!isCleaned(result))
        notCleaned_.push_back({path, describe(result)});
}

void FileCleanSink::removeHistory(const ScanItem& item, const HistoryItem& history)
{
    // An item of no browser the removal knows is left alone. Every file the removal left is
    // told: the database, a store beside it, a session file.
    if (!item.browser)
        return;
    const HistoryResult result = historyRemoval_.deleteHistory(*item.browser, history.rows, history.database);
    for (const auto& left : result.notCleaned)
        notCleaned_.push_back({left.path, left.reason});
}

} // namespace sweepora
