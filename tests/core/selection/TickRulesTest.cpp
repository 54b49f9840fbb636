#include "core/selection/TickRules.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sweepora {
namespace {

// Rows written as text: 'H' a header row ("isHeader" false; the reset row is one too), 'h' a
// row without the key (adult-history items), 'o' an ordinary row; each followed by its state
// (1, 0, - for mixed).
ScanItemPtr row(char kind, int state, bool enabled = true)
{
    auto item = std::make_shared<ScanItem>();
    if (kind == 'H')
        item->isHeader = false;
    else if (kind == 'o')
        item->isHeader = true;
    item->isChecked = state;
    item->isEnabled = enabled;
    return item;
}

ScanCategory category(const std::string& rows, bool grouped, int state = kChecked)
{
    ItemList items;
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        const int s = rows[i + 1] == '1' ? kChecked : rows[i + 1] == '0' ? kUnchecked : kMixed;
        items.push_back(row(rows[i], s));
    }
    ScanCategory c = *test::categoryOf(grouped ? "Browser Extensions" : "Safari", state, std::move(items));
    c.isFromAdware = grouped;
    return c;
}

std::string states(const ScanCategory& c)
{
    std::string out;
    for (const auto& i : c.items())
        out += i->isChecked == kChecked ? '1' : i->isChecked == kUnchecked ? '0' : '-';
    return out;
}

struct RowClick {
    const char* name;
    const char* rows;
    bool grouped;
    std::size_t row;
    int newState;
    const char* after;
};

class ItemClick : public testing::TestWithParam<RowClick> {};

TEST_P(ItemClick, StoresTheRowAndAppliesTheGroupRules)
{
    const auto& p = GetParam();
    ScanCategory c = category(p.rows, p.grouped, kMixed);
    selectionCheckBoxAction(c, p.row, p.newState);
    EXPECT_EQ(states(c), p.after);
    EXPECT_EQ(c.isChecked, kMixed) << "the category waits for Done";
}

INSTANTIATE_TEST_SUITE_P(
    TickRules, ItemClick,
    testing::Values(
        // The Browser Extensions layout: Safari header + 1, Chrome header + 2, the reset row.
        RowClick{"UntickingTheOnlyTickedExtensionUnticksItsHeader", "H-o1o0H1o1H1", true, 1, 0, "000111"},
        RowClick{"TickingOneOfTwoUntickedMakesTheHeaderMixed", "H0o0o0H1", true, 1, 1, "-101"},
        RowClick{"TickingTheSecondTicksTheHeader", "H-o1o0H1", true, 2, 1, "1111"},
        RowClick{"AMixedHeaderClickedTicksItsWholeGroup", "H-o1o0H0o0H0", true, 0, -1, "111000"},
        RowClick{"AHeaderClickedOffUnticksOnlyItsGroup", "H1o1o1H1o1H1", true, 0, 0, "000111"},
        RowClick{"TheResetRowChangesOnlyItself", "H1o1H1", true, 2, 0, "110"},
        RowClick{"AMixedRowClickedIsTicked", "H0o-o0H0", true, 1, -1, "-100"},
        RowClick{"WithoutAHeaderAboveTheFirstRowStandsIn", "o0o0o0H0", true, 1, 1, "-100"},
        RowClick{"AFlatListStoresOnlyTheRow", "o1o1o1", false, 1, 0, "101"},
        RowClick{"AFlatListHasNoGroupsEvenWithHeaderRows", "h1o1", false, 0, 0, "01"}),
    [](const testing::TestParamInfo<RowClick>& info) { return std::string(info.param.name); });

TEST(TickRules, AClickPastTheEndOfTheListChangesNothing)
{
    ScanCategory c = category("H1o1", true);
    selectionCheckBoxAction(c, 2, 0);
    EXPECT_EQ(states(c), "11");
}

struct DoneCase {
    const char* rows;
    int expected;
};

class Done : public testing::TestWithParam<DoneCase> {};

TEST_P(Done, RecountsTheCategoryFromAllItems)
{
    ScanCategory c = category(GetParam().rows, true, 7);
    doneActionFromselectionView(c);
    EXPECT_EQ(c.isChecked, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TickRules, Done,
                         testing::Values(DoneCase{"o1o1H1", kChecked}, DoneCase{"o0o0H0", kUnchecked},
                                         DoneCase{"o1o0", kMixed}, DoneCase{"", kChecked},
                                         // A mixed header is not ticked: none of the rows counts.
                                         DoneCase{"H-o0", kUnchecked}, DoneCase{"H-o1o0", kMixed}));

TEST(TickRules, ACategoryClickSetsEveryItemHeadersDisabledAndAdultItemsIncluded)
{
    for (const int clicked : {kMixed, kChecked, kUnchecked}) {
        ScanCategory c = category("H0o-h0", true, kMixed);
        c.List->push_back(row('o', kUnchecked, /*enabled=*/false));
        checkBoxAction(c, clicked);
        const char* expected = clicked == kUnchecked ? "0000" : "1111";
        EXPECT_EQ(states(c), expected) << clicked;
        EXPECT_EQ(c.isChecked, clicked == kUnchecked ? kUnchecked : kChecked);
    }
}

TEST(TickRules, ThePromotionRowHasNoCheckBox)
{
    const auto promotion = test::promotionRow();
    checkBoxAction(*promotion, kChecked);
    doneActionFromselectionView(*promotion);
    EXPECT_FALSE(promotion->isChecked.has_value());
}

TEST(TickRules, TheRemoveButtonFollowsCategoryStatesOnly)
{
    auto make = [](std::optional<int> state) {
        auto c = std::make_shared<ScanCategory>(category("o1", false));
        c->isChecked = state;
        return c;
    };
    auto promotion = test::promotionRow();
    promotion->isChecked = kChecked;  // even a stray state on it never counts

    EXPECT_FALSE(isRemoveButtonEnabled({}));
    EXPECT_FALSE(isRemoveButtonEnabled({make(kUnchecked), make(kUnchecked), promotion}));
    EXPECT_TRUE(isRemoveButtonEnabled({make(kUnchecked), make(kMixed), promotion}));
    EXPECT_TRUE(isRemoveButtonEnabled({make(kChecked)}));
    // Items ticked under an unticked category do not enable it: the button waits for Done.
    EXPECT_FALSE(isRemoveButtonEnabled({make(kUnchecked)}));
}

} // namespace
} // namespace sweepora
