// sweepora forget through the built executable, on the demo volume with stores of two sites,
// 127.0.0.1 and localhost, in today's browsers' layouts and the HTTP caches real Chromium and
// Firefox wrote (tests/fixtures/forget): localhost goes from every store, 127.0.0.1 stays, and the
// dry run names exactly what the forget changes.

#include "cli/support/RunProgram.h"
#include "core/forget/HttpCaches.h"
#include "support/CookieFixtures.h"
#include "support/ProcessTable.h"
#include "support/SameBytes.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(SWEEPORA_PROFILE_FIXTURES) + "/../forget";

// Every regular file below a folder with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            out[entry.path().string()] = test::readAll(entry.path().string());
    return out;
}

class ForgetCommandTest : public ::testing::Test {
protected:
    ForgetCommandTest()
    {
        const auto r = test::writeDemoVolume(v);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        fs::create_directories(config);
        for (const auto& store : {chromeCookies, firefoxCookies})
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(store + suffix);
        test::writeChromeCookies(chromeCookies, {"localhost", "127.0.0.1", ".example.com"});
        test::writeFirefoxCookies(firefoxCookies, {"127.0.0.1", "localhost"});
        {
            const test::Db history(chromeProfile + "/History");
            for (const char* url : {"http://localhost:48161/page.html", "http://127.0.0.1:48161/page.html"})
                history.addVisit(kChromeHistoryTables, history.addUrl(kChromeHistoryTables, std::string(url)));
        }
        // The demo's stand-ins for stores that only real browsers write whole go: a forget reports
        // each store it cannot read.
        for (const auto& profile : {chromeProfile, v.home("Library/Application Support/Google/Chrome/Profile 1")})
            for (const char* store : {"/WebStorage", "/Service Worker"})
                fs::remove_all(profile + store);
        for (const char* store : {"/permissions.sqlite", "/content-prefs.sqlite", "/storage.sqlite"})
            fs::remove(firefoxProfile + store);
        fs::remove_all(v.home("Library/Caches/Firefox"));
        fs::create_directories(chromeCache);
        fs::copy(kFixtures + "/chromium-cache", chromeCache, fs::copy_options::recursive);
        fs::copy(kFixtures + "/firefox-cache2", firefoxCache, fs::copy_options::recursive);
    }

    test::ProgramResult run(std::vector<std::string> args, std::vector<std::string> env = {}) const
    {
        args.insert(args.begin() + 1, {"--root", v.root(), "--user", "demo"});
        env.push_back("XDG_CONFIG_HOME=" + config);
        return test::runSweepora(args, {}, env);
    }
    std::size_t entriesOf(const std::string& cache) const
    {
        std::size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(cache))
            n += entry.is_regular_file() && entry.path().filename() != "index" &&
                 entry.path().filename() != "the-real-index";
        return n;
    }

    test::TempVolume v{"demo"};
    std::string config = v.root() + "/config";
    std::string chromeProfile = v.home("Library/Application Support/Google/Chrome/Default");
    std::string firefoxProfile = v.home("Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release");
    std::string chromeCookies = chromeProfile + "/Cookies";
    std::string firefoxCookies = firefoxProfile + "/cookies.sqlite";
    std::string chromeCache = chromeProfile + "/Cache/Cache_Data";
    std::string firefoxCache = firefoxProfile + "/cache2";
};

TEST_F(ForgetCommandTest, TheSiteGoesFromEveryStoreAndTheDryRunNamesExactlyWhatChanges)
{
    const auto before = filesBelow(v.home());
    const auto dry = run({"forget", "localhost", "--dry-run", "--json"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(filesBelow(v.home()), before) << "the dry run changed a file";
    const auto plan = nlohmann::json::parse(dry.out);
    std::set<std::string> named;
    for (const auto& change : plan["changes"])
        named.insert(change["path"].get<std::string>());
    for (const auto& store : {chromeCookies, firefoxCookies, chromeProfile + "/History", chromeCache, firefoxCache})
        EXPECT_EQ(named.count(store), 1u) << store << " is not named:\n" << dry.out;

    const auto forget = run({"forget", "localhost", "--yes", "--json"});
    ASSERT_EQ(forget.exitCode, 0) << forget.err;
    // The same stores, ways and contents; the bytes of a preview are an estimate.
    auto withoutBytes = [](nlohmann::json changes) {
        for (auto& change : changes)
            change.erase("bytes");
        return changes;
    };
    EXPECT_EQ(withoutBytes(nlohmann::json::parse(forget.out)["changes"]), withoutBytes(plan["changes"]))
        << "the forget did other than its dry run said";
    // Every file that changed or went lies at or below a path the dry run named, and every path
    // it named changed.
    const auto after = filesBelow(v.home());
    auto namedAt = [&](const std::string& file) {
        return std::any_of(named.begin(), named.end(), [&](const std::string& n) {
            return file == n || file.rfind(n + "/", 0) == 0 || file.rfind(n + "-", 0) == 0;
        });
    };
    std::set<std::string> changedUnder;
    for (const auto& [file, bytes] : before) {
        const auto now = after.find(file);
        if (now != after.end() && test::sameBytes(now->second, bytes))
            continue;
        EXPECT_TRUE(namedAt(file)) << file << " changed without being named";
        for (const auto& n : named)
            if (file == n || file.rfind(n + "/", 0) == 0 || file.rfind(n + "-", 0) == 0)
                changedUnder.insert(n);
    }
    for (const auto& n : named)
        EXPECT_EQ(changedUnder.count(n), 1u) << n << " was named but did not change";

    EXPECT_EQ(test::cookieHosts(chromeCookies), (std::vector<std::string>{".example.com", "127.0.0.1"}));
    EXPECT_EQ(test::cookieHosts(firefoxCookies), (std::vector<std::string>{"127.0.0.1"}));
    const test::Db history(chromeProfile + "/History", SQLITE_OPEN_READONLY);
    EXPECT_EQ(history.ints("SELECT count(*) FROM urls WHERE url LIKE '%//localhost%'"), std::vector<std::int64_t>{0});
    EXPECT_EQ(history.ints("SELECT count(*) FROM urls WHERE url LIKE '%//127.0.0.1%'"), std::vector<std::int64_t>{1});
    EXPECT_EQ(entriesOf(chromeCache), 2u);
    EXPECT_EQ(entriesOf(firefoxCache), 2u);
    EXPECT_FALSE(test::exists(chromeCache + "/index-dir/the-real-index")) << "the index is rebuilt by the browser";
    for (const auto& [file, bytes] : filesBelow(chromeCache + "/.."))
        EXPECT_EQ(bytes.find("http://localhost"), std::string::npos) << file;

    const auto again = run({"forget", "localhost", "--yes"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("no browser holds anything of localhost"), std::string::npos) << again.out << again.err;
}

TEST_F(ForgetCommandTest, ASiteTheKeepListWouldRefuseIsRefusedAndAKeptOneNeedsYes)
{
    const auto before = filesBelow(v.home());
    for (const char* site : {"", "*", "co.uk", "com"}) {
        const auto r = run({"forget", site, "--yes"});
        EXPECT_EQ(r.exitCode, 1) << site;
        EXPECT_NE(r.err.find("is refused"), std::string::npos) << r.err;
    }
    EXPECT_EQ(filesBelow(v.home()), before);

    ASSERT_EQ(test::runSweepora({"keep", "add", "localhost"}, {}, {"XDG_CONFIG_HOME=" + config}).exitCode, 0);
    const auto asked = run({"forget", "localhost"});
    EXPECT_EQ(asked.exitCode, 2) << asked.err;
    EXPECT_NE(asked.err.find("warning: localhost is on the keep list"), std::string::npos) << asked.err;
    EXPECT_EQ(filesBelow(v.home()), before);
    const auto yes = run({"forget", "localhost", "--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.err;
    EXPECT_NE(yes.err.find("warning: localhost is on the keep list"), std::string::npos) << yes.err;
    EXPECT_EQ(test::cookieHosts(chromeCookies), (std::vector<std::string>{".example.com", "127.0.0.1"}));
}

TEST_F(ForgetCommandTest, ARunningBrowserStopsTheForget)
{
    test::ProcessTable processes;
    processes.addProgram("/usr/lib/firefox-esr/firefox-esr");
    const auto before = filesBelow(v.home());
    const auto r = run({"forget", "localhost", "--yes"}, {processes.environment()});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("Firefox\n"), std::string::npos) << r.err;
    EXPECT_EQ(filesBelow(v.home()), before);
}

// Corrupt cache entries, a hard-linked one and a cookie store that is a link are passed over
// with the reason (exit 4), the rest forgotten, nothing outside the home changed.
TEST_F(ForgetCommandTest, HostileAndCorruptStoresArePassedOverWithTheReason)
{
    const std::string corrupt = v.write(chromeCache + "/0123456789abcdef_0", "not a cache entry, but long enough for a header");
    const std::string shortEntry = v.write(firefoxCache + "/entries/00", "ab");
    const std::string linked = chromeCache + "/6411d5169b5a9e8e_0";
    const std::string outside = v.root() + "/outside-entry";
    ASSERT_EQ(::link(linked.c_str(), outside.c_str()), 0);
    const std::string elsewhere = v.root() + "/elsewhere.sqlite";
    test::writeFirefoxCookies(elsewhere, {"localhost"});
    fs::remove(firefoxCookies);
    fs::create_symlink(elsewhere, firefoxCookies);
    const std::string outsideBytes = test::readAll(outside);

    const auto r = run({"forget", "localhost", "--yes"});
    EXPECT_EQ(r.exitCode, 4) << r.out << r.err;
    EXPECT_NE(r.err.find(corrupt + ": a cache entry whose address cannot be read (not a cache entry's header)"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find(shortEntry + ": a cache entry whose address cannot be read"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(linked + ": has other names; left as it was"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(firefoxCookies + ": refused as a link"), std::string::npos) << r.err;
    EXPECT_TRUE(test::exists(corrupt));
    EXPECT_TRUE(test::exists(linked));
    EXPECT_TRUE(test::sameBytes(test::readAll(outside), outsideBytes));
    EXPECT_EQ(test::cookieHosts(elsewhere), std::vector<std::string>{"localhost"}) << "a store outside the home changed";
    EXPECT_EQ(test::cookieHosts(chromeCookies), (std::vector<std::string>{".example.com", "127.0.0.1"}));
}

} // namespace
} // namespace sweepora
