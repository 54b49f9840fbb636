// The dry run is the clean's own plan, file for file: on the demo volume and on a Linux home
// with real browser stores, the files `clean --dry-run --json` names (removed, rewritten, or
// filtered with something removed) are exactly those whose bytes or inode the clean then changed
// or removed, and what it says it would refuse stays as it was.

#include "cli/support/RunProgram.h"
#include "core/history/SessionStore.h"
#include "support/CookieFixtures.h"
#include "support/DesktopBrowserHomes.h"
#include "support/HistoryFixtures.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// An entry as a clean could change it: its kind, its inode and, for a file, its bytes.
struct Entry {
    char kind = '?';
    ino_t inode = 0;
    std::size_t bytes = 0;
    bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> snapshot(const std::string& root)
{
    std::map<std::string, Entry> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        Entry e{S_ISDIR(st.st_mode) ? 'd' : S_ISLNK(st.st_mode) ? 'l' : 'f', st.st_ino, 0};
        if (e.kind == 'f')
            e.bytes = std::hash<std::string>{}(test::readAll(it->path().string()));
        out[it->path().string()] = e;
    }
    return out;
}

bool atOrBelow(const std::string& path, const std::string& top)
{
    return path == top || path.starts_with(top + "/");
}

// The paths the preview says the clean changes, and those it says it would leave.
struct Plan {
    std::set<std::string> named;
    std::set<std::string> refused;
};

Plan planOf(const std::string& dryRunJson)
{
    const Json out = Json::parse(dryRunJson);
    Plan plan;
    for (const auto& path : out["remove"])
        plan.named.insert(path.get<std::string>());
    for (const auto& change : out.value("change", Json::array()))
        plan.named.insert(change["path"].get<std::string>());
    for (const auto& store : out.value("filter", Json::array()))
        if (!store["removed"].empty())
            plan.named.insert(store["path"].get<std::string>());
    for (const auto& refused : out["refused"])
        plan.refused.insert(refused["path"].get<std::string>());
    return plan;
}

// Runs the dry run and the clean with the same arguments and compares what the one named with
// what the other did; the plan, for the test to look into.
Plan expectThePlanIsWhatTheCleanDoes(const std::string& root, const std::function<test::ProgramResult(Strings)>& run,
                                     const Strings& args)
{
    Strings dry = args;
    dry.insert(dry.end(), {"--dry-run", "--json"});
    const auto preview = run(dry);
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    if (preview.exitCode != 0)
        return {};
    const auto before = snapshot(root);
    const Plan plan = planOf(preview.out);
    EXPECT_FALSE(plan.named.empty()) << preview.out;
    EXPECT_EQ(snapshot(root), before) << "the dry run changed something";

    Strings clean = args;
    clean.push_back("--yes");
    const auto r = run(clean);
    EXPECT_EQ(r.exitCode, plan.refused.empty() ? 0 : 4) << r.err;
    const auto after = snapshot(root);

    std::set<std::string> changed;
    for (const auto& [path, entry] : before) {
        const auto now = after.find(path);
        if (now == after.end() || !(now->second == entry))
            changed.insert(path);
    }
    for (const auto& [path, entry] : after)
        if (!before.count(path))
            changed.insert(path);  // a file made by the clean is a change too
    // Every change lies at or below a named path...
    for (const auto& path : changed) {
        const bool named = std::any_of(plan.named.begin(), plan.named.end(),
                                       [&](const std::string& n) { return atOrBelow(path, n); });
        EXPECT_TRUE(named) << "changed, and not named by the dry run: " << path;
    }
    // ...and every named path changed (itself, or what lies below it).
    for (const auto& named : plan.named) {
        const bool didChange = std::any_of(changed.begin(), changed.end(),
                                           [&](const std::string& p) { return atOrBelow(p, named); });
        EXPECT_TRUE(didChange) << "named by the dry run, and not changed: " << named;
    }
    for (const auto& refused : plan.refused)
        EXPECT_FALSE(changed.count(refused)) << "refused by the dry run, and changed: " << refused;
    return plan;
}

TEST(DryRunPlan, OnTheDemoVolumeTheNamedFilesAreTheChangedOnes)
{
    const struct {
        const char* why;
        Strings selection;
    } cases[] = {
        {"the default selection", {}},
        {"the adult history alone: databases, their companions, session files",
         {"--select-none", "--select", "Adult History"}},
        {"a keep list: the site stores filtered", {"--keep", "example.com"}},
        {"the browsers' history items and the adult history with a keep list",
         {"--select-none", "--select", "Firefox/History", "--select", "Adult History", "--select", "Chrome/Cookies (Person 1)",
          "--select", "Chrome/Local Storage (Person 1)", "--select", "Safari/Cookies", "--keep", "example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempVolume v("demo");
        ASSERT_EQ(test::writeDemoVolume(v).exitCode, 0);
        Strings args = {"clean", "--root", v.root(), "--user", "demo"};
        args.insert(args.end(), c.selection.begin(), c.selection.end());
        expectThePlanIsWhatTheCleanDoes(
            v.root(), [](const Strings& a) { return test::runSweepora(a); }, args);
    }
}

// A Linux home where Chromium and Firefox have browsed, one page of the word list among others.
void writeBrowsedHome(const test::TempLinuxHome& h)
{
    const std::string adult = "https://www.xvideos.com/video71234/", news = "https://news.example.org/today";
    h.write(".config/chromium/Local State", R"({"profile": {"info_cache": {"Default": {"name": "Me"}}}})");
    const std::string profile = h.mkdir(".config/chromium/Default");
    test::createDatabase(profile + "/History", cli::kChromeHistorySchema);
    {
        const test::Db history(profile + "/History");
        for (const auto& url : {adult, news})
            history.addVisit(kChromeHistoryTables, history.addUrl(kChromeHistoryTables, url));
    }
    {
        const test::Db favicons(profile + "/Favicons");
        favicons.exec(test::profileFixture("chrome-Favicons"));
        favicons.exec("INSERT INTO favicons VALUES (1, 'https://news.example.org/favicon.ico', 1);"
                      "INSERT INTO icon_mapping (page_url, icon_id) VALUES ('" + adult + "', 1), ('" + news + "', 1);");
        const test::Db topSites(profile + "/Top Sites");
        topSites.exec(test::profileFixture("chrome-TopSites"));
        topSites.exec("INSERT INTO top_sites VALUES ('" + news + "', 0, 'news');");  // nothing of the list
    }
    test::writeChromeCookies(profile + "/Cookies", {".example.com", ".tracker.example"});
    h.write(".config/chromium/Default/Sessions/Session_13380000000000000", "SNSS" + adult);

    const std::string firefox = h.mkdir(".mozilla/firefox/ab12.default-esr");
    h.write(".mozilla/firefox/profiles.ini", "[Profile0]\nName=default-esr\nIsRelative=1\nPath=ab12.default-esr\nDefault=1\n");
    {
        const test::Db places(firefox + "/places.sqlite");
        places.exec(test::profileFixture("firefox-places"));
        places.exec("INSERT INTO moz_places (id, url, title, guid) VALUES (1, '" + adult + "', 'v', 'a'), (2, '" + news +
                    "', 'n', 'b');"
                    "INSERT INTO moz_historyvisits (place_id, visit_date) VALUES (1, 1), (2, 2);");
        const test::Db favicons(firefox + "/favicons.sqlite");
        favicons.exec(test::profileFixture("firefox-favicons"));
        favicons.exec("INSERT INTO moz_icons (id, icon_url, fixed_icon_url_hash) VALUES (1, 'https://x/i.ico', 1);"
                      "INSERT INTO moz_pages_w_icons VALUES (1, '" + adult + "', 1), (2, '" + news + "', 2);"
                      "INSERT INTO moz_icons_to_pages (page_id, icon_id) VALUES (1, 1), (2, 1);");
    }
    test::writeFirefoxCookies(firefox + "/cookies.sqlite", {".example.com", ".tracker.example"});
    const std::string session = R"({"windows":[{"tabs":[{"entries":[{"url":")" + news + R"("},{"url":")" + adult +
                                R"("}],"index":2}],"selected":1}]})";
    h.write(".mozilla/firefox/ab12.default-esr/sessionstore-backups/recovery.jsonlz4", encodeMozLz4(session));
    // A backup of nothing of the list stays as it is.
    h.write(".mozilla/firefox/ab12.default-esr/sessionstore-backups/previous.jsonlz4",
            encodeMozLz4(R"({"windows":[{"tabs":[{"entries":[{"url":")" + news + R"("}]}]}]})"));
    h.writeSized(".cache/chromium/Default/Cache/Cache_Data/data_0", 8000);
    h.writeSized(".local/share/Trash/files/old.txt", 100);
}

TEST(DryRunPlan, OnALinuxHomeTheNamedFilesAreTheChangedOnes)
{
    const std::string firefox = ".mozilla/firefox/ab12.default-esr/";
    const struct {
        const char* why;
        Strings selection;
        Strings named;  // relative to the home: among what the plan names
        Strings notNamed;
    } cases[] = {
        {"the default selection", {}, {".config/chromium/Default/History", firefox + "places.sqlite"}, {}},
        {"the adult history alone",
         {"--select-none", "--select", "Adult History"},
         {".config/chromium/Default/History", ".config/chromium/Default/Favicons", ".config/chromium/Default/Sessions",
          firefox + "places.sqlite", firefox + "favicons.sqlite", firefox + "sessionstore-backups/recovery.jsonlz4"},
         {".config/chromium/Default/Top Sites", firefox + "sessionstore-backups/previous.jsonlz4"}},
        {"the history items and the adult history, with a keep list",
         {"--select-none", "--select", "Firefox/History", "--select", "Adult History", "--select", "Firefox/Cookies",
          "--select", "Chromium/Cookies (Me)", "--keep", "example.com"},
         {firefox + "favicons.sqlite", firefox + "cookies.sqlite", ".config/chromium/Default/Cookies"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempLinuxHome h;
        writeBrowsedHome(h);
        h.addCommand("chromium");
        h.addCommand("firefox-esr");
        const auto run = [&h](Strings args) {
            args.insert(args.end(), {"--layout", "linux", "--root", h.root(), "--home", h.home()});
            const Strings launcher = {"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_CACHE_HOME", "-u",
                                      "XDG_DATA_HOME", "-u", "XDG_STATE_HOME", "PATH=" + h.root() + "/usr/bin",
                                      "HOME=" + h.home()};
            return test::StartedSweepora(args, {}, {}, launcher).wait();
        };
        Strings args = {"clean"};
        args.insert(args.end(), c.selection.begin(), c.selection.end());
        const Plan plan = expectThePlanIsWhatTheCleanDoes(h.home(), run, args);
        for (const auto& path : c.named)
            EXPECT_TRUE(plan.named.count(h.home(path))) << path;
        for (const auto& path : c.notNamed)
            EXPECT_FALSE(plan.named.count(h.home(path))) << path;
    }
}

// A home where GNOME Web, Falkon and qutebrowser browsed: their categories, and their adult
// history alone (the stores beside GNOME Web's caches among what it changes).
TEST(DryRunPlan, TheDesktopsOwnBrowsersAreCleanedAsTheDryRunSays)
{
    const struct {
        const char* why;
        Strings selection;
        Strings named;  // relative to the home: among what the plan names
        Strings notNamed;
    } cases[] = {
        {"their categories",
         {"--select-none", "--select", "GNOME Web", "--select", "Falkon", "--select", "qutebrowser"},
         {".local/share/epiphany/ephy-history.db", ".local/share/epiphany/cookies.sqlite", ".cache/epiphany/WebKitCache",
          ".config/falkon/profiles/default/Cookies", ".config/falkon/profiles/default/browsedata.db",
          ".cache/falkon/default", ".local/share/qutebrowser/history.sqlite", ".cache/qutebrowser"},
         {".local/share/epiphany/bookmarks.gvdb", ".config/falkon/profiles/default/bookmarks.json",
          ".config/falkon/profiles/default/settings.ini", ".config/qutebrowser/bookmarks/urls",
          ".config/qutebrowser/autoconfig.yml", ".local/share/qutebrowser/sessions/work.yml"}},
        {"their adult history alone",
         {"--select-none", "--select", "Adult History"},
         {".local/share/epiphany/ephy-history.db", ".cache/epiphany/icondatabase/WebpageIcons.db",
          ".cache/epiphany/thumbnails", ".local/share/epiphany/session_state.xml",
          ".config/falkon/profiles/default/browsedata.db", ".config/falkon/profiles/default/session.dat",
          ".local/share/qutebrowser/history.sqlite"},
         {".local/share/epiphany/cookies.sqlite", ".cache/epiphany/WebKitCache"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempLinuxHome h;
        test::writeGnomeWeb(h);
        test::writeFalkon(h);
        test::writeQutebrowser(h);
        const auto run = [&h](Strings args) {
            args.insert(args.end(), {"--layout", "linux", "--root", h.root(), "--home", h.home()});
            const Strings launcher = {"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_CACHE_HOME", "-u",
                                      "XDG_DATA_HOME", "-u", "XDG_STATE_HOME", "PATH=" + h.root() + "/usr/bin",
                                      "HOME=" + h.home()};
            return test::StartedSweepora(args, {}, {}, launcher).wait();
        };
        Strings args = {"clean"};
        args.insert(args.end(), c.selection.begin(), c.selection.end());
        const Plan plan = expectThePlanIsWhatTheCleanDoes(h.home(), run, args);
        for (const auto& path : c.named)
            EXPECT_TRUE(plan.named.count(h.home(path))) << path;
        for (const auto& path : c.notNamed)
            EXPECT_FALSE(plan.named.count(h.home(path))) << path;
        EXPECT_TRUE(plan.refused.empty());
    }
}

} // namespace
} // namespace sweepora
