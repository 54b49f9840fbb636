#include "cli/ScanOutput.h"
#include "core/model/SizeAccounting.h"
#include "core/files/PosixFileManager.h"
#include "cli/support/RunProgram.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sweepora {
namespace {

using Json = nlohmann::json;

const Json* categoryNamed(const Json& list, const std::string& name)
{
    for (const auto& c : list)
        if (c.value("Name", "") == name)
            return &c;
    return nullptr;
}

// The scan of the demo volume, whose folders lie inside one another (Safari's caches inside the
// system's, every history with its companions), measures all paths at once: every item's
// "bytes" is still the sum of its paths measured one by one, every category's the sum of its
// items', and each "sizeText" and "Size" is the text of that sum.
TEST(ScanCommand, DemoVolumeSizesAreTheSumsOfEachPathMeasuredAlone)
{
    test::TempVolume v("demo");
    ASSERT_EQ(test::writeDemoVolume(v).exitCode, 0);
    const auto r = test::runSweepora({"scan", "--root", v.root(), "--user", "demo", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json list = Json::parse(r.out);
    PosixFileManager files;
    v.grantHome(files);
    std::size_t sized = 0;
    for (const auto& category : list) {
        if (!category.contains("bytes"))
            continue;
        std::int64_t categoryTotal = 0;
        for (const auto& item : category["List"]) {
            if (item.contains("bytes") && !item.contains("AllList"))
                categoryTotal += item["bytes"].get<std::int64_t>();  // a history's rows: its files are not listed
            if (!item.contains("AllList"))
                continue;
            std::int64_t total = 0;
            for (const auto& path : item["AllList"])
                total += files.totalAllocatedSize(path.get<std::string>()).bytes;
            EXPECT_EQ(item["bytes"], total) << category["Name"] << "/" << item["NameText"];
            EXPECT_EQ(item["sizeText"], sizeTextFor(total).text) << item["NameText"];
            categoryTotal += item["bytes"].get<std::int64_t>();
            ++sized;
        }
        EXPECT_EQ(category["bytes"], categoryTotal) << category["Name"];
        EXPECT_EQ(category["Size"], sizeTextFor(categoryTotal).text) << category["Name"];
    }
    EXPECT_GT(sized, 20u);
}

TEST(ScanCommand, JsonCarriesExactlyTheRecordKeys)
{
    test::TempVolume v("alice");
    v.install("/Applications/Safari.app");
    v.writeSized("Library/Safari/History.db", 6000);
    const auto r = test::runSweepora({"scan", "--root", v.root(), "--user", "alice", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Json list = Json::parse(r.out);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back(), Json({{"Type", "Scan"}}));

    const Json& safari = *categoryNamed(list, "Safari");
    std::vector<std::string> keys;
    for (const auto& [k, _] : safari.items())
        keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Img", "List", "Name", "Size", "bytes", "isChecked", "isEnabled",
                                               "isFromAdware"}));
    EXPECT_EQ(safari["Img"], v.root() + "/Applications/Safari.app");
    EXPECT_EQ(safari["isChecked"], 1);
    EXPECT_EQ(safari["isFromAdware"], false);
    const Json& history = safari["List"][2];
    EXPECT_EQ(history["NameText"], "History");
    EXPECT_EQ(history["AllList"][0], v.home("Library/Safari/History.db"));
    EXPECT_EQ(history["bytes"], test::TempVolume::allocated(v.home("Library/Safari/History.db")));
    EXPECT_EQ(history["isHeader"], true);
    EXPECT_EQ(safari["List"][4]["NameText"], "Downloads");
    EXPECT_EQ(safari["List"][4]["isChecked"], 0);
    EXPECT_EQ(safari["List"][4]["sizeText"], "0 byte");
    EXPECT_EQ(safari["List"][4]["isEnabled"], false);

    const Json& adult = *categoryNamed(list, "Adult History");
    EXPECT_FALSE(adult.contains("Size"));
    EXPECT_FALSE(adult.contains("bytes"));
    EXPECT_EQ(adult["Img"], "adult");
    EXPECT_EQ(adult["List"][0], Json({{"NameText", "Safari Adult History"}, {"isChecked", 1}, {"isEnabled", true},
                                      {"Path", v.home("Library/Safari/History.db")}}));
}

TEST(ScanCommand, OddNamesNeverBreakTheOutput)
{
    test::TempVolume v;
    v.writeSized(".Trash/two\nlines", 100);
    v.writeSized(std::string(".Trash/bad\xff\xfe name"), 100);
    v.writeSized(".Trash/tab\there \"quoted\"", 100);
    const auto json = test::runSweepora({"scan", "--root", v.root(), "--user", "tester", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const Json list = Json::parse(json.out);  // throws on invalid JSON
    const Json& trash = (*categoryNamed(list, "System"))["List"][5];
    ASSERT_EQ(trash["NameText"], "Trash Files");
    std::vector<std::string> paths = trash["AllList"];
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_NE(std::find(paths.begin(), paths.end(), v.home(".Trash/two\nlines")), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), v.home(".Trash/bad\xEF\xBF\xBD\xEF\xBF\xBD name")), paths.end());

    const auto table = test::runSweepora({"scan", "--root", v.root(), "--user", "tester"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_NE(table.out.find("System"), std::string::npos);
    EXPECT_NE(table.out.find("Trash Files"), std::string::npos);
}

TEST(ScanCommand, BadUsageAndMissingRoot)
{
    EXPECT_EQ(test::runSweepora({"scan", "--no-such-option"}).exitCode, 1);
    const auto r = test::runSweepora({"scan", "--root", "/nonexistent/volume"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/nonexistent/volume"), std::string::npos);
}

TEST(ScanOutput, PrintableTextEscapesWhatATerminalWouldMangle)
{
    EXPECT_EQ(cli::printableText("plain name"), "plain name");
    EXPECT_EQ(cli::printableText("a\nb\tc"), "a\\nb\\tc");
    EXPECT_EQ(cli::printableText("a\\nb"), "a\\\\nb") << "a backslash in a name never reads as an escape";
    EXPECT_EQ(cli::printableText(std::string("x\x01y", 3)), "x\\x01y");
    EXPECT_EQ(cli::printableText("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(cli::printableText("bad\xFF"), "bad\xEF\xBF\xBD");
    EXPECT_EQ(cli::printableText("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "an overlong sequence is not UTF-8";
}

} // namespace
} // namespace sweepora
