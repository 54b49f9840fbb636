#pragma once
// The heights of the two tables: the category table area after every change of the list,
// and the details table, its row height and row backgrounds, when the panel opens.

#include "core/model/ScanRecords.h"

#include <cstddef>

namespace sweepora {

inline constexpr int kCategoryRowHeight = 65;
inline constexpr int kCategoryRowSpacing = 10;
inline constexpr int kGroupedDetailsRowHeight = 36;
inline constexpr int kFlatDetailsRowHeight = 50;

// setHeightDetails: 91 for no rows, n x 65 + n x 10 + 15 for one to five, 389 from six on.
[[nodiscard]] int categoryTableHeight(std::size_t rows);
// The category table is hidden while the list is empty.
[[nodiscard]] bool isCategoryTableHidden(std::size_t rows);

struct DetailsTableLayout {
    int rowHeight = kFlatDetailsRowHeight;
    bool alternatingRowBackgrounds = true;
    std::size_t visibleRows = 0;
    int tableHeight = 2;  // heightSelectionTable: row height x visible rows + 2
};

// The grouped list (Browser Extensions) shows up to six rows of 36 without alternating
// backgrounds; any other category up to four rows of 50 with them. Longer lists scroll.
[[nodiscard]] DetailsTableLayout detailsTableLayout(const ScanCategory& category);

} // namespace sweepora
