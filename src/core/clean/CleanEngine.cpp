#include "core/clean/CleanEngine.h"

#include "core/clean/CleanProgress.h"
#include "core/volume/Paths.h"

#include <array>
#include <string_view>
#include <variant>

namespace sweepora {

namespace {

// The clean's dispatch on an item's content: one handler per kind.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

CategoryList selectedCategories(const CategoryList& categories)
{
    CategoryList selected;
    for (const auto& category : categories) {
        if (!category || category->isPromotionRow())
            continue;
        if (category->check == CheckState::Ticked || category->check == CheckState::Mixed)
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
        for (const auto& item : category->items)
            if (item && item->check == CheckState::Ticked)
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
        std::visit(Overloaded{[&](const FileItem& files) { reachedEveryPath = sink.removePaths(files.paths, stopped); },
                              [&](const HistoryItem& history) { sink.removeHistory(*item, history); }},
                   item->content);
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
        text += (isBelow(path, homeFolder) ? "~" + path.substr(homeFolder.size()) : path) + " — " + stayed[i].reason + "\n";
    }
    if (stayed.size() > maxLines)
        text += "and " + std::to_string(stayed.size() - maxLines) + " more\n";
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace sweepora
