#include "core/selection/RowContents.h"
#include "core/browsers/BrowserTable.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

#include <memory>

namespace sweepora {
namespace {

ScanItemPtr item(std::string name, std::optional<std::string> size = "3 KB", bool header = false)
{
    auto it = std::make_shared<ScanItem>();
    it->name = std::move(name);
    it->sizeText = std::move(size);
    it->header = header;
    return it;
}

ScanCategory category(std::string name, ItemList items, const Browser* browser = nullptr)
{
    ScanCategory c = *test::categoryOf(std::move(name), CheckState::Ticked, std::move(items), browser);
    c.size = "12 KB";
    c.image = ImageRef::bundleIcon("/v/Applications/Safari.app");
    c.enabled = true;
    return c;
}

TEST(RowContentsTest, PromotionRowShowsOnlyItsButton)
{
    const auto promotion = test::promotionRow();
    const auto row = categoryRowContents(promotion.get());
    EXPECT_TRUE(row.isPromotionRow);
    EXPECT_FALSE(row.checkBoxVisible);
    EXPECT_FALSE(row.sizeVisible);
    EXPECT_FALSE(row.detailsButtonVisible);
    EXPECT_FALSE(row.infoButtonVisible);
    EXPECT_TRUE(row.scanButtonVisible);
    EXPECT_EQ(row.nameText, "Pestbane");
    EXPECT_EQ(row.detailsText, "Detects and Removes Adware");
    ASSERT_TRUE(row.image);
    EXPECT_EQ(row.image->kind, ImageRef::Kind::Resource);
    EXPECT_EQ(row.image->name, "PestbaneApp");
}

TEST(RowContentsTest, DescriptionSizeAndInfoButtonByCategory)
{
    struct Case {
        const char* name;
        const Browser* browser;
        const char* details;
        const char* size;
        bool info;
    };
    // A browser's details text is its entry's, where the entry has one; else its items' names.
    const Case cases[] = {
        {"Chrome", &chromeBrowser(),
         "Cookies, Visited Links, History, Login Data, LastSession, User preferences, Favicons, Top Sites, "
         "Local Storage",
         "12 KB", false},
        {"Chromium", &chromiumBrowser(), "History, Cookies", "12 KB", false},
        {"Browser Extensions", nullptr, "Browser extensions, Preferences", "12 KB", false},
        {"Adult History", nullptr, "All Adult Browser history", "", true},
        {"Safari", &safariBrowser(), "History, Cookies", "12 KB", false},
    };
    for (const auto& c : cases) {
        const auto cat = category(c.name, {item("History"), item("Cookies")}, c.browser);
        const auto row = categoryRowContents(&cat);
        EXPECT_EQ(row.nameText, c.name);
        EXPECT_EQ(row.detailsText, c.details) << c.name;
        EXPECT_EQ(row.toolTip, c.details) << c.name;
        EXPECT_EQ(row.sizeText, c.size) << c.name;
        EXPECT_EQ(row.infoButtonVisible, c.info) << c.name;
        EXPECT_TRUE(row.checkBoxVisible);
        EXPECT_TRUE(row.sizeVisible);
        EXPECT_TRUE(row.detailsButtonVisible);
        EXPECT_FALSE(row.scanButtonVisible);
        EXPECT_EQ(row.detailsButtonImage, "DetailsButton");
    }
}

TEST(RowContentsTest, StateEnablingAndImageComeFromTheRecord)
{
    auto cat = category("Mail", {});
    cat.check = CheckState::Mixed;
    cat.enabled = false;
    const auto row = categoryRowContents(&cat);
    EXPECT_EQ(row.detailsText, "");  // an empty item list gives an empty description
    EXPECT_EQ(row.checkState, CheckState::Mixed);
    EXPECT_FALSE(row.enabled);
    ASSERT_TRUE(row.image);
    EXPECT_EQ(row.image->name, "/v/Applications/Safari.app");
}

TEST(RowContentsTest, OnLinuxTheSystemRowShowsTheDesktopsComputerNotTheFinder)
{
    auto system = category("System", {item("Trash Files")});
    system.image = ImageRef::bundleIcon("/System/Library/CoreServices/Finder.app");
    const auto mac = categoryRowContents(&system, Layout::MacVolume);
    EXPECT_EQ(mac.image->name, "/System/Library/CoreServices/Finder.app");
    EXPECT_TRUE(mac.themeIcon.empty());
    const auto linux = categoryRowContents(&system, Layout::LinuxHome);
    EXPECT_EQ(linux.themeIcon, "computer");
    ASSERT_TRUE(linux.image);
    EXPECT_EQ(linux.image->kind, ImageRef::Kind::Resource);
    EXPECT_EQ(linux.image->name, "app-System");
    // Other rows keep their own image on Linux.
    auto safari = category("Firefox", {});
    EXPECT_EQ(categoryRowContents(&safari, Layout::LinuxHome).image->name, "/v/Applications/Safari.app");
}

TEST(RowContentsTest, RowPastTheEndIsEmptyAndDisabled)
{
    const auto row = categoryRowContents(nullptr);
    EXPECT_EQ(row.nameText, "");
    EXPECT_EQ(row.detailsText, "");
    EXPECT_EQ(row.sizeText, "");
    EXPECT_FALSE(row.image);
    EXPECT_FALSE(row.enabled);
    EXPECT_EQ(row.checkState, CheckState::Unticked);
    EXPECT_FALSE(row.infoButtonVisible);
    EXPECT_FALSE(row.scanButtonVisible);
}

TEST(RowContentsTest, DetailsRowsByKind)
{
    auto ordinary = item("Cookies", "2 KB", false);
    ordinary->check = CheckState::Unticked;
    const auto o = detailsRowContents(ordinary.get());
    EXPECT_FALSE(o.backBoxVisible);
    EXPECT_FALSE(o.bold);
    EXPECT_TRUE(o.sizeVisible);
    EXPECT_EQ(o.sizeText, "2 KB");
    EXPECT_TRUE(o.sizeToolTip.empty());
    EXPECT_EQ(o.checkState, CheckState::Unticked);
    EXPECT_TRUE(o.checkEnabled);
    // Part of it unreadable: the size is a lower bound, and the row says why.
    ordinary->incomplete = true;
    const auto partial = detailsRowContents(ordinary.get());
    EXPECT_EQ(partial.sizeText, "\u2265 2 KB");
    EXPECT_FALSE(partial.sizeToolTip.empty());

    auto header = item("Safari Extensions", "Zero KB", true);
    header->check = CheckState::Mixed;
    header->enabled = false;
    const auto h = detailsRowContents(header.get());
    EXPECT_TRUE(h.backBoxVisible);
    EXPECT_TRUE(h.bold);
    EXPECT_EQ(h.checkState, CheckState::Mixed);
    EXPECT_FALSE(h.checkEnabled);

    // Adult-history items are header rows without a size: drawn as headers, size hidden.
    auto adult = test::historyItem(safariBrowser(), "/History.db");
    const auto a = detailsRowContents(adult.get());
    EXPECT_TRUE(a.backBoxVisible);
    EXPECT_TRUE(a.bold);
    EXPECT_FALSE(a.sizeVisible);
    EXPECT_EQ(a.nameText, "Safari Adult History");
}

TEST(RowContentsTest, DetailsRowPastTheEndIsAnEmptyHeaderStyleRow)
{
    const auto row = detailsRowContents(nullptr);
    EXPECT_TRUE(row.backBoxVisible);
    EXPECT_EQ(row.nameText, "");
    EXPECT_EQ(row.checkState, CheckState::Unticked);
    EXPECT_FALSE(row.checkEnabled);
    EXPECT_FALSE(row.sizeVisible);
}

} // namespace
} // namespace sweepora
