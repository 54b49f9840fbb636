/*
 * Pins the pixel heights of two tables: the category table, sized from its row count alone, and
 * the details table, sized from a category's items and kind. Both grow with their rows up to a
 * limit and then keep their height while the rest scrolls.
 */
#include "core/view/TableHeights.h"

#include <gtest/gtest.h>

#include <memory>

namespace sweepora {
namespace {

TEST(TableHeightsTest, CategoryTableAreaFollowsTheRowCount)
{
    // From one to five rows the height is 75 per row plus 15, so 3 rows give 240. From six rows on
    // it stays at 389, one less than for five; no rows give 91, but the table is hidden then.
    const std::pair<std::size_t, int> cases[] = {
        {0, 91}, {1, 90}, {2, 165}, {3, 240}, {4, 315}, {5, 390}, {6, 389}, {7, 389}, {9, 389},
    };
    for (const auto& [rows, height] : cases)
        EXPECT_EQ(categoryTableHeight(rows), height) << rows << " rows";
    EXPECT_TRUE(isCategoryTableHidden(0));
    EXPECT_FALSE(isCategoryTableHidden(1));
}

ScanCategory categoryWith(std::size_t items, bool grouped)
{
    ScanCategory category;
    category.name = grouped ? "Browser Extensions" : "Safari";
    if (grouped)
        category.kind = CategoryKind::Extensions;
    // The items are left blank, since the layout is tested on how many there are.
    for (std::size_t i = 0; i < items; ++i)
        category.items.push_back(std::make_shared<ScanItem>());
    return category;
}

TEST(TableHeightsTest, DetailsTableShowsAFewRowsAndScrollsTheRest)
{
    struct Case {
        bool grouped;
        std::size_t items;
        int rowHeight;
        std::size_t visible;
        int height;
    };
    // The height is the visible rows times the row height, plus 2. Flat lists show at most 4 rows
    // of 50 and grouped ones at most 6 of 36: ten flat items give 4 * 50 + 2 = 202, ten grouped
    // ones 6 * 36 + 2 = 218.
    const Case cases[] = {
        {false, 0, 50, 0, 2},   {false, 3, 50, 3, 152},  {false, 4, 50, 4, 202},
        {false, 10, 50, 4, 202}, {true, 5, 36, 5, 182},   {true, 6, 36, 6, 218},
        {true, 7, 36, 6, 218},   {true, 10, 36, 6, 218},
    };
    for (const auto& c : cases) {
        const auto layout = detailsTableLayout(categoryWith(c.items, c.grouped));
        EXPECT_EQ(layout.rowHeight, c.rowHeight) << c.items << (c.grouped ? " grouped" : " flat");
        EXPECT_EQ(layout.visibleRows, c.visible) << c.items << (c.grouped ? " grouped" : " flat");
        EXPECT_EQ(layout.tableHeight, c.height) << c.items << (c.grouped ? " grouped" : " flat");
        EXPECT_EQ(layout.alternatingRowBackgrounds, !c.grouped);
    }
}

TEST(TableHeightsTest, ACategoryWithoutAListIsFlatAndEmpty)
{
    ScanCategory category;
    category.name = "Firefox";
    const auto layout = detailsTableLayout(category);
    EXPECT_EQ(layout.tableHeight, 2);
    EXPECT_TRUE(layout.alternatingRowBackgrounds);
}

} // namespace
} // namespace sweepora
