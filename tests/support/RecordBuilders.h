#pragma once
// Scan records made by hand, for tests that need a category list without a scan: file items,
// history items, categories and the promotion row, made as the scan makes them. (Browsers are
// named in full: tests/support/HistoryFixtures.h has a test::Browser of its own.)

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sweepora::test {

// A file item: its paths; without paths it is a header row, as a group's header is.
inline ScanItemPtr fileItem(std::string name, std::vector<std::string> paths, CheckState state = CheckState::Ticked)
{
    auto item = std::make_shared<ScanItem>();
    item->name = std::move(name);
    item->header = paths.empty();
    item->content = FileItem{std::move(paths)};
    item->check = state;
    return item;
}

// A history item of a browser, named as the scan names it: its adult-history item, or the item
// that removes every row (Firefox's "History"); its database.
inline ScanItemPtr historyItem(const sweepora::Browser& browser, std::string database,
                               CheckState state = CheckState::Ticked, HistoryRows rows = HistoryRows::Adult)
{
    auto item = std::make_shared<ScanItem>();
    item->name = rows == HistoryRows::Adult ? browser.adultHistoryName : layoutOf(browser).historyItemName;
    item->content = HistoryItem{.rows = rows, .database = std::move(database)};
    item->browser = &browser;
    item->check = state;
    item->header = rows == HistoryRows::Adult;
    return item;
}

// An adult-history item of no browser the registry holds ("Opera Adult History").
inline ScanItemPtr unknownHistoryItem(std::string name, std::string database, CheckState state = CheckState::Ticked)
{
    auto item = std::make_shared<ScanItem>();
    item->name = std::move(name);
    item->content = HistoryItem{.rows = HistoryRows::Adult, .database = std::move(database)};
    item->check = state;
    item->header = true;
    return item;
}

// A category with its name, its state and its items (none when none are given), and the
// registry entry whose category it is, if any.
inline ScanCategoryPtr categoryOf(std::string name, CheckState state = CheckState::Ticked, ItemList items = {},
                                  const sweepora::Browser* browser = nullptr)
{
    auto category = std::make_shared<ScanCategory>();
    category->name = std::move(name);
    category->check = state;
    category->items = std::move(items);
    category->browser = browser;
    return category;
}

// A browser's category, by its entry.
inline ScanCategoryPtr categoryOf(const sweepora::Browser& browser, CheckState state = CheckState::Ticked,
                                  ItemList items = {})
{
    return categoryOf(browser.categoryName, state, std::move(items), &browser);
}

// The promotion row.
inline ScanCategoryPtr promotionRow()
{
    auto row = std::make_shared<ScanCategory>();
    row->kind = CategoryKind::Promotion;
    return row;
}

} // namespace sweepora::test
