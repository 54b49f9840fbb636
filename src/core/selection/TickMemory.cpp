#include "core/selection/TickMemory.h"

#include "core/selection/TickRules.h"

namespace sweepora {

TickMemory TickMemory::of(const CategoryList& categories)
{
    TickMemory memory;
    for (const auto& category : categories) {
        if (!category || category->isPromotionRow())
            continue;
        Category& remembered = memory.categories_[category->name];
        remembered.state = category->check;
        for (const auto& item : category->items)
            if (item)
                remembered.items[item->name] = item->check;
    }
    return memory;
}

bool TickMemory::restore(ScanCategory& category) const
{
    if (category.isPromotionRow())
        return false;
    const auto it = categories_.find(category.name);
    if (it == categories_.end())
        return false;
    bool anyKnown = false;
    for (const auto& item : category.items) {
        if (!item)
            continue;
        if (const auto was = it->second.items.find(item->name); was != it->second.items.end()) {
            item->check = was->second;
            anyKnown = true;
        }
    }
    // A category without items keeps the state it had; one with items follows them.
    if (anyKnown)
        doneActionFromSelectionView(category);
    else if (category.items.empty())
        category.check = it->second.state;
    return true;
}

} // namespace sweepora
