#pragma once
// Scan records made by hand, for tests that need a category list without a scan: file items,
// history items, categories and the promotion row, keyed as the scan keys them. (Browsers are
// named in full: tests/support/HistoryFixtures.h has a test::Browser of its own.)

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora::test {

// A file item: its paths in "AllList"; without paths it is a header row, as a group's header is.
inline ScanItemPtr fileItem(std::string name, std::vector<std::string> paths, int state = kChecked)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = std::move(name);
    item->isHeader = !paths.empty();
    item->AllList = std::move(paths);
    item->isChecked = state;
    return item;
}

// A history item of a browser, named as the scan names it: its adult-history item, or the item
// that removes every row (Firefox's "History"); its database in "Path" (absent when the browser
// has none).
inline ScanItemPtr historyItem(const sweepora::Browser& browser, std::optional<std::string> path, int state = kChecked,
                               ItemKind kind = ItemKind::AdultHistory)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = kind == ItemKind::AdultHistory ? browser.adultHistoryName : layoutOf(browser).historyItemName;
    item->kind = kind;
    item->browser = &browser;
    item->Path = std::move(path);
    item->isChecked = state;
    return item;
}

// An adult-history item of no browser the registry holds ("Opera Adult History").
inline ScanItemPtr unknownHistoryItem(std::string name, std::optional<std::string> path, int state = kChecked)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = std::move(name);
    item->kind = ItemKind::AdultHistory;
    item->Path = std::move(path);
    item->isChecked = state;
    return item;
}

// A category with its name, its state and its items (an empty "List" when none are given), and
// the registry entry whose category it is, if any.
inline ScanCategoryPtr categoryOf(std::string name, int state = kChecked, ItemList items = {},
                                  const sweepora::Browser* browser = nullptr)
{
    auto category = std::make_shared<ScanCategory>();
    category->Name = std::move(name);
    category->isChecked = state;
    category->List = std::move(items);
    category->browser = browser;
    return category;
}

// A browser's category, by its entry.
inline ScanCategoryPtr categoryOf(const sweepora::Browser& browser, int state = kChecked, ItemList items = {})
{
    return categoryOf(browser.categoryName, state, std::move(items), &browser);
}

// The promotion row: "Type" "Scan" and no other key.
inline ScanCategoryPtr promotionRow()
{
    auto row = std::make_shared<ScanCategory>();
    row->Type = "Scan";
    return row;
}

} // namespace sweepora::test
