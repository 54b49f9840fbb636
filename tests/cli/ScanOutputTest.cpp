#include "cli/ScanOutput.h"
#include "core/browsers/BrowserTable.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sweepora::cli {
namespace {

using Json = nlohmann::ordered_json;

// The typed records as scan --json prints them: each kind of record with exactly its keys, in
// their order, and the check states as 1, 0 and -1.
TEST(ScanOutput, EachRecordKindPrintsItsOwnKeys)
{
    auto header = test::fileItem("Safari Extensions", {}, CheckState::Mixed);
    auto row = test::fileItem("Ad Shield", {"/e/Ad Shield.safariextz"}, CheckState::Unticked);
    row->sizeText = "";
    auto extensions = test::categoryOf("Browser Extensions", CheckState::Mixed, {header, row});
    extensions->kind = CategoryKind::Extensions;
    extensions->size = "";
    extensions->image = ImageRef::resource("Browser_ext");

    auto history = test::historyItem(firefoxBrowser(), "/p/places.sqlite", CheckState::Ticked, HistoryRows::All);
    history->history()->rewrittenFiles = {"/p/places.sqlite", "/p/favicons.sqlite"};
    history->sizeText = "8 KB";
    history->bytes = 8192;
    auto firefox = test::categoryOf(firefoxBrowser(), CheckState::Ticked, {history});
    firefox->size = "8 KB";
    firefox->bytes = 8192;
    firefox->image = ImageRef::bundleIcon("/Applications/Firefox.app");

    auto adult = test::categoryOf("Adult History", CheckState::Ticked,
                                  {test::historyItem(safariBrowser(), "/s/History.db", CheckState::Unticked)});
    adult->kind = CategoryKind::AdultHistory;
    adult->image = ImageRef::resource("adult");

    const Json printed = Json::parse(categoriesToJson({extensions, firefox, adult, test::promotionRow()}));
    const Json expected = Json::parse(R"([
      {"Name": "Browser Extensions", "List": [
         {"NameText": "Safari Extensions", "AllList": [], "isChecked": -1, "isEnabled": true, "isHeader": false},
         {"NameText": "Ad Shield", "AllList": ["/e/Ad Shield.safariextz"], "sizeText": "", "isChecked": 0,
          "isEnabled": true, "isHeader": true}],
       "Size": "", "Img": "Browser_ext", "isChecked": -1, "isEnabled": true, "isFromAdware": true},
      {"Name": "Firefox", "List": [
         {"NameText": "History", "sizeText": "8 KB", "isChecked": 1, "isEnabled": true, "isHeader": true,
          "Path": "/p/places.sqlite", "RewrittenFiles": ["/p/places.sqlite", "/p/favicons.sqlite"], "bytes": 8192}],
       "Size": "8 KB", "Img": "/Applications/Firefox.app", "isChecked": 1, "isEnabled": true, "isFromAdware": false,
       "bytes": 8192},
      {"Name": "Adult History", "List": [
         {"NameText": "Safari Adult History", "isChecked": 0, "isEnabled": true, "Path": "/s/History.db"}],
       "Img": "adult", "isChecked": 1, "isEnabled": true},
      {"Type": "Scan"}
    ])");
    EXPECT_EQ(printed, expected) << printed.dump(2);
}

TEST(ScanOutput, TheTableShowsEachCheckState)
{
    auto category = test::categoryOf("Safari", CheckState::Mixed,
                                     {test::fileItem("Cookies", {"/c"}), test::fileItem("History", {"/h"}, CheckState::Unticked)});
    const std::string table = categoriesToTable({category});
    EXPECT_EQ(table.substr(0, 4), "[-] ");
    EXPECT_NE(table.find("    [x] Cookies"), std::string::npos);
    EXPECT_NE(table.find("    [ ] History"), std::string::npos);
}

} // namespace
} // namespace sweepora::cli
