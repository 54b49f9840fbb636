#include "core/clean/CleanSummary.h"

#include "core/browsers/BrowserModel.h"
#include "core/model/ByteCountFormatter.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

namespace sweepora {

namespace {

constexpr std::string_view kResetPreferencesItem = "Reset Browsers Preferences to Defaults";
// How many extension names the confirmation spells out before "and N more".
constexpr std::size_t kNamedExtensions = 3;

void addOnce(std::vector<std::string>& names, const std::string& name)
{
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// The item's own name before a profile's "(Person 1)".
bool namedLike(const std::string& item, std::string_view rule)
{
    return item == rule || (item.size() > rule.size() + 1 && item.compare(0, rule.size(), rule) == 0 &&
                            item[rule.size()] == ' ' && item[rule.size() + 1] == '(');
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string sizeText(std::int64_t bytes)
{
    return ByteCountFormatter::stringFromByteCount(bytes);
}

std::string countOf(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

CleanSummary summarizeSelection(const CategoryList& categories)
{
    CleanSummary summary;
    bool resetsEveryBrowser = false;
    for (const auto& category : categories) {
        if (!category)
            continue;
        const bool extensionsCategory = category->name == kBrowserExtensionsCategoryName;
        for (const auto& item : category->items) {
            if (!item || item->check != CheckState::Ticked)
                continue;
            ++summary.items;
            summary.bytes += item->bytes.value_or(0);
            summary.incomplete = summary.incomplete || item->incomplete;
            const std::string& name = item->name;
            if (extensionsCategory) {
                if (name == kResetPreferencesItem)
                    resetsEveryBrowser = true;
                else if (!item->header)
                    addOnce(summary.extensions, name);
            } else if (namedLike(name, "Login Data")) {
                addOnce(summary.passwords, category->name);
            } else if (namedLike(name, "User preferences")) {
                addOnce(summary.preferences, category->name);
            } else if (namedLike(name, "Bookmarks")) {
                addOnce(summary.bookmarks, category->name);
            }
        }
    }
    // The reset takes every browser's preferences: naming some of them would say less.
    if (resetsEveryBrowser)
        summary.preferences = {"every browser"};
    return summary;
}

std::string selectionTotalText(const CleanSummary& summary)
{
    if (summary.items == 0)
        return "Nothing is ticked";
    return (summary.incomplete ? "At least " : "") + sizeText(summary.bytes) + " in " +
           countOf(summary.items, "ticked item", "ticked items");
}

std::string confirmationSummaryText(const CleanSummary& summary)
{
    std::string text = (summary.incomplete ? "At least " : "") + sizeText(summary.bytes) + " in " +
                       countOf(summary.items, "item", "items") + " will be erased for good.";
    std::vector<std::string> among;
    if (!summary.passwords.empty())
        among.push_back("the saved passwords of " + listed(summary.passwords));
    if (!summary.preferences.empty())
        among.push_back("the preferences of " + listed(summary.preferences));
    if (!summary.bookmarks.empty())
        among.push_back("the bookmarks of " + listed(summary.bookmarks));
    if (!summary.extensions.empty()) {
        std::vector<std::string> names(summary.extensions.begin(),
                                       summary.extensions.begin() +
                                           static_cast<std::ptrdiff_t>(std::min(kNamedExtensions, summary.extensions.size())));
        if (summary.extensions.size() > kNamedExtensions)
            names.push_back(std::to_string(summary.extensions.size() - kNamedExtensions) + " more");
        among.push_back(countOf(summary.extensions.size(), "browser extension", "browser extensions") + " (" +
                        listed(names) + ")");
    }
    if (!among.empty()) {
        text += " Among it:";
        for (const auto& line : among)
            text += "\n\u2022 " + line;
    }
    text += "\nThis cannot be undone.";
    return text;
}

std::vector<TickedSize> tickedSizes(const CategoryList& categories)
{
    std::vector<TickedSize> sizes;
    for (const auto& category : categories) {
        if (!category)
            continue;
        for (const auto& item : category->items)
            if (item && item->check == CheckState::Ticked)
                sizes.push_back({category->name, item->name, item->bytes.value_or(0)});
    }
    return sizes;
}

std::int64_t removedBytes(const std::vector<TickedSize>& before, const CategoryList& after)
{
    std::map<std::pair<std::string, std::string>, std::int64_t> now;
    for (const auto& category : after) {
        if (!category)
            continue;
        for (const auto& item : category->items)
            if (item)
                now[{category->name, item->name}] = item->bytes.value_or(0);
    }
    std::int64_t removed = 0;
    for (const auto& was : before) {
        const auto it = now.find({was.category, was.item});
        const std::int64_t left = it == now.end() ? 0 : it->second;
        removed += std::max<std::int64_t>(0, was.bytes - left);
    }
    return removed;
}

std::string cleanResultText(std::int64_t removed, std::size_t stayed, bool cancelled)
{
    std::string text = !cancelled      ? "Removed " + sizeText(removed)
                       : removed > 0 ? "Cancelled; removed " + sizeText(removed) + " before it stopped"
                                     : std::string("Cancelled before anything was removed");
    if (stayed > 0)
        text += "; " + countOf(stayed, "item", "items") + " could not be removed";
    return text;
}

} // namespace sweepora
