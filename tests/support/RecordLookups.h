#pragma once
// Reading a scanned category back in tests: its item names in order, and one item by name.

#include "core/model/ScanRecords.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace sweepora::test {

// The "NameText" of every item, in list order.
inline std::vector<std::string> itemNames(const ScanCategory& category)
{
    std::vector<std::string> names;
    for (const auto& item : category.items())
        names.push_back(item->NameText);
    return names;
}

// The first item with this "NameText"; throws when there is none, so the test fails there.
inline const ScanItem& itemNamed(const ScanCategory& category, const std::string& name)
{
    for (const auto& item : category.items())
        if (item->NameText == name)
            return *item;
    throw std::runtime_error("no item " + name + " in " + category.name());
}

} // namespace sweepora::test
