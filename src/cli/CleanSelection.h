#pragma once
// The command line's --select / --unselect: "Safari" clicks a category's check box,
// "Safari/History" an item's check box and then Done, "Chrome/#3" the item at row 3 (from 0)
// and then Done, so that the window's tick rules apply unchanged.

#include "core/model/ScanRecords.h"

#include <optional>
#include <string>

namespace sweepora::cli {

// Applies one selection to the list; returns the message when it names nothing there (the
// list is then left as it was).
[[nodiscard]] std::optional<std::string> applySelection(CategoryList& categories, bool select,
                                                        const std::string& selection);
// --select-none: every category's check box clicked off.
void selectNone(CategoryList& categories);

} // namespace sweepora::cli
