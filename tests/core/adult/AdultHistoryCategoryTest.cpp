#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserTable.h"
#include "core/files/PosixFileManager.h"
#include "support/HistoryFixtures.h"
#include "support/RecordLookups.h"
#include "support/TempVolume.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace sweepora {
namespace {

class AdultHistoryCategoryTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, std::string>> items()
    {
        const auto category = addAdultContent(env);
        EXPECT_EQ(category->name, "Adult History");
        EXPECT_EQ(category->image->name, "adult");
        EXPECT_EQ(category->check, CheckState::Ticked);
        EXPECT_FALSE(category->size);
        EXPECT_FALSE(category->isPromotionRow());
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& item : category->items) {
            EXPECT_FALSE(test::pathsOf(*item));
            EXPECT_EQ(item->check, CheckState::Ticked);
            out.emplace_back(item->name, test::databaseOf(*item).value_or("(none)"));
        }
        return out;
    }

    test::TempVolume v;
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};
    const std::string profiles = "Library/Application Support/Firefox/Profiles/";
};

TEST_F(AdultHistoryCategoryTest, OneItemPerInstalledBrowserInTheFixedOrder)
{
    EXPECT_TRUE(items().empty()) << "no browser: the category with an empty list";
    v.install("/Applications/Safari.app");
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, std::string>>{
                           {"Safari Adult History", v.home("Library/Safari/History.db")}}));

    v.install("/Applications/Firefox.app");
    v.install("/Applications/Google Chrome.app");  // never started: no Default folder
    v.mkdir(profiles + "ab12.default-release");
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, std::string>>{
                           {"Google Chrome Adult History",
                            v.home("Library/Application Support/Google/Chrome/Default/History")},
                           {"Safari Adult History", v.home("Library/Safari/History.db")},
                           {"Firefox Adult History", v.home(profiles + "ab12.default-release/places.sqlite")}}));
}

// Safari 17 keeps a history per further profile; the tab database names the profiles.
TEST_F(AdultHistoryCategoryTest, EachSafariProfileWithAHistoryHasARowNamedAfterIt)
{
    v.install("/Applications/Safari.app");
    const std::string work = "Library/Safari/Profiles/6A1E0C55-0001/History.db";
    const std::string unnamed = "Library/Safari/Profiles/6A1E0C55-0002/History.db";
    v.writeSized(work, 100);
    v.writeSized(unnamed, 100);
    v.mkdir("Library/Safari/Profiles/6A1E0C55-0003");  // no history: no row
    const std::string tabs = v.home("Library/Containers/com.apple.Safari/Data/Library/Safari/SafariTabs.db");
    {
        v.mkdir("Library/Containers/com.apple.Safari/Data/Library/Safari");
        const test::Db db(tabs);
        db.exec("CREATE TABLE bookmarks (id INTEGER PRIMARY KEY, title TEXT, external_uuid TEXT, subtype INTEGER);"
                "INSERT INTO bookmarks (title, external_uuid, subtype) VALUES ('Work', '6A1E0C55-0001', 2),"
                "(NULL, '6A1E0C55-0002', 2);");
    }
    auto rows = items();
    std::sort(rows.begin() + 1, rows.end());
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"Safari Adult History", v.home("Library/Safari/History.db")},
                        {"Safari Adult History (6A1E0C55-0002)", v.home(unnamed)},
                        {"Safari Adult History (Work)", v.home(work)}}));
    // The removal knows the rows by their browser and profile, not by their names.
    const auto category = addAdultContent(env);
    for (const auto& item : category->items) {
        ASSERT_TRUE(item->isAdultHistory()) << item->name;
        EXPECT_EQ(item->browser, &safariBrowser()) << item->name;
        EXPECT_EQ(item->name == "Safari Adult History (Work)", item->history()->profile == "Work") << item->name;
    }
    // A tab database that is not one names nothing.
    v.write(tabs, "not a database");
    rows = items();
    std::sort(rows.begin() + 1, rows.end());
    EXPECT_EQ(rows[2].first, "Safari Adult History (6A1E0C55-0002)");
}

TEST_F(AdultHistoryCategoryTest, FirefoxWithoutADefaultProfileIsLeftOut)
{
    v.install("/Applications/Firefox.app");
    EXPECT_TRUE(items().empty()) << "no Profiles folder";
    v.mkdir(profiles + "x9.Default");
    EXPECT_TRUE(items().empty()) << "\"Default\" with a capital D does not match";
    v.mkdir(profiles + "y7.dev-edition-default");
    EXPECT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].second, v.home(profiles + "y7.dev-edition-default/places.sqlite"));
}

} // namespace
} // namespace sweepora
