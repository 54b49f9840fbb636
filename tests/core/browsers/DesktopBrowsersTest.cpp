// The Linux desktops' own browsers (GNOME Web, Falkon, qutebrowser) in a home where they browsed:
// each one's category with its items and sizes, no path in two items (the System caches item
// leaves theirs out), presence by command, Flatpak or data folder, Falkon's profiles however its
// profiles.ini reads, and the process names that stop a clean while one runs.

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/FalkonProfiles.h"
#include "core/browsers/Presence.h"
#include "core/clean/BrowserGuard.h"
#include "core/files/PosixFileManager.h"
#include "core/scan/FileScanners.h"
#include "core/steps/ScanSteps.h"
#include "support/DesktopBrowserHomes.h"
#include "support/ProcessTable.h"
#include "support/RecordLookups.h"
#include "support/TempLinuxHome.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Runs each scan step made for this volume's layout and keys what it yields by category name. A
// step that returns null adds nothing, so a test checks count() first where a missing category
// should fail cleanly: at() would throw. If two steps yielded the same name, only the later one
// would stay in the map.
std::map<std::string, ScanCategoryPtr> scanned(const ScanEnv& env)
{
    std::map<std::string, ScanCategoryPtr> categories;
    for (const auto& step : scanStepsFor(env.volume.layout()))
        if (auto category = step.run(env))
            categories[category->name] = category;
    return categories;
}

// True only for a path strictly inside the folder, given without a trailing slash. "/a/b/c" is
// below "/a/b"; "/a/b" itself is not, and neither is "/a/b2", whose character after the shared
// prefix is '2' and not '/'. The size test comes first so that the index into path stays in range.
bool below(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Gives each test a fresh temporary home, a file manager granted access to it, and a scan
// environment that logs to a capturing log. Tests that need one home per case build their own and
// must grant it themselves.
class DesktopBrowsersTest : public ::testing::Test {
protected:
    void SetUp() override { h.grantHome(fm); }

    test::TempLinuxHome h;
    PosixFileManager fm;
    CapturingLog log;
    // Members are built in the order they are declared, so this must stay below h, fm and log,
    // which its initializer uses.
    ScanEnv env{h.volume(), fm, &log};
};

TEST_F(DesktopBrowsersTest, EachIsACategoryWithItsItemsAndSizes)
{
    test::writeGnomeWeb(h);
    test::writeFalkon(h);
    test::writeQutebrowser(h);
    const auto categories = scanned(env);
    // The items are compared as a whole, order included, while held is only a sample of paths that
    // must be found in the named item. Falkon's History has no row in held because it is checked
    // by its database further down.
    const struct {
        const Browser& browser;
        Strings items;
        // Paths (home-relative) and the item that lists each.
        std::vector<std::pair<const char*, const char*>> held;
    } cases[] = {
        {gnomeWebBrowser(),
         {"Cookies", "History", "LastSession", "Favicons", "Top Sites", "Local Storage", "Browser Caches"},
         {{".local/share/epiphany/cookies.sqlite", "Cookies"},
          {".local/share/epiphany/ephy-history.db", "History"},
          {".local/share/epiphany/ephy-history.db-wal", "History"},
          {".local/share/epiphany/itp", "History"},
          {".local/share/epiphany/session_state.xml~", "LastSession"},
          {".cache/epiphany/icondatabase", "Favicons"},
          {".cache/epiphany/thumbnails", "Top Sites"},
          {".local/share/epiphany/localstorage", "Local Storage"},
          {".local/share/epiphany/databases", "Local Storage"},
          {".cache/epiphany/CacheStorage", "Local Storage"},
          {".cache/epiphany/WebKitCache", "Browser Caches"}}},
        {falkonBrowser(),
         {"Cookies", "Visited Links", "LastSession", "Local Storage", "Browser Caches", "History"},
         {{".config/falkon/profiles/default/Cookies", "Cookies"},
          {".config/falkon/profiles/default/Visited Links", "Visited Links"},
          {".config/falkon/profiles/default/session.dat", "LastSession"},
          {".config/falkon/profiles/default/Session Storage", "LastSession"},
          {".config/falkon/profiles/default/IndexedDB", "Local Storage"},
          {".config/falkon/profiles/default/QuotaManager-journal", "Local Storage"},
          {".cache/falkon/default", "Browser Caches"},
          {".config/falkon/profiles/default/GPUCache", "Browser Caches"}}},
        {qutebrowserBrowser(),
         {"Cookies", "History", "Visited Links", "LastSession", "Local Storage", "Browser Caches"},
         {{".local/share/qutebrowser/webengine/Cookies", "Cookies"},
          {".local/share/qutebrowser/history.sqlite", "History"},
          {".local/share/qutebrowser/history.sqlite-wal", "History"},
          {".local/share/qutebrowser/webengine/Session Storage", "LastSession"},
          {".local/share/qutebrowser/webengine/Local Storage", "Local Storage"},
          {".cache/qutebrowser", "Browser Caches"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser.categoryName);
        // An assertion and not an expectation, since the at() below would throw for a missing
        // category. It ends the whole test, so the browsers after this one are then not checked.
        ASSERT_TRUE(categories.count(c.browser.categoryName));
        const ScanCategory& category = *categories.at(c.browser.categoryName);
        // Compares addresses: category and items must point at the very Browser object the
        // accessor returns, not at an equal copy.
        EXPECT_EQ(category.browser, &c.browser);
        EXPECT_EQ(test::itemNames(category), c.items) << "one profile: its items carry no profile name";
        std::int64_t total = 0;
        for (const auto& item : category.items) {
            EXPECT_EQ(item->browser, &c.browser) << item->name;
            // Must hold before the size is dereferenced, here and in the sum.
            ASSERT_TRUE(item->bytes) << item->name;
            EXPECT_GT(*item->bytes, 0) << item->name << ": something of it was written";
            total += *item->bytes;
        }
        EXPECT_EQ(category.bytes, total) << "the sizes add up";
        for (const auto& [path, name] : c.held) {
            const auto list = test::pathsOf(test::itemNamed(category, name));
            // Guards the dereferences below: an item that goes by database rows may have no path
            // list to search.
            ASSERT_TRUE(list) << name;
            EXPECT_NE(std::find(list->begin(), list->end(), h.home(path)), list->end()) << path << " in " << name;
        }
    }
    // Falkon's history goes by rows: browsedata.db also keeps the saved logins.
    const ScanItem& falkonHistory = test::itemNamed(*categories.at("Falkon"), "History");
    // Checked first because the next line reads through it.
    ASSERT_TRUE(falkonHistory.history());
    EXPECT_EQ(falkonHistory.history()->rows, HistoryRows::All);
    EXPECT_EQ(test::databaseOf(falkonHistory), h.home(".config/falkon/profiles/default/browsedata.db"));

    // The adult-history items, one per browser, after the other browsers'.
    const ScanCategory& adult = *categories.at(kAdultHistoryCategoryName);
    // Equality of the full list also shows that no browser absent from this home gets an
    // adult-history item. With one profile each, no name carries a profile.
    EXPECT_EQ(test::itemNames(adult),
              (Strings{"GNOME Web Adult History", "Falkon Adult History", "qutebrowser Adult History"}));
    EXPECT_EQ(test::databaseOf(test::itemNamed(adult, "GNOME Web Adult History")), h.home(".local/share/epiphany/ephy-history.db"));
    EXPECT_EQ(test::databaseOf(test::itemNamed(adult, "Falkon Adult History")),
              h.home(".config/falkon/profiles/default/browsedata.db"));
    EXPECT_EQ(test::databaseOf(test::itemNamed(adult, "qutebrowser Adult History")),
              h.home(".local/share/qutebrowser/history.sqlite"));
}

TEST_F(DesktopBrowsersTest, NoPathIsInTwoItemsAndTheSystemCachesLeaveTheirsOut)
{
    test::writeGnomeWeb(h);
    test::writeFalkon(h);
    test::writeQutebrowser(h);
    // A cache folder that belongs to none of the browsers, so the System item has something it
    // must list whole.
    h.writeSized(".cache/fontconfig/cache-1", 300);
    // A file GNOME Web's items do not name, in its cache folder: the System item's.
    h.writeSized(".cache/epiphany/some-new-store", 200);
    const auto categories = scanned(env);
    std::vector<std::pair<std::string, std::string>> all;  // path, item
    // Flattens the scan into path and "category/item" pairs, the label serving only the failure
    // message. Items without files, such as those that go by database rows, have no paths to
    // compare, and the browser extensions category is left out of the comparison.
    for (const auto& [name, category] : categories)
        if (name != kBrowserExtensionsCategoryName)
            for (const auto& item : category->items)
                if (const FileItem* files = item->files())
                    for (const auto& path : files->paths)
                        all.emplace_back(path, name + "/" + item->name);
    // Goes through ordered pairs, both (i, j) and (j, i), because below() looks one way only: it
    // sees i inside j but not j inside i. Two paths of the same item are held to the rule as well.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = 0; j < all.size(); ++j) {
            // A path always equals itself, so without this every entry would fail.
            if (i == j)
                continue;
            // For example, if System listed .cache/epiphany while GNOME Web listed
            // .cache/epiphany/WebKitCache, the second would be below the first, and the same bytes
            // would be counted under both items.
            EXPECT_FALSE(all[i].first == all[j].first || below(all[i].first, all[j].first))
                << all[i].first << " (" << all[i].second << ") and " << all[j].first << " (" << all[j].second << ")";
        }
    const auto caches = *test::pathsOf(test::itemNamed(*categories.at("System"), "Applications Cache Files"));
    EXPECT_NE(std::find(caches.begin(), caches.end(), h.home(".cache/fontconfig")), caches.end());
    // The unknown file is listed by its own path, unlike fontconfig, whose folder is listed whole.
    // The epiphany folder can't be, as it also holds what GNOME Web's items list.
    EXPECT_NE(std::find(caches.begin(), caches.end(), h.home(".cache/epiphany/some-new-store")), caches.end());
    // The folders themselves must not appear: listing one would bring in everything the browser's
    // own items name below it.
    for (const char* browserCache : {".cache/epiphany", ".cache/falkon", ".cache/qutebrowser"})
        EXPECT_EQ(std::find(caches.begin(), caches.end(), h.home(browserCache)), caches.end()) << browserCache;
}

TEST_F(DesktopBrowsersTest, EachIsThereByItsCommandItsFlatpakOrItsDataFolder)
{
    // Each row gives one piece of evidence of each kind; the loops below try them one at a time.
    const struct {
        const Browser& browser;
        const char* command;
        const char* flatpak;
        const char* dataFolder;  // home-relative, one of its data folders
    } browsers[] = {
        {gnomeWebBrowser(), "epiphany-browser", "org.gnome.Epiphany", ".local/share/epiphany"},
        {falkonBrowser(), "falkon", "org.kde.falkon", ".config/falkon/profiles"},
        {qutebrowserBrowser(), "qutebrowser", "org.qutebrowser.qutebrowser", ".local/share/qutebrowser"},
    };
    // Nothing is the control case: it shows that a bare home does not already count as having the
    // browser.
    enum class How { Nothing, Command, Flatpak, DataFolder };
    for (const auto& b : browsers)
        for (const How how : {How::Nothing, How::Command, How::Flatpak, How::DataFolder}) {
            // The number is the position in How, so "Falkon 2" in a failure means the Flatpak
            // case.
            SCOPED_TRACE(std::string(b.browser.categoryName) + " " + std::to_string(static_cast<int>(how)));
            // A new home for each of the twelve combinations, so that evidence left by one cannot
            // make the next one pass.
            test::TempLinuxHome home;
            if (how == How::Command)
                home.addCommand(b.command);
            if (how == How::Flatpak)
                home.installFlatpak(b.flatpak);
            if (how == How::DataFolder)
                home.mkdir(b.dataFolder);
            PosixFileManager files;
            home.grantHome(files);
            const ScanEnv here{home.volume(), files};
            // Any single kind of evidence has to be enough, and browserDetails must agree with
            // isInstalled in every case.
            EXPECT_EQ(isInstalled(here, b.browser), how != How::Nothing);
            EXPECT_EQ(static_cast<bool>(browserDetails(here, b.browser)), how != How::Nothing);
            EXPECT_FALSE(existsIn(b.browser, Layout::MacVolume)) << "no macOS layout";
        }
}

TEST_F(DesktopBrowsersTest, AFlatpakKeepsItsDataBelowItsOwnFolders)
{
    // Data is written only below .var/app, with nothing in the usual .local/share, .config or
    // .cache places, so each path found must come from the Flatpak's folders.
    test::writeGnomeWeb(h, ".var/app/org.gnome.Epiphany/data/epiphany", ".var/app/org.gnome.Epiphany/cache/epiphany");
    test::writeFalkon(h, ".var/app/org.kde.falkon/config/falkon/profiles", ".var/app/org.kde.falkon/cache/falkon");
    test::writeQutebrowser(h, ".var/app/org.qutebrowser.qutebrowser/data/qutebrowser",
                           ".var/app/org.qutebrowser.qutebrowser/cache/qutebrowser",
                           ".var/app/org.qutebrowser.qutebrowser/config/qutebrowser");
    const auto categories = scanned(env);
    // One or more rows for each folder kind a browser uses, since data, config and cache are found
    // separately below the Flatpak's own folder.
    const struct {
        const char* category;
        const char* item;
        const char* path;
    } cases[] = {
        {"GNOME Web", "History", ".var/app/org.gnome.Epiphany/data/epiphany/ephy-history.db"},
        {"GNOME Web", "Favicons", ".var/app/org.gnome.Epiphany/cache/epiphany/icondatabase"},
        {"GNOME Web", "Browser Caches", ".var/app/org.gnome.Epiphany/cache/epiphany/WebKitCache"},
        {"Falkon", "Cookies", ".var/app/org.kde.falkon/config/falkon/profiles/default/Cookies"},
        {"Falkon", "Browser Caches", ".var/app/org.kde.falkon/cache/falkon/default"},
        {"qutebrowser", "History", ".var/app/org.qutebrowser.qutebrowser/data/qutebrowser/history.sqlite"},
        {"qutebrowser", "Browser Caches", ".var/app/org.qutebrowser.qutebrowser/cache/qutebrowser"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(categories.count(c.category)) << c.category;
        const auto list = *test::pathsOf(test::itemNamed(*categories.at(c.category), c.item));
        EXPECT_NE(std::find(list.begin(), list.end(), h.home(c.path)), list.end()) << c.path;
    }
    // The adult-history item must follow the profile into the Flatpak too, not point at the usual
    // .config place.
    const ScanCategory& adult = *categories.at(kAdultHistoryCategoryName);
    EXPECT_EQ(test::databaseOf(test::itemNamed(adult, "Falkon Adult History")),
              h.home(".var/app/org.kde.falkon/config/falkon/profiles/default/browsedata.db"));
}

// Falkon's profiles.ini and its profiles folder however they read: which profiles are cleaned, in
// which order, and what the log says. Nothing outside the profiles folder is ever a profile.
TEST_F(DesktopBrowsersTest, FalkonsProfilesAreItsFoldersTheStartProfileFirst)
{
    // With startProfile "work" and folders default, work and zed, the order is work, default, zed.
    // Without the file, default precedes b although b sorts first. The binary text passes its
    // length, 30, because the NUL inside would otherwise end the string at "x". The huge one adds
    // 2 MiB of semicolons to a valid start profile x, and default still coming first shows that
    // the file was not used.
    const struct Case {
        const char* why;
        std::string ini;  // "" : no profiles.ini
        Strings folders;   // below the profiles folder
        Strings expected;  // profile folders, in order
        const char* logged;  // a part of the log's line, or "" for none
    } cases[] = {
        {"the start profile first, the others by name", "[Profiles]\nstartProfile=\"work\"\n",
         {"default", "work", "zed"}, {"work", "default", "zed"}, ""},
        {"no profiles.ini: default first", "", {"b", "default"}, {"default", "b"}, ""},
        {"unquoted, as an older Falkon wrote it", "[Profiles]\nstartProfile=b\n", {"a", "b"}, {"b", "a"}, ""},
        {"a path out of the folder", "[Profiles]\nstartProfile=\"../../../outside\"\n", {"default"}, {"default"},
         "is not a folder name"},
        {"..", "[Profiles]\nstartProfile=\"..\"\n", {"default"}, {"default"}, "is not a folder name"},
        {"a missing folder", "[Profiles]\nstartProfile=\"gone\"\n", {"default", "x"}, {"default", "x"}, "not there"},
        {"binary", std::string("[Profiles]\nstartProfile=\"x\0y\"\n", 30), {"default"}, {"default"}, "Passed over"},
        {"huge", "[Profiles]\nstartProfile=\"x\"\n" + std::string(1 << 21, ';'), {"default", "x"}, {"default", "x"},
         "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempLinuxHome home;
        PosixFileManager files;
        home.grantHome(files);
        CapturingLog lines;
        const ScanEnv here{home.volume(), files, &lines};
        const std::string profiles = home.mkdir(".config/falkon/profiles");
        for (const auto& folder : c.folders)
            home.mkdir(".config/falkon/profiles/" + folder);
        // An empty text means the file is not created at all, rather than created empty. The
        // binary case still gets here, as its std::string counts the bytes past the NUL.
        if (!c.ini.empty())
            home.write(".config/falkon/profiles/profiles.ini", c.ini);
        // Turned into full paths in the table's order, because the comparison below checks order
        // as well as content.
        Strings expected;
        for (const auto& name : c.expected)
            expected.push_back(profiles + "/" + name);
        EXPECT_EQ(falkonProfilesIn(here, profiles), expected);
        const auto all = lines.lines();
        // A line counts only if it holds the expected text and names profiles.ini. An empty
        // expected text is found in every string, so for those cases any line that mentions
        // profiles.ini counts, and the check below then demands that there be none.
        const bool logged = std::any_of(all.begin(), all.end(), [&](const std::string& line) {
            return line.find(c.logged) != std::string::npos && line.find("profiles.ini") != std::string::npos;
        });
        EXPECT_EQ(logged, *c.logged != '\0');
    }

    // A link among the profiles, or named as the start profile, is no profile: what it points at
    // outside is never listed.
    const std::string profiles = h.mkdir(".config/falkon/profiles");
    h.mkdir(".config/falkon/profiles/default");
    // Puts a history database behind the link, so that following it would yield a plausible
    // profile and a second database.
    h.writeAt(h.outside("elsewhere/browsedata.db"), "outside");
    fs::create_directory_symlink(h.outside("elsewhere"), profiles + "/linked");
    // The link is thus offered both ways at once, as an entry of the folder and as the start
    // profile, and must be refused in both.
    h.write(".config/falkon/profiles/profiles.ini", "[Profiles]\nstartProfile=\"linked\"\n");
    EXPECT_EQ(falkonProfilesIn(env, profiles), Strings{profiles + "/default"});
    const auto databases = historyDatabasesOf(env, falkonBrowser());
    // Exactly one, and checked before front(), which needs a non-empty list. Only the default
    // folder was made here, with no database in it, so its path is expected without the file being
    // there.
    ASSERT_EQ(databases.size(), 1u);
    EXPECT_EQ(databases.front().database, profiles + "/default/browsedata.db");
}

TEST_F(DesktopBrowsersTest, SeveralFalkonProfilesEachCarryTheirNameAndHaveTheirAdultHistoryRow)
{
    test::writeFalkon(h);
    // Adds a second profile beside the default one, in the same profiles and cache folders.
    test::writeFalkon(h, ".config/falkon/profiles", ".cache/falkon", "work");
    // Makes the start profile differ from "default", so that the order and names below can't come
    // right merely by the folder's name.
    h.write(".config/falkon/profiles/profiles.ini", "[Profiles]\nstartProfile=\"work\"\n");
    const auto categories = scanned(env);
    const ScanCategory& falkon = *categories.at("Falkon");
    // With two profiles each item name carries its profile in brackets; with one, as in the first
    // test, it is plain "Cookies".
    EXPECT_EQ(test::pathsOf(test::itemNamed(falkon, "Cookies (work)"))->front(),
              h.home(".config/falkon/profiles/work/Cookies"));
    EXPECT_EQ(test::pathsOf(test::itemNamed(falkon, "Cookies (default)"))->front(),
              h.home(".config/falkon/profiles/default/Cookies"));
    EXPECT_EQ(test::databaseOf(test::itemNamed(falkon, "History (work)")), h.home(".config/falkon/profiles/work/browsedata.db"));
    // The caches are the exception: one item without a profile name covers the cache folders of
    // both profiles.
    const auto caches = *test::pathsOf(test::itemNamed(falkon, "Browser Caches"));
    for (const char* cache : {".cache/falkon/work", ".cache/falkon/default"})
        EXPECT_NE(std::find(caches.begin(), caches.end(), h.home(cache)), caches.end()) << cache;
    const ScanCategory& adult = *categories.at(kAdultHistoryCategoryName);
    // Here the start profile's item keeps the plain name and comes first, and only the other
    // carries its profile. This differs from Falkon's own category, where both are named.
    EXPECT_EQ(test::itemNames(adult), (Strings{"Falkon Adult History", "Falkon Adult History (default)"}));
    EXPECT_EQ(test::databaseOf(*adult.items[0]), h.home(".config/falkon/profiles/work/browsedata.db")) << "the start profile's";
    EXPECT_EQ(test::databaseOf(*adult.items[1]), h.home(".config/falkon/profiles/default/browsedata.db"));
}

TEST(DesktopBrowsersGuard, EachRunsUnderItsOwnNamesAndNoEngineHelperIsOne)
{
    // The process holds its command line, its `comm` and its executable, and for the bwrap row
    // also a Flatpak id, the only part of that row that tells the browser. Linux cuts `comm` to 15
    // characters, hence "WebKitWebProces" and "QtWebEngineProc". The Qt helper has its whole
    // command line in one string, and the "falkon" in it must not make it Falkon.
    struct Case {
        test::FakeProcess process;
        const char* name;  // "" : no application of the registry
    };
    const Case cases[] = {
        {{{"epiphany"}, "epiphany", "/usr/bin/epiphany"}, "GNOME Web"},
        {{{"/usr/bin/bwrap", "--args", "27"}, "bwrap", "/usr/bin/bwrap", "org.gnome.Epiphany"}, "GNOME Web"},
        {{{"falkon"}, "falkon", "/usr/bin/falkon"}, "Falkon"},
        {{{"/usr/bin/python3", "/usr/bin/qutebrowser", "--qt-flag", "no-sandbox"}, "qutebrowser", "/usr/bin/python3.11"},
         "qutebrowser"},
        // From a source checkout or a virtual environment even `comm` is the interpreter's.
        {{{"python3", "-m", "qutebrowser", "about:blank"}, "python3", "/usr/bin/python3.11"}, "qutebrowser"},
        {{{"/usr/bin/python3", "-E", "-X", "dev", "/home/u/qutebrowser/qutebrowser.py"}, "python3", "/usr/bin/python3.11"},
         "qutebrowser"},
        {{{"/usr/bin/python3", "/usr/bin/other-tool"}, "other-tool", "/usr/bin/python3.11"}, ""},
        {{{"python3", "-c", "import qutebrowser"}, "python3", "/usr/bin/python3.11"}, ""},
        // The engines' helpers serve every program made with them.
        {{{"/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess", "7", "31"}, "WebKitWebProces",
          "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess"},
         ""},
        {{{"/usr/lib/x86_64-linux-gnu/qt5/libexec/QtWebEngineProcess --type=zygote --application-name=falkon"},
          "QtWebEngineProc", "/usr/lib/x86_64-linux-gnu/qt5/libexec/QtWebEngineProcess"},
         ""},
    };
    // What a process without an expected name must not be taken for.
    const std::vector<std::string> desktop = {"GNOME Web", "Falkon", "qutebrowser"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.process.cmdline.front());
        // Each case has a table with its one process, so the name reported can only come from that
        // process.
        test::ProcessTable table;
        table.add(c.process);
        ProcWorkspace workspace(browserApplicationNames(), table.folder());
        const auto names = workspace.launchedApplicationNames();
        // One name is expected even for processes that are no browser; the last branch then checks
        // that it is none of the three.
        ASSERT_EQ(names.size(), 1u);
        if (*c.name)
            EXPECT_EQ(names.front(), c.name);
        else
            EXPECT_EQ(std::find(desktop.begin(), desktop.end(), names.front()), desktop.end()) << names.front();
    }
}

TEST_F(DesktopBrowsersTest, ARunningBrowserStopsACleanOfItsCategoryAndOfTheAdultHistory)
{
    test::writeGnomeWeb(h);
    test::writeFalkon(h);
    test::writeQutebrowser(h);
    const auto categories = scanned(env);
    // Each row pairs a category with a process that must be recognised as its browser. The loop
    // runs them one at a time against the same scanned categories.
    const struct {
        const char* category;
        test::FakeProcess process;
    } cases[] = {
        {"GNOME Web", {{"epiphany"}, "epiphany", "/usr/bin/epiphany"}},
        {"Falkon", {{"falkon"}, "falkon", "/usr/bin/falkon"}},
        {"qutebrowser", {{"/usr/bin/python3", "/usr/bin/qutebrowser"}, "qutebrowser", "/usr/bin/python3.11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        test::ProcessTable table;
        table.add(c.process);
        ProcWorkspace workspace(browserApplicationNames(), table.folder());
        // The adult-history category holds items of all three browsers, so any one of them running
        // has to stop its clean as well.
        for (const char* selected : {c.category, kAdultHistoryCategoryName}) {
            // A new log and front end for every call, so that the panel count below belongs to
            // this call alone.
            test::EventLog events;
            test::RecordingGuardFrontEnd frontEnd(events);
            // False means that the clean must not go on.
            EXPECT_FALSE(
                BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(selected)}, frontEnd, workspace, h.volume(), log))
                << selected;
            ASSERT_EQ(frontEnd.panel.size(), 1u) << selected;
            // Also holds when the adult history was selected: the panel names the browser that
            // runs, not the category being cleaned.
            EXPECT_EQ(frontEnd.panel[0].NameBrowser, c.category);
        }
        // Another of them running does not stop a clean of this one.
        for (const auto& other : cases) {
            // Both references come from the same array, so comparing addresses tells whether this
            // is the row that is running.
            if (&other == &c)
                continue;
            test::EventLog events;
            test::RecordingGuardFrontEnd frontEnd(events);
            EXPECT_TRUE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(other.category)}, frontEnd, workspace,
                                                        h.volume(), log))
                << other.category;
        }
        // The workspace is kept while its table is emptied, so this also shows that it looks at
        // the processes again at each call: the clean that was stopped above now goes ahead.
        table.clear();
        test::EventLog events;
        test::RecordingGuardFrontEnd frontEnd(events);
        EXPECT_TRUE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(c.category)}, frontEnd, workspace, h.volume(), log));
    }
}

} // namespace
} // namespace sweepora
