#include "core/clean/FileCleanSink.h"

namespace sweepora {

void FileCleanSink::removePath(const std::string& path)
{
    const RemoveResult result = fileManager_.removeItem(path);
    // A file that is already gone is what the clean wanted; only what stayed is kept.
    if (result == RemoveResult::Refused || result == RemoveResult::Failed)
        pathsNotRemoved_.push_back(path);
}

void FileCleanSink::removeHistory(const std::string& nameText, const std::string& databasePath)
{
    // An item with a name the removal does not know is left alone.
    (void)historyRemoval_.deleteForItemName(nameText, databasePath);
}

} // namespace sweepora
