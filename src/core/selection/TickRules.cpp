#include "core/selection/TickRules.h"

#include <algorithm>

namespace sweepora {

namespace {

// A click that left a box mixed ticks it; any other state is on or off.
int clickedState(int newState)
{
    return (newState == kChecked || newState == kMixed) ? kChecked : kUnchecked;
}

// 1 when every one is ticked (also for none at all), 0 when none is, -1 otherwise. A mixed
// header does not count as ticked.
int stateFromCount(std::size_t ticked, std::size_t total)
{
    if (ticked == total)
        return kChecked;
    return ticked == 0 ? kUnchecked : kMixed;
}

// The rows of the group that the header at `header` leads: the rows after it up to the next
// header row or the end of the list, as [first, last).
std::pair<std::size_t, std::size_t> groupOf(const ItemList& items, std::size_t header)
{
    std::size_t end = header + 1;
    while (end < items.size() && !(items[end] && items[end]->isHeaderRow()))
        ++end;
    return {header + 1, end};
}

} // namespace

void checkBoxAction(ScanCategory& category, int newState)
{
    if (category.isPromotionRow())
        return;  // the promotion row has no check box
    const int state = clickedState(newState);
    // Every item follows, headers, disabled items and adult-history items included.
    for (const auto& item : category.items())
        if (item)
            item->isChecked = state;
    category.isChecked = state;
}

void selectionCheckBoxAction(ScanCategory& category, std::size_t row, int newState)
{
    const ItemList& items = category.items();
    if (row >= items.size() || !items[row])
        return;
    const int state = clickedState(newState);
    items[row]->isChecked = state;
    if (!category.isFromAdware.value_or(false))
        return;  // a flat list: the category catches up on Done

    if (items[row]->isHeaderRow()) {
        const auto [first, last] = groupOf(items, row);
        for (std::size_t i = first; i < last; ++i)
            if (items[i])
                items[i]->isChecked = state;
        return;
    }
    // The nearest header above; with none, the first row of the list stands in for it.
    std::size_t header = 0;
    for (std::size_t i = row; i-- > 0;) {
        if (items[i] && items[i]->isHeaderRow()) {
            header = i;
            break;
        }
    }
    if (!items[header])
        return;
    const auto [first, last] = groupOf(items, header);
    std::size_t ticked = 0;
    for (std::size_t i = first; i < last; ++i)
        if (items[i] && items[i]->isChecked == kChecked)
            ++ticked;
    items[header]->isChecked = stateFromCount(ticked, last - first);
}

void doneActionFromselectionView(ScanCategory& category)
{
    if (category.isPromotionRow())
        return;
    const ItemList& items = category.items();
    const auto ticked = static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const ScanItemPtr& i) { return i && i->isChecked == kChecked; }));
    category.isChecked = stateFromCount(ticked, items.size());
}

bool isRemoveButtonEnabled(const CategoryList& categories)
{
    return std::any_of(categories.begin(), categories.end(), [](const ScanCategoryPtr& c) {
        return c && !c->isPromotionRow() && c->isChecked && (*c->isChecked == kChecked || *c->isChecked == kMixed);
    });
}

} // namespace sweepora
