#include "cli/support/RunProgram.h"
#include "core/adult/WordList.h"
#include "support/HistoryFixtures.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace sweepora {
namespace {

using Ids = std::vector<std::int64_t>;

struct Database {
    std::string relative;  // below the home folder
    test::Browser browser;
};

std::vector<Database> databases()
{
    return {{"Library/Safari/History.db", test::browserNamed("Safari")},
            {"Library/Application Support/Google/Chrome/Default/History", test::browserNamed("Chrome")},
            {"Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release/places.sqlite",
             test::browserNamed("Firefox")}};
}

Ids visitTargets(const std::string& path, const HistoryTables& t)
{
    return test::Db(path, SQLITE_OPEN_READONLY)
        .ints(std::string("SELECT ") + t.visitsColumn + " FROM " + t.visitsTable + " ORDER BY 1");
}

// The sweep on one copy of the demo volume, the reference on another: the same rows go, and the
// sweep also takes their visits.
TEST(SweepCommand, DeletesWhatTheReferenceDeletesAndTheirVisits)
{
    test::TempVolume swept("alice"), reference("alice");
    const auto written = test::writeDemoVolume(swept);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    fs::copy(swept.root(), reference.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string profile1 = "Library/Application Support/Google/Chrome/Profile 1/History";
    const Ids profile1Before = test::remainingIds(swept.home(profile1), "urls");

    const auto words = loadWordList(std::string(SWEEPORA_RESOURCE_DIR) + "/adultWord.plist");
    ASSERT_TRUE(words);
    for (const auto& d : databases())
        test::referenceRemove(reference.home(d.relative), d.browser.tables.table, *words);

    const auto r = test::runSweepora({"sweep", "--root", swept.root(), "--user", "alice"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (r.err.find("App Opens") != std::string::npos)
        GTEST_SKIP() << "a browser runs on this machine, so the sweep skips its tick";

    for (const auto& d : databases()) {
        const auto& t = d.browser.tables;
        const auto sweptPath = swept.home(d.relative);
        const auto left = test::remainingIds(sweptPath, t.table);
        const auto referenceLeft = test::remainingIds(reference.home(d.relative), t.table);
        EXPECT_EQ(left, referenceLeft) << d.relative;
        EXPECT_GT(left.size(), 200u) << d.relative;

        // The reference leaves the visits of deleted rows behind; the sweep takes exactly those.
        Ids kept;
        for (const auto id : visitTargets(reference.home(d.relative), t))
            if (std::binary_search(left.begin(), left.end(), id))
                kept.push_back(id);
        EXPECT_EQ(visitTargets(sweptPath, t), kept) << d.relative;
        EXPECT_LT(kept.size(), visitTargets(reference.home(d.relative), t).size()) << d.relative;
    }
    EXPECT_LT(test::remainingIds(swept.home(databases()[1].relative), "urls").size(), 300u);
    EXPECT_EQ(test::remainingIds(swept.home(profile1), "urls"), profile1Before) << "only the Default profile";

    const std::string chrome = "Library/Application Support/Google/Chrome/";
    EXPECT_FALSE(test::exists(swept.home(chrome + "Default/Current Session")));
    EXPECT_FALSE(test::exists(swept.home(chrome + "Default/Current Tabs")));
    EXPECT_TRUE(test::exists(swept.home(chrome + "Profile 1/Current Session")));

    EXPECT_EQ(r.err.rfind("Data Collection\nRemove Start\n", 0), 0u) << r.err;
    for (const char* line : {"Safari Deleted\n", "Chrome Deleted\n", "Firefox Deleted\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line;
}

TEST(SweepCommand, AVolumeRootThatIsNotAFolderIsAnError)
{
    test::TempVolume v;
    const auto r = test::runSweepora({"sweep", "--root", v.home("missing")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is not a folder"), std::string::npos);
}

TEST(SweepCommand, TheScanListsAdultHistoryFourth)
{
    test::TempVolume v("alice");
    ASSERT_EQ(test::writeDemoVolume(v).exitCode, 0);
    const auto r = test::runSweepora({"scan", "--root", v.root(), "--user", "alice", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[3]["Name"], "Adult History");
    EXPECT_EQ(list[3]["List"].size(), 4u);  // Chrome, Safari, its "Work" profile, Firefox
    EXPECT_EQ(list[3]["List"][2]["NameText"], "Safari Adult History (Work)");
    EXPECT_EQ(list[3]["List"][0]["Path"], v.home("Library/Application Support/Google/Chrome/Default/History"));
}

} // namespace
} // namespace sweepora
