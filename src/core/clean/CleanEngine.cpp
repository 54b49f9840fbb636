#include "core/clean/CleanEngine.h"

#include "core/browsers/BrowserModel.h"
#include "core/clean/CleanProgress.h"

#include <array>
#include <string_view>

namespace sweepora {

CategoryList selectedCategories(const CategoryList& categories)
{
    CategoryList selected;
    for (const auto& category : categories) {
        if (!category || !category->isChecked)
            continue;
        if (*category->isChecked == kChecked || *category->isChecked == kMixed)
            selected.push_back(category);
    }
    return selected;
}

ItemList tickedItems(const CategoryList& categories)
{
    ItemList ticked;
    for (const auto& category : categories) {
        if (!category)
            continue;
        // The category's own state is not consulted: an item goes when it is ticked.
        for (const auto& item : category->items())
            if (item && item->isChecked == kChecked)
                ticked.push_back(item);
    }
    return ticked;
}

void cleanItems(const ItemList& items, CleanSink& sink, CleanProgress* progress)
{
    // The file layer finds the progress on this thread, below the sinks.
    const RemovalProgress::Scope scope(progress ? &progress->removal() : nullptr);
    const std::function<bool()> stopped = [progress] { return progress && progress->cancelled(); };
    if (progress)
        progress->begin(items);
    for (const auto& item : items) {
        if (!item)
            continue;
        if (stopped())
            break;
        if (progress)
            progress->beginItem(*item);
        // The item is done unless the cancel left some of it (a removal it stopped, or a path
        // not reached).
        const std::uint64_t interruptedBefore = progress ? progress->removal().interrupted() : 0;
        bool reachedEveryPath = true;
        // "AllList" is looked at first; an item never carries both keys.
        if (item->AllList) {
            reachedEveryPath = sink.removePaths(*item->AllList, stopped);
        } else if (item->Path) {
            sink.removeHistory(item->NameText, *item->Path);
        }
        if (progress && reachedEveryPath && progress->removal().interrupted() == interruptedBefore)
            progress->endItem(*item);
    }
    if (progress)
        progress->finish();
}

void cleanSelected(const CategoryList& categories, CleanSink& sink)
{
    cleanItems(tickedItems(categories), sink);
}

std::string notCleanedText(const std::vector<NotCleaned>& stayed, const std::string& homeFolder, std::size_t maxLines)
{
    std::string text;
    for (std::size_t i = 0; i < stayed.size() && i < maxLines; ++i) {
        const std::string& path = stayed[i].path;
        const bool below = !homeFolder.empty() && path.size() > homeFolder.size() &&
                           path.compare(0, homeFolder.size(), homeFolder) == 0 && path[homeFolder.size()] == '/';
        text += (below ? "~" + path.substr(homeFolder.size()) : path) + " — " + stayed[i].reason + "\n";
    }
    if (stayed.size() > maxLines)
        text += "and " + std::to_string(stayed.size() - maxLines) + " more\n";
    if (!text.empty())
        text.pop_back();
    return text;
}

bool isAdultHistoryItemName(const std::string& nameText)
{
    return browserForAdultHistoryItem(nameText) != nullptr;
}

bool isHistoryItemName(const std::string& nameText)
{
    return isAdultHistoryItemName(nameText) || browserForHistoryItem(nameText) != nullptr;
}

} // namespace sweepora
