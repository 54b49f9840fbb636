// sweepora clean with the forget of the sites its adult-history removal matched: off (no option,
// no setting) the clean is today's; with --forget-matched-sites or the setting beside the keep
// list, what the matched sites stored in the browser whose history held them goes (cookies,
// HTTP cache entries), and every other site's stays, as do the kept sites and the other
// browsers' stores; the dry run names the same stores.

#include "cli/support/RunProgram.h"
#include "core/system/SettingsFile.h"
#include "support/CookieFixtures.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../forget";

std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            out[entry.path().string()] = test::readAll(entry.path().string());
    return out;
}

std::size_t entriesNaming(const std::string& cache, const std::string& host)
{
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(cache))
        if (entry.is_regular_file() && entry.path().filename() != "index" &&
            entry.path().filename() != "the-real-index" &&
            test::readAll(entry.path().string()).find("http://" + host + ":") != std::string::npos)
            ++n;
    return n;
}

class ForgetMatchedSitesTest : public ::testing::Test {
protected:
    ForgetMatchedSitesTest()
    {
        const auto r = test::writeDemoVolume(v);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        fs::create_directories(config);
        for (const auto& store : {chromeCookies, firefoxCookies})
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(store + suffix);
        test::writeChromeCookies(chromeCookies, {"localhost", "127.0.0.1", ".example.com", ".casino-royal.example",
                                                 "www.search.example", ".search.example", "casino.kept.example"});
        test::writeFirefoxCookies(firefoxCookies, {"127.0.0.1", "localhost"});
        {
            const test::Db history(chromeProfile + "/History");
            for (const char* url : {"http://localhost:48161/casino/page.html", "http://127.0.0.1:48161/page.html",
                                    "https://www.casino-royal.example/tables", "https://www.search.example/?q=casino",
                                    "https://casino.kept.example/"})
                history.addVisit(kChromeHistoryTables, history.addUrl(kChromeHistoryTables, std::string(url)));
        }
        // The demo's stand-ins for stores only real browsers write whole: a forget reports each
        // store it cannot read.
        for (const auto& profile : {chromeProfile, v.home("Library/Application Support/Google/Chrome/Profile 1")})
            for (const char* store : {"/WebStorage", "/Service Worker"})
                fs::remove_all(profile + store);
        fs::create_directories(chromeCache);
        fs::copy(kFixtures + "/chromium-cache", chromeCache, fs::copy_options::recursive);
        fs::remove_all(v.home("Library/Caches/Firefox"));
        fs::copy(kFixtures + "/firefox-cache2", firefoxCache, fs::copy_options::recursive);
        v.write(words, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                       "<string>casino</string></array></plist>\n");
        EXPECT_EQ(test::runSweepora({"keep", "add", "kept.example"}, {}, {"XDG_CONFIG_HOME=" + config}).exitCode, 0);
    }

    test::ProgramResult clean(std::vector<std::string> more) const
    {
        std::vector<std::string> args = {"clean",         "--root",   v.root(),        "--user", "demo",
                                         "--select-none", "--select", "Adult History", "--yes"};
        args.insert(args.end(), more.begin(), more.end());
        return test::runSweepora(args, {}, {"XDG_CONFIG_HOME=" + config, "SWEEPORA_WORDLIST=" + words});
    }
    void switchOn() const { SettingsFile(config + "/co.quillmere/Sweepora.conf").setBool("ForgetMatchedSites", true); }

    test::TempVolume v{"demo"};
    std::string config = v.root() + "/config";
    std::string words = v.root() + "/words.plist";
    std::string chromeProfile = v.home("Library/Application Support/Google/Chrome/Default");
    std::string firefoxProfile = v.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release");
    std::string chromeCookies = chromeProfile + "/Cookies";
    std::string firefoxCookies = firefoxProfile + "/cookies.sqlite";
    std::string chromeCache = chromeProfile + "/Cache/Cache_Data";
    std::string firefoxCache = firefoxProfile + "/cache2";
    const std::vector<std::string> allChromeHosts = {".casino-royal.example", ".example.com",   ".search.example",
                                                     "127.0.0.1",             "casino.kept.example", "localhost",
                                                     "www.search.example"};
};

TEST_F(ForgetMatchedSitesTest, OffTheCleanTakesTheHistoryRowsAndNothingMore)
{
    const auto cacheBefore = filesBelow(chromeProfile + "/Cache");
    const auto r = clean({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const test::Db history(chromeProfile + "/History", SQLITE_OPEN_READONLY);
    EXPECT_EQ(history.ints("SELECT count(*) FROM urls WHERE url LIKE '%casino%'"), std::vector<std::int64_t>{0});
    EXPECT_EQ(test::cookieHosts(chromeCookies), allChromeHosts);
    EXPECT_EQ(filesBelow(chromeProfile + "/Cache"), cacheBefore);
    EXPECT_EQ(r.err.find("forgot"), std::string::npos) << r.err;
}

// The option or the setting: each on its own does the same.
class ForgetMatchedSitesOn : public ForgetMatchedSitesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ForgetMatchedSitesOn, TheMatchedSitesStoresGoInTheBrowserWhoseHistoryHeldThem)
{
    const bool bySetting = GetParam();
    if (bySetting)
        switchOn();
    const auto firefoxCacheBefore = filesBelow(firefoxCache);

    // The dry run names the stores and changes nothing.
    const auto before = filesBelow(v.home());
    const auto dry = clean({"--dry-run", "--json", bySetting ? "--select-none" : "--forget-matched-sites"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(filesBelow(v.home()), before) << "the dry run changed a file";
    const auto plan = nlohmann::json::parse(dry.out)["forgetMatchedSites"];
    ASSERT_TRUE(plan.is_object()) << dry.out;
    EXPECT_EQ(plan["sites"], (nlohmann::json{"casino-royal.example", "localhost", "www.search.example"})) << dry.out;
    EXPECT_EQ(plan["kept"], (nlohmann::json{"kept.example"})) << dry.out;
    std::set<std::string> named;
    for (const auto& change : plan["changes"])
        named.insert(change["path"].get<std::string>());
    EXPECT_EQ(named, (std::set<std::string>{chromeCookies, chromeCache})) << dry.out;

    const auto r = clean({bySetting ? "--select-none" : "--forget-matched-sites"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("forgot the sites the adult-history removal matched: casino-royal.example, localhost, "
                         "www.search.example"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kept the data of kept.example, which the adult-history removal matched"), std::string::npos)
        << r.err;
    // The whole site whose name holds the word; of a search, its host alone; the kept site and
    // the others stay.
    EXPECT_EQ(test::cookieHosts(chromeCookies),
              (std::vector<std::string>{".example.com", ".search.example", "127.0.0.1", "casino.kept.example"}));
    EXPECT_EQ(entriesNaming(chromeCache, "localhost"), 0u);
    EXPECT_EQ(entriesNaming(chromeCache, "127.0.0.1"), 2u);
    // Firefox's history held none of them: its stores are as they were.
    EXPECT_EQ(test::cookieHosts(firefoxCookies), (std::vector<std::string>{"127.0.0.1", "localhost"}));
    EXPECT_EQ(filesBelow(firefoxCache), firefoxCacheBefore);
    const test::Db history(chromeProfile + "/History", SQLITE_OPEN_READONLY);
    EXPECT_EQ(history.ints("SELECT count(*) FROM urls WHERE url LIKE '%//127.0.0.1%'"), std::vector<std::int64_t>{1});
}

// With Chrome's own items ticked too, the clean takes its stores first (its cookies filtered by
// the keep list, the rest removed): the dry run names no forget in them, and the clean's forget
// changes none.
TEST_F(ForgetMatchedSitesTest, WhatTheCleanTakesFirstIsNotForgottenAgain)
{
    const auto dry = clean({"--dry-run", "--json", "--forget-matched-sites", "--select", "Chrome"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const auto plan = nlohmann::json::parse(dry.out);
    std::set<std::string> taken;
    for (const auto& path : plan["remove"])
        taken.insert(path.get<std::string>());
    for (const auto& store : plan["filter"])
        taken.insert(store["path"].get<std::string>());
    ASSERT_EQ(taken.count(chromeCookies), 1u) << dry.out;
    for (const auto& change : plan["forgetMatchedSites"]["changes"])
        EXPECT_EQ(change["path"].get<std::string>().rfind(chromeProfile, 0), std::string::npos) << change.dump();

    const auto r = clean({"--forget-matched-sites", "--select", "Chrome"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("forgot in "), std::string::npos) << r.err;
    EXPECT_EQ(test::cookieHosts(chromeCookies), std::vector<std::string>{"casino.kept.example"});
}

INSTANTIATE_TEST_SUITE_P(ByOptionOrSetting, ForgetMatchedSitesOn, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Setting" : "Option"; });

} // namespace
} // namespace sweepora
