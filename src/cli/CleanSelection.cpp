#include "cli/CleanSelection.h"

#include "cli/ScanOutput.h"
#include "core/selection/TickRules.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace sweepora::cli {

namespace {

ScanCategory* categoryNamed(CategoryList& categories, std::string_view name)
{
    for (const auto& c : categories)
        if (c && !c->isPromotionRow() && c->name == name)
            return c.get();
    return nullptr;
}

std::string quoted(std::string_view text)
{
    return "\"" + printableText(text) + "\"";
}

// "#3" as a row number; nothing for any other text.
std::optional<std::size_t> rowNumber(std::string_view text)
{
    if (text.size() < 2 || text.front() != '#')
        return std::nullopt;
    const auto digits = text.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t row = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::numeric_limits<std::size_t>::max();  // too large for any list
    return row;
}

} // namespace

void selectNone(CategoryList& categories)
{
    for (const auto& c : categories)
        if (c && !c->isPromotionRow())
            checkBoxAction(*c, CheckState::Unticked);
}

std::optional<std::string> applySelection(CategoryList& categories, bool select, const std::string& selection)
{
    const CheckState state = select ? CheckState::Ticked : CheckState::Unticked;
    // A whole category name wins, so that a name holding a slash still names its category.
    if (auto* category = categoryNamed(categories, selection)) {
        checkBoxAction(*category, state);
        return std::nullopt;
    }
    const auto slash = selection.find('/');
    if (slash == std::string::npos)
        return "no category named " + quoted(selection) + " in this scan";
    const std::string_view categoryName = std::string_view(selection).substr(0, slash);
    const std::string_view itemPart = std::string_view(selection).substr(slash + 1);
    auto* category = categoryNamed(categories, categoryName);
    if (!category)
        return "no category named " + quoted(categoryName) + " in this scan";

    const ItemList& items = category->items;
    std::size_t row = 0;
    if (const auto number = rowNumber(itemPart)) {
        if (*number >= items.size())
            return quoted(categoryName) + " has no row " + std::string(itemPart.substr(1)) + " (it has " +
                   std::to_string(items.size()) + (items.size() == 1 ? " row" : " rows") + ", counted from 0)";
        row = *number;
    } else {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const ScanItemPtr& i) { return i && i->name == itemPart; });
        if (it == items.end())
            return quoted(categoryName) + " has no item named " + quoted(itemPart);
        row = static_cast<std::size_t>(it - items.begin());
    }
    // The item's check box, then Done in the details panel.
    selectionCheckBoxAction(*category, row, state);
    doneActionFromSelectionView(*category);
    return std::nullopt;
}

} // namespace sweepora::cli
