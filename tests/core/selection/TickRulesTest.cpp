#include "core/selection/TickRules.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sweepora {
namespace {

// Rows written as text: 'H' a header row (the reset row and the adult-history items are ones
// too), 'o' an ordinary row; each followed by its state (1, 0, - for mixed).
ScanItemPtr row(char kind, CheckState state, bool enabled = true)
{
    auto item = std::make_shared<ScanItem>();
    item->header = kind == 'H';
    item->check = state;
    item->enabled = enabled;
    return item;
}

ScanCategory category(const std::string& rows, bool grouped, CheckState state = CheckState::Ticked)
{
    ItemList items;
    for (std::size_t i = 0; i + 1 < rows.size(); i += 2) {
        const CheckState s = rows[i + 1] == '1' ? CheckState::Ticked : rows[i + 1] == '0' ? CheckState::Unticked : CheckState::Mixed;
        items.push_back(row(rows[i], s));
    }
    ScanCategory c = *test::categoryOf(grouped ? "Browser Extensions" : "Safari", state, std::move(items));
    if (grouped)
        c.kind = CategoryKind::Extensions;
    return c;
}

std::string states(const ScanCategory& c)
{
    std::string out;
    for (const auto& i : c.items)
        out += i->check == CheckState::Ticked ? '1' : i->check == CheckState::Unticked ? '0' : '-';
    return out;
}

struct RowClick {
    const char* name;
    const char* rows;
    bool grouped;
    std::size_t row;
    CheckState newState;
    const char* after;
};

class ItemClick : public testing::TestWithParam<RowClick> {};

TEST_P(ItemClick, StoresTheRowAndAppliesTheGroupRules)
{
    const auto& p = GetParam();
    ScanCategory c = category(p.rows, p.grouped, CheckState::Mixed);
    selectionCheckBoxAction(c, p.row, p.newState);
    EXPECT_EQ(states(c), p.after);
    EXPECT_EQ(c.check, CheckState::Mixed) << "the category waits for Done";
}

INSTANTIATE_TEST_SUITE_P(
    TickRules, ItemClick,
    testing::Values(
        // The Browser Extensions layout: Safari header + 1, Chrome header + 2, the reset row.
        RowClick{"UntickingTheOnlyTickedExtensionUnticksItsHeader", "H-o1o0H1o1H1", true, 1, CheckState::Unticked, "000111"},
        RowClick{"TickingOneOfTwoUntickedMakesTheHeaderMixed", "H0o0o0H1", true, 1, CheckState::Ticked, "-101"},
        RowClick{"TickingTheSecondTicksTheHeader", "H-o1o0H1", true, 2, CheckState::Ticked, "1111"},
        RowClick{"AMixedHeaderClickedTicksItsWholeGroup", "H-o1o0H0o0H0", true, 0, CheckState::Mixed, "111000"},
        RowClick{"AHeaderClickedOffUnticksOnlyItsGroup", "H1o1o1H1o1H1", true, 0, CheckState::Unticked, "000111"},
        RowClick{"TheResetRowChangesOnlyItself", "H1o1H1", true, 2, CheckState::Unticked, "110"},
        RowClick{"AMixedRowClickedIsTicked", "H0o-o0H0", true, 1, CheckState::Mixed, "-100"},
        RowClick{"WithoutAHeaderAboveTheFirstRowStandsIn", "o0o0o0H0", true, 1, CheckState::Ticked, "-100"},
        RowClick{"AFlatListStoresOnlyTheRow", "o1o1o1", false, 1, CheckState::Unticked, "101"},
        RowClick{"AFlatListHasNoGroupsEvenWithHeaderRows", "H1o1", false, 0, CheckState::Unticked, "01"}),
    [](const testing::TestParamInfo<RowClick>& info) { return std::string(info.param.name); });

TEST(TickRules, AClickPastTheEndOfTheListChangesNothing)
{
    ScanCategory c = category("H1o1", true);
    selectionCheckBoxAction(c, 2, CheckState::Unticked);
    EXPECT_EQ(states(c), "11");
}

struct DoneCase {
    const char* rows;
    CheckState expected;
};

class Done : public testing::TestWithParam<DoneCase> {};

TEST_P(Done, RecountsTheCategoryFromAllItems)
{
    // Whatever state it had before.
    for (const CheckState before : {CheckState::Ticked, CheckState::Unticked, CheckState::Mixed}) {
        ScanCategory c = category(GetParam().rows, true, before);
        doneActionFromSelectionView(c);
        EXPECT_EQ(c.check, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(TickRules, Done,
                         testing::Values(DoneCase{"o1o1H1", CheckState::Ticked}, DoneCase{"o0o0H0", CheckState::Unticked},
                                         DoneCase{"o1o0", CheckState::Mixed}, DoneCase{"", CheckState::Ticked},
                                         // A mixed header is not ticked: none of the rows counts.
                                         DoneCase{"H-o0", CheckState::Unticked}, DoneCase{"H-o1o0", CheckState::Mixed}));

TEST(TickRules, ACategoryClickSetsEveryItemHeadersDisabledAndAdultItemsIncluded)
{
    for (const CheckState clicked : {CheckState::Mixed, CheckState::Ticked, CheckState::Unticked}) {
        ScanCategory c = category("H0o-H0", true, CheckState::Mixed);
        c.items.push_back(row('o', CheckState::Unticked, /*enabled=*/false));
        checkBoxAction(c, clicked);
        const char* expected = clicked == CheckState::Unticked ? "0000" : "1111";
        EXPECT_EQ(states(c), expected) << static_cast<int>(clicked);
        EXPECT_EQ(c.check, clicked == CheckState::Unticked ? CheckState::Unticked : CheckState::Ticked);
    }
}

TEST(TickRules, ThePromotionRowHasNoCheckBox)
{
    const auto promotion = test::promotionRow();
    promotion->check = CheckState::Unticked;
    checkBoxAction(*promotion, CheckState::Ticked);
    doneActionFromSelectionView(*promotion);
    EXPECT_EQ(promotion->check, CheckState::Unticked);
}

TEST(TickRules, TheRemoveButtonFollowsCategoryStatesOnly)
{
    auto make = [](CheckState state) {
        auto c = std::make_shared<ScanCategory>(category("o1", false));
        c->check = state;
        return c;
    };
    auto promotion = test::promotionRow();
    promotion->check = CheckState::Ticked;  // even a stray state on it never counts

    EXPECT_FALSE(isRemoveButtonEnabled({}));
    EXPECT_FALSE(isRemoveButtonEnabled({make(CheckState::Unticked), make(CheckState::Unticked), promotion}));
    EXPECT_TRUE(isRemoveButtonEnabled({make(CheckState::Unticked), make(CheckState::Mixed), promotion}));
    EXPECT_TRUE(isRemoveButtonEnabled({make(CheckState::Ticked)}));
    // Items ticked under an unticked category do not enable it: the button waits for Done.
    EXPECT_FALSE(isRemoveButtonEnabled({make(CheckState::Unticked)}));
}

} // namespace
} // namespace sweepora
