#pragma once
// Reading a scanned category back in tests: its item names in order, one item by name, and
// what an item holds.

#include "core/model/ScanRecords.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sweepora::test {

// The name of every item, in list order.
inline std::vector<std::string> itemNames(const ScanCategory& category)
{
    std::vector<std::string> names;
    for (const auto& item : category.items)
        names.push_back(item->name);
    return names;
}

// The first item with this name; throws when there is none, so the test fails there.
inline const ScanItem& itemNamed(const ScanCategory& category, const std::string& name)
{
    for (const auto& item : category.items)
        if (item->name == name)
            return *item;
    throw std::runtime_error("no item " + name + " in " + category.name);
}

// The paths of an item of files; none for a history item.
inline std::optional<std::vector<std::string>> pathsOf(const ScanItem& item)
{
    if (const FileItem* files = item.files())
        return files->paths;
    return std::nullopt;
}

// The files an item removes or rewrites: an item of files' paths, a history item's rewritten
// files.
inline std::vector<std::string> filesOf(const ScanItem& item)
{
    if (const FileItem* files = item.files())
        return files->paths;
    return item.history()->rewrittenFiles;
}

// The database of a history item; none for an item of files.
inline std::optional<std::string> databaseOf(const ScanItem& item)
{
    if (const HistoryItem* history = item.history())
        return history->database;
    return std::nullopt;
}

} // namespace sweepora::test
