/*
 * Turns row counts into heights for the category table and the details table. Each height grows
 * with the rows up to a limit and then stays fixed.
 */
#include "core/view/TableHeights.h"

namespace sweepora {

int categoryTableHeight(std::size_t rows)
{
    if (rows == 0)
        return 91;
    if (rows >= 6)
        return 389;  // not 390: six rows and more scroll inside a slightly shorter area
    const int n = static_cast<int>(rows);
    // Five rows give 5 x 65 + 5 x 10 + 15 = 390, one more than the fixed height used from six rows
    // on.
    return n * kCategoryRowHeight + n * kCategoryRowSpacing + 15;
}

bool isCategoryTableHidden(std::size_t rows)
{
    return rows == 0;
}

DetailsTableLayout detailsTableLayout(const ScanCategory& category)
{
    DetailsTableLayout layout;
    const bool grouped = category.grouped();
    const std::size_t count = category.items.size();
    if (grouped) {
        layout.rowHeight = kGroupedDetailsRowHeight;
        layout.alternatingRowBackgrounds = false;
        layout.visibleRows = count < 7 ? count : 6;
    } else {
        layout.rowHeight = kFlatDetailsRowHeight;
        layout.alternatingRowBackgrounds = true;
        layout.visibleRows = count < 5 ? count : 4;
    }
    // The limits above cap this at 6 x 36 + 2 = 218 for a grouped list and 4 x 50 + 2 = 202 for a
    // flat one.
    layout.tableHeight = layout.rowHeight * static_cast<int>(layout.visibleRows) + 2;
    return layout;
}

} // namespace sweepora
