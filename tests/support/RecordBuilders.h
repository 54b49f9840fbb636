#pragma once
// Scan records made by hand, for tests that need a category list without a scan: file items,
// adult-history items, categories and the promotion row, keyed as the scan keys them.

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

// An adult-history item: its database in "Path" (absent when the browser has none).
inline ScanItemPtr historyItem(std::string name, std::optional<std::string> path, int state = kChecked)
{
    auto item = std::make_shared<ScanItem>();
    item->NameText = std::move(name);
    item->Path = std::move(path);
    item->isChecked = state;
    return item;
}

// A category with its name, its state and its items (an empty "List" when none are given).
inline ScanCategoryPtr categoryOf(std::string name, int state = kChecked, ItemList items = {})
{
    auto category = std::make_shared<ScanCategory>();
    category->Name = std::move(name);
    category->isChecked = state;
    category->List = std::move(items);
    return category;
}

// The promotion row: "Type" "Scan" and no other key.
inline ScanCategoryPtr promotionRow()
{
    auto row = std::make_shared<ScanCategory>();
    row->Type = "Scan";
    return row;
}

} // namespace sweepora::test
