#include "core/selection/ListedPaths.h"

namespace sweepora {

std::vector<std::string> listedPaths(const CategoryList& categories)
{
    std::vector<std::string> paths;
    for (const auto& category : categories) {
        if (!category)
            continue;
        for (const auto& item : category->items) {
            if (!item)
                continue;
            if (const FileItem* files = item->files()) {
                paths.insert(paths.end(), files->paths.begin(), files->paths.end());
            } else if (const HistoryItem* history = item->history()) {
                paths.push_back(history->database);
                paths.insert(paths.end(), history->rewrittenFiles.begin(), history->rewrittenFiles.end());
            }
        }
    }
    return paths;
}

} // namespace sweepora
