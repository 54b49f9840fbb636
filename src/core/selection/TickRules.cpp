#include "core/selection/TickRules.h"

#include <algorithm>

namespace sweepora {

namespace {

// A click that left a box mixed ticks it; any other state is on or off.
CheckState clickedState(CheckState newState)
{
    return (newState == CheckState::Ticked || newState == CheckState::Mixed) ? CheckState::Ticked : CheckState::Unticked;
}

// Ticked when every one is (also for none at all), unticked when none is, mixed otherwise. A
// mixed header does not count as ticked.
CheckState stateFromCount(std::size_t ticked, std::size_t total)
{
    if (ticked == total)
        return CheckState::Ticked;
    return ticked == 0 ? CheckState::Unticked : CheckState::Mixed;
}

// The rows of the group that the header at `header` leads: the rows after it up to the next
// header row or the end of the list, as [first, last).
std::pair<std::size_t, std::size_t> groupOf(const ItemList& items, std::size_t header)
{
    std::size_t end = header + 1;
    while (end < items.size() && !(items[end] && items[end]->header))
        ++end;
    return {header + 1, end};
}

} // namespace

void checkBoxAction(ScanCategory& category, CheckState newState)
{
    if (category.isPromotionRow())
        return;  // the promotion row has no check box
    const CheckState state = clickedState(newState);
    // Every item follows, headers, disabled items and adult-history items included.
    for (const auto& item : category.items)
        if (item)
            item->check = state;
    category.check = state;
}

void selectionCheckBoxAction(ScanCategory& category, std::size_t row, CheckState newState)
{
    const ItemList& items = category.items;
    if (row >= items.size() || !items[row])
        return;
    const CheckState state = clickedState(newState);
    items[row]->check = state;
    if (!category.grouped())
        return;  // a flat list: the category catches up on Done

    if (items[row]->header) {
        const auto [first, last] = groupOf(items, row);
        for (std::size_t i = first; i < last; ++i)
            if (items[i])
                items[i]->check = state;
        return;
    }
    // The nearest header above; with none, the first row of the list stands in for it.
    std::size_t header = 0;
    for (std::size_t i = row; i-- > 0;) {
        if (items[i] && items[i]->header) {
            header = i;
            break;
        }
    }
    if (!items[header])
        return;
    const auto [first, last] = groupOf(items, header);
    std::size_t ticked = 0;
    for (std::size_t i = first; i < last; ++i)
        if (items[i] && items[i]->check == CheckState::Ticked)
            ++ticked;
    items[header]->check = stateFromCount(ticked, last - first);
}

void doneActionFromSelectionView(ScanCategory& category)
{
    if (category.isPromotionRow())
        return;
    const ItemList& items = category.items;
    const auto ticked = static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [](const ScanItemPtr& i) { return i && i->check == CheckState::Ticked; }));
    category.check = stateFromCount(ticked, items.size());
}

bool isRemoveButtonEnabled(const CategoryList& categories)
{
    return std::any_of(categories.begin(), categories.end(), [](const ScanCategoryPtr& c) {
        return c && !c->isPromotionRow() && (c->check == CheckState::Ticked || c->check == CheckState::Mixed);
    });
}

} // namespace sweepora
