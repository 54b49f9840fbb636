#pragma once
// The tick rules that keep category and item check boxes consistent, over the records
// themselves. A front end (the window, the command line's --select) calls these for clicks.

#include "core/model/ScanRecords.h"

#include <cstddef>

namespace sweepora {

// A click on a category's check box that left it in `newState` (mixed for a click that left it
// mixed, which counts as ticking): sets the category and every item.
void checkBoxAction(ScanCategory& category, CheckState newState);
// A click on the check box of item row `row` in the details panel that left it in `newState`:
// stores it and, in the grouped list, applies the group rules to its header or group.
void selectionCheckBoxAction(ScanCategory& category, std::size_t row, CheckState newState);
// Done in the details panel: the category's state recounted from all its items.
void doneActionFromSelectionView(ScanCategory& category);
// The remove button is enabled when some category is ticked or mixed.
[[nodiscard]] bool isRemoveButtonEnabled(const CategoryList& categories);

} // namespace sweepora
