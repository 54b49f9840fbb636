/*
 * Scans throwaway volumes with JSON output and checks the category that lists browser extensions.
 * The helpers find the category, read its row names and cut out the rows under one header; the
 * tests compare these with the demo volume's add-ons and with a volume that has no browser.
 */
#include "cli/support/RunProgram.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace sweepora {
namespace {

using Json = nlohmann::json;

// Returns a reference into the given list, which must outlive it; a temporary would leave it
// dangling. A missing category throws, which fails the test at once.
const Json& extensionsCategory(const Json& list)
{
    for (const auto& c : list)
        if (c.value("Name", "") == "Browser Extensions")
            return c;
    throw std::runtime_error("no Browser Extensions category");
}

// Headers, extensions and the reset row come in one flat list, in the order of the scan.
std::vector<std::string> rowNames(const Json& category)
{
    std::vector<std::string> out;
    for (const auto& row : category["List"])
        out.push_back(row["NameText"]);
    return out;
}

// The rows between a header and the next header (or the reset row), sorted.
std::vector<std::string> group(const Json& category, const std::string& header)
{
    // The list marks no end of a group, so the group runs until a name that ends in "Extensions"
    // or is the reset row. An unknown header gives an empty group.
    const auto names = rowNames(category);
    auto it = std::find(names.begin(), names.end(), header);
    if (it == names.end())
        return {};
    std::vector<std::string> out;
    for (++it; it != names.end() && !it->ends_with("Extensions") && *it != "Reset Browsers Preferences to Defaults"; ++it)
        out.push_back(*it);
    // Sorted, so that the comparisons do not depend on the order of rows within a group.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ExtensionsScan, DemoVolumeShowsGroupedRowsAndTheResetRow)
{
    test::TempVolume v("demo");
    const auto written = test::writeDemoVolume(v);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const auto r = test::runSweepora({"scan", "--root", v.root(), "--user", "demo", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json list = Json::parse(r.out);
    ASSERT_TRUE(list.is_array());
    // The scan closes its list with an element that is not a category.
    EXPECT_EQ(list.back(), Json({{"Type", "Scan"}}));

    const Json& c = extensionsCategory(list);
    EXPECT_EQ(c["Size"], "");
    EXPECT_EQ(c["Img"], "Browser_ext");
    EXPECT_EQ(c["isFromAdware"], true);
    EXPECT_FALSE(c.contains("bytes"));

    const auto names = rowNames(c);
    // A name that is missing gives the number of rows, which is beyond every real position, so the
    // check for position 0 fails for it.
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_EQ(at("Safari Extensions"), 0);
    EXPECT_LT(at("Safari Extensions"), at("Google Chrome Extensions"));
    EXPECT_LT(at("Google Chrome Extensions"), at("Firefox Extensions"));
    EXPECT_EQ(names.back(), "Reset Browsers Preferences to Defaults");

    EXPECT_EQ(group(c, "Safari Extensions"), (std::vector<std::string>{"Ad Shield", "Translate Helper"}));
    // The same extension appears once for each version and profile: Quick Notes has two versions
    // under Person 1 and one under Work.
    EXPECT_EQ(group(c, "Google Chrome Extensions"),
              (std::vector<std::string>{"Coupon Finder v3.0.7 (Work)", "Quick Notes v1.4.0 (Person 1)",
                                        "Quick Notes v1.5.2 (Person 1)", "Quick Notes v1.5.2 (Work)",
                                        "Reader Mode Plus v4.9.1 (Person 1)"}));
    EXPECT_EQ(group(c, "Firefox Extensions"), (std::vector<std::string>{"Privacy Badge v1.0.4", "Tab Stash v2.3.1"}));

    const std::string profile = v.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release");
    // The loop also meets the headers and the reset row, so these values must hold for them too.
    for (const auto& row : c["List"]) {
        EXPECT_EQ(row["isChecked"], 1);
        EXPECT_EQ(row["isEnabled"], true);
        EXPECT_EQ(row["sizeText"], "");
        for (const auto& path : row["AllList"])
            EXPECT_EQ(path.get<std::string>().find("/Applications/"), std::string::npos)
                << "the built-in add-on inside the bundle is never offered: " << path;
        if (row["NameText"] == "Tab Stash v2.3.1") {
            EXPECT_EQ(row["AllList"], Json::array({profile + "/extensions/tabstash@quillmere-demo.org.xpi"}));
        }
    }

    const Json& reset = c["List"].back();
    EXPECT_EQ(reset["isHeader"], false);
    const std::string chrome = v.home("Library/Application Support/Google/Chrome");
    // JSON arrays compare in order, so this fixes the sequence of the files as well: Safari, then
    // both Chrome profiles, then Firefox.
    EXPECT_EQ(reset["AllList"], Json::array({v.home("Library/Safari/Configurations.plist.signed"),
                                             chrome + "/Default/Preferences", chrome + "/Profile 1/Preferences",
                                             profile + "/user.js", profile + "/xulstore.json", profile + "/prefs.js"}));
}

TEST(ExtensionsScan, WithNoBrowserOnlyTheResetRow)
{
    test::TempVolume v;
    const auto r = test::runSweepora({"scan", "--root", v.root(), "--user", "tester", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json list = Json::parse(r.out);
    EXPECT_EQ(list.back(), Json({{"Type", "Scan"}}));
    const Json& c = extensionsCategory(list);
    // The reset row is present even with nothing to reset: its path list is empty, yet it is
    // ticked and enabled.
    EXPECT_EQ(c["List"], Json::parse(R"([{"NameText": "Reset Browsers Preferences to Defaults", "AllList": [],
        "sizeText": "", "isChecked": 1, "isEnabled": true, "isHeader": false}])"));
}

} // namespace
} // namespace sweepora
