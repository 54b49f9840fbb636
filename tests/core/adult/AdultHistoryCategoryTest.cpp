#include "core/adult/AdultHistoryCategory.h"
#include "core/platform/PosixFileManager.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

class AdultHistoryCategoryTest : public ::testing::Test {
protected:
    std::vector<std::pair<std::string, std::string>> items()
    {
        const auto category = addAdultContent(env);
        EXPECT_EQ(category->Name, "Adult History");
        EXPECT_EQ(category->Img->name, "adult");
        EXPECT_EQ(category->isChecked, kChecked);
        EXPECT_FALSE(category->Size);
        EXPECT_FALSE(category->Type);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& item : category->items()) {
            EXPECT_FALSE(item->AllList);
            EXPECT_EQ(item->isChecked, kChecked);
            out.emplace_back(item->NameText, item->Path.value_or("(none)"));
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
