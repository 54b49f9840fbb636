// What is said about a selection before a clean (the footer's total, the confirmation's
// summary) and after it (what went, from the rescan, and what stayed).

#include "core/clean/CleanSummary.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

using test::categoryOf;
using test::fileItem;

// Sets the size on the item it is given and hands the same pointer back, so that calls can be
// nested inside the lists below.
ScanItemPtr sized(ScanItemPtr item, std::int64_t bytes)
{
    item->bytes = bytes;
    return item;
}

// A Chrome profile, Firefox, the extensions with their group header and the preference reset.
CategoryList selection()
{
    // The header has no paths and is only Mixed, so it must count neither as a ticked item nor as
    // an extension.
    auto header = fileItem("Google Chrome Extensions", {});
    header->check = CheckState::Mixed;
    // Nine items are ticked: three in Chrome, three in Firefox, one in Safari and two extensions.
    // Chrome's preferences and "Old One" are unticked and must stay out of every sum and list.
    return {
        categoryOf("Chrome", CheckState::Mixed,
                   {sized(fileItem("Cookies (Person 1)", {"/c"}), 2'000'000),
                    sized(fileItem("Login Data (Person 1)", {"/l"}), 500'000),
                    sized(fileItem("User preferences (Person 1)", {"/p"}, CheckState::Unticked), 100'000),
                    sized(fileItem("Login Data (Work)", {"/l2"}), 100'000)}),
        categoryOf("Firefox", CheckState::Ticked,
                   {sized(fileItem("Login Data", {"/fl"}), 1'000'000), sized(fileItem("User preferences", {"/fp"}), 0),
                    sized(fileItem("Browser Caches", {"/fc"}), 11'000'000)}),
        categoryOf("Safari", CheckState::Ticked, {sized(fileItem("Bookmarks", {"/b"}), 4000)}),
        categoryOf("Browser Extensions", CheckState::Mixed,
                   {header, sized(fileItem("AdBlock", {"/e1"}), 1000), sized(fileItem("Ghostery", {"/e2"}), 1000),
                    sized(fileItem("Old One", {"/e3"}, CheckState::Unticked), 1000)}),
        test::promotionRow(),
    };
}

TEST(CleanSummary, WhatTheTickedItemsHold)
{
    const CleanSummary s = summarizeSelection(selection());
    EXPECT_EQ(s.items, 9u);
    // The sum is 14,606,000 bytes, which the texts below round to 14.6 MB. The term of 0 is
    // Firefox's preferences: an item without bytes still counts among the nine and is still named
    // in the summary.
    EXPECT_EQ(s.bytes, 2'000'000 + 500'000 + 100'000 + 1'000'000 + 0 + 11'000'000 + 4000 + 2000);
    // Chrome has two ticked password items, one for each profile, but is named once, because the
    // list holds browsers and not items.
    EXPECT_EQ(s.passwords, (std::vector<std::string>{"Chrome", "Firefox"}));
    EXPECT_EQ(s.preferences, (std::vector<std::string>{"Firefox"}));  // Chrome's is unticked
    EXPECT_EQ(s.bookmarks, (std::vector<std::string>{"Safari"}));
    EXPECT_EQ(s.extensions, (std::vector<std::string>{"AdBlock", "Ghostery"}));
    EXPECT_FALSE(s.incomplete);

    EXPECT_EQ(selectionTotalText(s), "14.6 MB in 9 ticked items");
    EXPECT_EQ(confirmationSummaryText(s),
              "14.6 MB in 9 items will be erased for good. Among it:\n"
              "\u2022 the saved passwords of Chrome and Firefox\n"
              "\u2022 the preferences of Firefox\n"
              "\u2022 the bookmarks of Safari\n"
              "\u2022 2 browser extensions (AdBlock and Ghostery)\n"
              "This cannot be undone.");
}

TEST(CleanSummary, PlainSelectionsAndEdgeCases)
{
    struct Case {
        const char* name;
        CategoryList list;
        const char* total;
        const char* confirmation;
    };
    auto lowerBound = sized(fileItem("Applications Cache Files", {"/a"}), 3000);
    // The flag on a single item is enough to make the whole total a lower bound, which puts "At
    // least" in front of both texts.
    lowerBound->incomplete = true;
    // The reset is recognised by its name. It counts as an item and with its bytes, but although
    // it stands among the browser extensions it is not listed as one.
    auto reset = sized(fileItem("Reset Browsers Preferences to Defaults", {"/r"}), 1000);
    ItemList many;
    // Five names are more than the summary spells out: it gives the first three and sums up the
    // rest as "2 more".
    for (const char* name : {"A", "B", "C", "D", "E"})
        many.push_back(sized(fileItem(name, {"/x"}), 1000));
    // In the first case the item's 5 bytes do not show anywhere because it is unticked. The footer
    // then has a wording of its own, while the confirmation keeps its usual form with zero.
    const Case cases[] = {
        {"nothing", {categoryOf("System", CheckState::Unticked, {sized(fileItem("Trash Files", {"/t"}, CheckState::Unticked), 5)})},
         "Nothing is ticked", "Zero KB in 0 items will be erased for good.\nThis cannot be undone."},
        {"caches only", {categoryOf("System", CheckState::Ticked, {sized(fileItem("Trash Files", {"/t"}), 1000)})},
         "1 KB in 1 ticked item", "1 KB in 1 item will be erased for good.\nThis cannot be undone."},
        {"a size that is a lower bound", {categoryOf("System", CheckState::Ticked, {lowerBound})},
         "At least 3 KB in 1 ticked item", "At least 3 KB in 1 item will be erased for good.\nThis cannot be undone."},
        // The reset takes every browser's, whichever other preferences are ticked too.
        {"the preference reset",
         {categoryOf("Firefox", CheckState::Ticked, {sized(fileItem("User preferences", {"/p"}), 1000)}),
          categoryOf("Browser Extensions", CheckState::Ticked, {reset})},
         "2 KB in 2 ticked items",
         "2 KB in 2 items will be erased for good. Among it:\n\u2022 the preferences of every browser\n"
         "This cannot be undone."},
        {"many extensions", {categoryOf("Browser Extensions", CheckState::Ticked, many)}, "5 KB in 5 ticked items",
         "5 KB in 5 items will be erased for good. Among it:\n\u2022 5 browser extensions (A, B, C and 2 more)\n"
         "This cannot be undone."},
        // A name that merely begins like a password item is not one.
        {"look-alike names", {categoryOf("Chrome", CheckState::Ticked, {sized(fileItem("Login Database Notes", {"/n"}), 1000)})},
         "1 KB in 1 ticked item", "1 KB in 1 item will be erased for good.\nThis cannot be undone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CleanSummary s = summarizeSelection(c.list);
        EXPECT_EQ(selectionTotalText(s), c.total);
        EXPECT_EQ(confirmationSummaryText(s), c.confirmation);
    }
}

TEST(CleanSummary, RemovedIsWhatTheRescanNoLongerFinds)
{
    const CategoryList before = selection();
    // The sizes have to be noted before the clean, since the rescan knows only what is left.
    // Unticked items are not among them.
    const auto ticked = tickedSizes(before);
    ASSERT_EQ(ticked.size(), 9u);
    // After the clean: the Chrome cookies kept 200 KB (a kept site), Firefox's caches grew
    // back a little, its passwords went; the Safari category is gone from the rescan.
    const CategoryList after = {
        categoryOf("Chrome", CheckState::Ticked,
                   {sized(fileItem("Cookies (Person 1)", {"/c"}), 200'000),
                    sized(fileItem("Login Data (Person 1)", {"/l"}), 0),
                    sized(fileItem("User preferences (Person 1)", {"/p"}), 100'000),
                    sized(fileItem("Login Data (Work)", {"/l2"}), 100'000)}),
        categoryOf("Firefox", CheckState::Ticked,
                   {sized(fileItem("Login Data", {"/fl"}), 0), sized(fileItem("Browser Caches", {"/fc"}), 12'000'000)}),
        categoryOf("Browser Extensions", CheckState::Ticked, {sized(fileItem("Old One", {"/e3"}), 1000)}),
    };
    // 1.8 MB + 500 KB + 0 (Work's stayed) + 1 MB + 0 + 0 (the caches grew) + 4 KB + 2 KB.
    EXPECT_EQ(removedBytes(ticked, after), 1'800'000 + 500'000 + 1'000'000 + 4000 + 2000);
    // With nothing ticked there is nothing to compare, so whatever the rescan finds the result is
    // zero.
    EXPECT_EQ(removedBytes({}, after), 0);
}

TEST(CleanSummary, ResultTexts)
{
    // The arguments are the bytes removed, the number of items that stayed, and whether the clean
    // was cancelled. A count of zero leaves out the second half of the sentence.
    EXPECT_EQ(cleanResultText(14'600'000, 0, false), "Removed 14.6 MB");
    EXPECT_EQ(cleanResultText(14'600'000, 2, false), "Removed 14.6 MB; 2 items could not be removed");
    EXPECT_EQ(cleanResultText(14'600'000, 1, false), "Removed 14.6 MB; 1 item could not be removed");
    EXPECT_EQ(cleanResultText(3'200'000, 0, true), "Cancelled; removed 3.2 MB before it stopped");
    // A cancelled clean that removed nothing gets its own sentence, so that no "removed Zero KB"
    // appears.
    EXPECT_EQ(cleanResultText(0, 0, true), "Cancelled before anything was removed");
}

} // namespace
} // namespace sweepora
