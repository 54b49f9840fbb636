#include "core/clean/FileCleanSink.h"

#include <optional>

namespace sweepora {

void FileCleanSink::removePath(const std::string& path)
{
    const RemoveResult result = fileManager_.removeItem(path);
    // A file that is already gone is what the clean wanted; only what stayed is kept.
    if (!isCleaned(result))
        notCleaned_.push_back({path, describe(result)});
}

bool FileCleanSink::removePaths(const std::vector<std::string>& paths, const std::function<bool()>& stopped)
{
    std::vector<std::optional<RemoveResult>> results(paths.size());
    const bool reachedAll =
        fileManager_.removeItems(paths, stopped, [&results](std::size_t i, RemoveResult result) { results[i] = result; });
    // In clean order, whichever ended first; a path the cancel kept from beginning is not told.
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (results[i] && !isCleaned(*results[i]))
            notCleaned_.push_back({paths[i], describe(*results[i])});
    return reachedAll;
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
