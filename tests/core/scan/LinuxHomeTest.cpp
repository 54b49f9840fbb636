// The Linux home layout: where each category's paths lie in a home, with its XDG base folders,
// Flatpak and Snap installs, and the hostile shapes a home can take.

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/Presence.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/files/PosixFileManager.h"
#include "core/volume/VolumeChoice.h"
#include "core/scan/FileScanners.h"
#include "core/steps/ScanSteps.h"
#include "support/RecordLookups.h"
#include "support/TempLinuxHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace sweepora {
namespace {

using test::itemNamed;
using test::itemNames;

// One Chromium profile as Local State records it: the key "Default" is the folder name that paths
// go through, and "Person 1" is the label that item names carry, as in "Cookies (Person 1)".
const char* const kOneProfile = R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})";

// Matches whole elements only, so a path lying below a listed folder does not count as contained.
bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Gives each test a fresh home and the environment its scans run in. A test writes its files first
// and calls a category function afterwards, since what a scan finds depends on what is on disk at
// that moment.
class LinuxHomeTest : public ::testing::Test {
protected:
    test::TempLinuxHome h;
    PosixFileManager fm;
    // Has to stay below h and fm: members are built in the order they are declared, and this
    // initialiser uses both.
    ScanEnv env{h.volume(), fm};

    // Grants the home on the same file manager that env was built with, before the test body runs.
    void SetUp() override { h.grantHome(fm); }

    // Every path every category of a whole scan lists, and each history database it names.
    std::vector<std::string> everyScannedPath()
    {
        std::vector<std::string> paths;
        // A step that has nothing to show returns a null category and is skipped. Items with
        // neither paths nor a database add nothing, so the result can be shorter than the list of
        // items.
        for (const auto& step : scanStepsFor(Layout::LinuxHome))
            if (const auto category = step.run(env))
                for (const auto& item : category->items) {
                    if (const auto files = test::pathsOf(*item))
                        paths.insert(paths.end(), files->begin(), files->end());
                    // Some history items name their database apart from their path list, so
                    // collecting the paths alone would miss those files.
                    if (const auto database = test::databaseOf(*item))
                        paths.push_back(*database);
                }
        return paths;
    }
};

// Covers the automatic choice, the two names the option accepts, and options that override what
// the root would suggest.
TEST(LinuxLayoutChoice, TheRootAndTheOptionsChooseTheLayout)
{
    // The root is a temporary folder, hence a path other than "/", which is enough for the macOS
    // layout.
    test::TempVolume mac;
    EXPECT_EQ(chooseLayout(mac.root(), "tester"), Layout::MacVolume) << "a root other than / is a macOS volume";
    EXPECT_EQ(chooseLayout("/", "no-such-login-here"), Layout::LinuxHome) << "/ without Users/<login>";
    EXPECT_EQ(layoutNamed("mac"), Layout::MacVolume);
    EXPECT_EQ(layoutNamed("linux"), Layout::LinuxHome);
    // An unknown name gives an empty optional and not a default layout, so the caller can tell a
    // typing error from a choice.
    EXPECT_FALSE(layoutNamed("windows"));

    std::vector<std::string> warnings;
    // The root alone would have meant a macOS volume, as the first expectation shows. The forced
    // layout wins, and the given home is then used as it stands.
    const Volume forced = chooseVolume({mac.root(), "tester", Layout::LinuxHome, mac.root() + "/elsewhere"}, warnings);
    EXPECT_EQ(forced.layout(), Layout::LinuxHome);
    EXPECT_EQ(forced.homeUrl(), mac.root() + "/elsewhere");
    EXPECT_EQ(forced.description(), "This computer (" + mac.root() + "/elsewhere)");
    const auto earlier = warnings.size();  // the XDG variables of the environment the test runs in
    // The warnings list is appended to and not cleared, which is why the count is compared with
    // the earlier one and not with 1.
    const Volume volume = chooseVolume({"/", "no-such-login-here", Layout::MacVolume, "/home/x"}, warnings);
    EXPECT_EQ(volume.layout(), Layout::MacVolume) << "--layout mac forces the volume layout";
    EXPECT_EQ(warnings.size(), earlier + 1) << "--home does not apply to a macOS volume, and the user is told";
    // The home is made from the root and the login, with a single slash although the root is
    // itself "/". The "/home/x" passed in has no part in it.
    EXPECT_EQ(volume.homeUrl(), "/Users/no-such-login-here");
    EXPECT_EQ(Volume(mac.root(), "tester").description(), "macOS volume at " + mac.root());
}

// The variables come from a lookup function passed in, so the test needs no change to the real
// environment and gives the same result on every machine.
TEST(LinuxLayoutChoice, XdgFoldersAreTakenOnlyBelowTheHome)
{
    // One value of XDG_CONFIG_HOME, with the folder it should lead to and whether a warning should
    // be given.
    struct Case {
        const char* value;
        const char* config;  // the folder taken, relative to the home
        bool warned;
    };
    // The home is /home/u. A trailing slash is dropped, so "/home/u/a/b/" gives "a/b". The home
    // itself is refused because it is not below itself. "/home/user2/.config" begins with the same
    // letters as the home but is another folder, so a plain text prefix is not enough. An empty
    // value counts as unset: default folder, no warning.
    const Case cases[] = {
        {"/home/u/cfg", "cfg", false},
        {"/home/u/a/b/", "a/b", false},
        {"/etc", ".config", true},
        {"/home/u", ".config", true},
        {"/home/user2/.config", ".config", true},
        {"/home/u/../evil", ".config", true},
        {"relative/cfg", ".config", true},
        {"", ".config", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        const auto folders = linuxFoldersOf(
            "/home/u",
            [&](const char* name) -> std::optional<std::string> {
                if (std::string(name) == "XDG_CONFIG_HOME")
                    return c.value;
                // The relative entry and the empty one between the two colons are dropped, leaving
                // /usr/bin and /bin. That happens silently: the cases that expect no warning have
                // this same PATH.
                if (std::string(name) == "PATH")
                    return "/usr/bin:relative::/bin";
                // Every other variable is unset, so the cache folder keeps its default and any
                // warning must come from the config value.
                return std::nullopt;
            },
            warnings);
        EXPECT_EQ(folders.config, c.config) << c.value;
        EXPECT_EQ(folders.cache, ".cache");
        EXPECT_EQ(!warnings.empty(), c.warned) << c.value;
        EXPECT_EQ(folders.searchPath, (std::vector<std::string>{"/usr/bin", "/bin"}));
    }
}

// Three Chromium-type browsers share one home. Each must read its own data and cache folders,
// although "google-chrome" is a textual prefix of "google-chrome-beta".
TEST_F(LinuxHomeTest, ChromeAndChromiumEachHaveACategoryFromTheirOwnFolders)
{
    h.write(".config/google-chrome/Local State", kOneProfile);
    h.write(".config/google-chrome-beta/Local State", R"({"profile": {"info_cache": {"Profile 1": {"name": "Beta"}}}})");
    h.write(".config/chromium/Local State", kOneProfile);
    h.writeSized(".config/chromium/Default/Cookies", 3000);
    h.writeSized(".cache/chromium/Default/Cache/Cache_Data/data_0", 5000);
    h.writeSized(".config/chromium/GrShaderCache/data_1", 100);
    h.writeSized(".config/chromium/segmentation_platform/ukm_db", 100);

    const auto chrome = browserDetails(env, chromeBrowser());
    ASSERT_TRUE(chrome) << "installed: its data folder is there";
    EXPECT_TRUE(contains(itemNames(*chrome), "Cookies (Person 1)"));
    EXPECT_FALSE(contains(itemNames(*chrome), "Cookies (Beta)")) << "the beta is a category of its own";
    const auto chromeCaches = *test::pathsOf(itemNamed(*chrome, "Browser Caches"));
    // Nothing was written at this path. Cache folders are worked out from the profile names in
    // Local State and listed whether or not they exist.
    EXPECT_TRUE(contains(chromeCaches, h.home(".cache/google-chrome/Default")));
    EXPECT_FALSE(contains(chromeCaches, h.home(".cache/google-chrome-beta/Profile 1")));
    const auto beta = browserDetails(env, chromeBetaBrowser());
    ASSERT_TRUE(beta);
    EXPECT_TRUE(contains(itemNames(*beta), "Cookies (Beta)"));
    EXPECT_TRUE(contains(*test::pathsOf(itemNamed(*beta, "Browser Caches")), h.home(".cache/google-chrome-beta/Profile 1")));

    const auto chromium = browserDetails(env, chromiumBrowser());
    ASSERT_TRUE(chromium);
    EXPECT_EQ(chromium->name, "Chromium");
    // Nine items belong to the single profile and three to the browser as a whole, twelve in all.
    // A second profile would therefore change the first number and not the second.
    EXPECT_EQ(itemNames(*chromium).size(), 9u + 3u)
        << "nine items of the profile, the caches, the usage metrics, the crash reports";
    EXPECT_EQ(test::pathsOf(itemNamed(*chromium, "Cookies (Person 1)"))->front(), h.home(".config/chromium/Default/Cookies"));
    const auto caches = *test::pathsOf(itemNamed(*chromium, "Browser Caches"));
    // The list begins with a folder inside the profile in the data folder. The profile's folder
    // under ~/.cache and the shader cache beside the profile appear in the same list.
    EXPECT_EQ(caches.front(), h.home(".config/chromium/Default/Application Cache"));
    EXPECT_TRUE(contains(caches, h.home(".cache/chromium/Default")));
    EXPECT_TRUE(contains(caches, h.home(".config/chromium/GrShaderCache")));
    EXPECT_EQ(*test::pathsOf(itemNamed(*chromium, "Usage Metrics")),
              std::vector<std::string>{h.home(".config/chromium/segmentation_platform")});
    // A lower bound, because the 100 bytes in GrShaderCache count too and files take up whole disk
    // blocks: with 4096-byte blocks the 5000 bytes alone occupy 8192.
    EXPECT_GE(*itemNamed(*chromium, "Browser Caches").bytes, 5000);

    // Collects the names of the steps that produced a category, in the order of the step table.
    // That order puts Chromium ahead of the Chrome beta.
    std::vector<std::string> scanned;
    for (const auto& step : scanStepsFor(Layout::LinuxHome))
        if (step.run(env))
            scanned.push_back(step.name);
    EXPECT_EQ(scanned, (std::vector<std::string>{"Chrome", "Chromium", "Google Chrome Beta", "Adult History",
                                                 "Browser Extensions", "System", "Promotion"}))
        << "no Safari, no Firefox, Mail or Flash in this home";
}

// Firefox data can lie in the XDG config folder and in ~/.mozilla at once. Both are read and each
// profile gives its own set of items.
TEST_F(LinuxHomeTest, FirefoxProfilesInEachOfItsFoldersWithTheirCaches)
{
    // Only the XDG folder has a profiles.ini. The profile in ~/.mozilla/firefox has none and must
    // be found all the same.
    h.write(".config/mozilla/firefox/profiles.ini", "[Profile0]\nPath=ab12.default-esr\n");
    h.writeSized(".config/mozilla/firefox/ab12.default-esr/cookies.sqlite", 2000);
    h.writeSized(".mozilla/firefox/old.default/cookies.sqlite", 1000);
    h.writeSized(".cache/mozilla/firefox/ab12.default-esr/cache2/entries/X", 4000);

    const auto firefox = browserDetails(env, firefoxBrowser());
    ASSERT_TRUE(firefox);
    const auto names = itemNames(*firefox);
    // Firefox items carry no profile name, unlike Chromium's, so two profiles give two items that
    // are both called "Cookies".
    EXPECT_EQ(std::count(names.begin(), names.end(), "Cookies"), 2) << "one profile in each data folder";
    EXPECT_EQ(test::pathsOf(itemNamed(*firefox, "Cookies"))->front(),
              h.home(".config/mozilla/firefox/ab12.default-esr/cookies.sqlite"))
        << "the XDG folder comes first";
    const auto caches = *test::pathsOf(itemNamed(*firefox, "Browser Caches"));
    // The profile folder's name is repeated below the cache base: ab12.default-esr in the data
    // folder leads to .cache/mozilla/firefox/ab12.default-esr.
    EXPECT_EQ(caches.front(), h.home(".cache/mozilla/firefox/ab12.default-esr"));
    EXPECT_GE(*itemNamed(*firefox, "Browser Caches").bytes, 4000);
    EXPECT_TRUE(contains(*test::pathsOf(itemNamed(*firefox, "Crash Reports")),
                         h.home(".config/mozilla/firefox/Crash Reports")));
    const auto& history = itemNamed(*firefox, "History");
    // The test never writes places.sqlite. The item names the database by its place in the profile
    // without the file having to be there.
    EXPECT_EQ(test::databaseOf(history), h.home(".config/mozilla/firefox/ab12.default-esr/places.sqlite"));

    const auto adult = addAdultContent(env);
    // Name and database are joined into one string so that a single comparison covers both and
    // their order. An item without a database then fails that comparison and is not dereferenced.
    std::vector<std::string> databases;
    for (const auto& item : adult->items)
        databases.push_back(item->name + " " + test::databaseOf(*item).value_or(""));
    EXPECT_EQ(databases,
              (std::vector<std::string>{"Firefox Adult History " + h.home(".config/mozilla/firefox/ab12.default-esr/places.sqlite"),
                                        "Firefox Adult History " + h.home(".mozilla/firefox/old.default/places.sqlite")}));
}

// Builds its own home and environment, because the fixture's home is made with the default base
// folders.
TEST(LinuxHomeXdg, TheBaseFoldersOfTheEnvironmentAreRead)
{
    // Each folder is given relative to the home and differs from its default, so a default left in
    // use anywhere shows up as a wrong path below.
    test::TempLinuxHome h({.config = "cfg", .cache = "var/cache", .data = "share", .state = "st", .searchPath = {}});
    PosixFileManager fm;
    h.grantHome(fm);
    const ScanEnv env{h.volume(), fm};
    h.write("cfg/chromium/Local State", kOneProfile);
    // A decoy in the default config folder. If it were read, its profile "Ignored" would appear
    // among the items.
    h.write(".config/chromium/Local State", R"({"profile": {"info_cache": {"Ignored": {}}}})");
    h.writeSized("var/cache/thumbnails/normal/a.png", 100);
    h.writeSized("share/Trash/files/doc.txt", 100);
    h.write("share/Trash/info/doc.txt.trashinfo", "[Trash Info]\nPath=/home/tester/doc.txt\n");
    h.write("share/recently-used.xbel", "<xbel/>");
    h.writeSized("st/app/log", 10);
    // The counterpart of the decoy above for the state folder: the same file name under the
    // default location, which must stay out of the log item.
    h.writeSized(".local/state/app/log", 10);

    const auto chromium = browserDetails(env, chromiumBrowser());
    ASSERT_TRUE(chromium);
    EXPECT_EQ(itemNames(*chromium).front(), "Cookies (Person 1)") << "~/.config is not read when XDG_CONFIG_HOME is set";
    EXPECT_TRUE(contains(*test::pathsOf(itemNamed(*chromium, "Browser Caches")), h.home("var/cache/chromium/Default")));

    const auto system = addSystemDetails(env);
    EXPECT_EQ(*test::pathsOf(itemNamed(*system, "Thumbnails")), std::vector<std::string>{h.home("var/cache/thumbnails")});
    // A trashed file and its info entry are both listed, the file first, so that neither is left
    // behind without the other.
    EXPECT_EQ(*test::pathsOf(itemNamed(*system, "Trash Files")),
              (std::vector<std::string>{h.home("share/Trash/files/doc.txt"), h.home("share/Trash/info/doc.txt.trashinfo")}));
    EXPECT_EQ(*test::pathsOf(itemNamed(*system, "Recent Documents")),
              std::vector<std::string>{h.home("share/recently-used.xbel")});
    EXPECT_EQ(*test::pathsOf(itemNamed(*system, "Applications Log Files")), std::vector<std::string>{h.home("st/app/log")});
}

// Being installed and having data are separate questions. The first checks run while no profile
// exists, and only then are the sandboxed data folders filled.
TEST_F(LinuxHomeTest, FlatpakAndSnapInstallsAreFoundAndRead)
{
    h.installFlatpak("org.chromium.Chromium");
    h.installSnap("firefox");
    EXPECT_TRUE(isInstalled(env, chromiumBrowser())) << "a system Flatpak";
    EXPECT_TRUE(isInstalled(env, firefoxBrowser())) << "a Snap";
    EXPECT_FALSE(isInstalled(env, chromeBrowser()));
    EXPECT_FALSE(isInstalled(env, safariBrowser())) << "Safari has no place on Linux";

    // A Flatpak keeps its own config and cache bases below .var/app/<id>. The usual
    // .config/chromium thus becomes config/chromium there, and .cache/chromium becomes
    // cache/chromium.
    h.write(".var/app/org.chromium.Chromium/config/chromium/Local State", kOneProfile);
    h.writeSized(".var/app/org.chromium.Chromium/cache/chromium/Default/Cache/f", 100);
    h.writeSized("snap/firefox/common/.mozilla/firefox/s1.default/cookies.sqlite", 100);

    const auto chromium = browserDetails(env, chromiumBrowser());
    ASSERT_TRUE(chromium);
    // The History file is the second path of the item. The at() call throws if the list is
    // shorter, so a missing path fails the test and is not read out of bounds.
    EXPECT_EQ(test::pathsOf(itemNamed(*chromium, "History (Person 1)"))->at(1),
              h.home(".var/app/org.chromium.Chromium/config/chromium/Default/History"));
    EXPECT_TRUE(contains(*test::pathsOf(itemNamed(*chromium, "Browser Caches")),
                         h.home(".var/app/org.chromium.Chromium/cache/chromium/Default")));
    const auto firefox = browserDetails(env, firefoxBrowser());
    ASSERT_TRUE(firefox);
    EXPECT_EQ(test::pathsOf(itemNamed(*firefox, "Cookies"))->front(),
              h.home("snap/firefox/common/.mozilla/firefox/s1.default/cookies.sqlite"));
    // For the Snap both data and cache lie below snap/firefox/common. This cache folder is derived
    // from the profile s1.default and was not created by the test.
    EXPECT_EQ(test::pathsOf(itemNamed(*firefox, "Browser Caches"))->front(),
              h.home("snap/firefox/common/.cache/mozilla/firefox/s1.default"));
}

// Firefox and Chromium differ here: with a command but no data, Firefox gives a category without
// items and Chromium gives no category.
TEST_F(LinuxHomeTest, ACommandOnTheSearchPathMakesABrowserInstalled)
{
    EXPECT_FALSE(browserDetails(env, firefoxBrowser())) << "neither command nor data: no category";
    // The command is firefox-esr and not plain firefox, so the lookup has to know more than one
    // name for the same browser.
    h.addCommand("firefox-esr");
    const auto firefox = browserDetails(env, firefoxBrowser());
    ASSERT_TRUE(firefox) << "installed, never started";
    EXPECT_TRUE(firefox->items.empty());
    h.addCommand("chromium");
    EXPECT_FALSE(browserDetails(env, chromiumBrowser())) << "no Local State yet: no category, as Chrome's rule says";
}

// A folder listed by two items would be counted and removed twice. The home mixes caches that
// belong to a browser's item with others that are left to the system items.
TEST_F(LinuxHomeTest, SystemItemsCountNoByteTwice)
{
    h.write(".config/chromium/Local State", kOneProfile);
    h.writeSized(".cache/chromium/Default/Cache/data", 4000);
    // Sits beside the Default folder, outside any profile, so it belongs to the system caches
    // although its parent is Chromium's.
    h.writeSized(".cache/chromium/Crashpad-left/x", 100);
    h.writeSized(".cache/mozilla/firefox/other.profile/cache2/y", 100);
    h.writeSized(".cache/fontconfig/cache-1", 300);
    h.writeSized(".cache/thumbnails/large/t.png", 200);
    h.writeSized(".cache/top-file", 10);
    h.writeSized(".xsession-errors", 50);
    h.writeSized(".xsession-errors.old", 50);
    h.writeSized(".local/state/wireplumber/log.txt", 50);
    h.writeSized(".local/state/wireplumber/state", 50);
    h.writeSized(".local/share/Trash/files/gone.txt", 10);
    // Info entries that name files which do not exist, and one naming a file outside the home.
    h.write(".local/share/Trash/info/missing.trashinfo", "[Trash Info]\nPath=/nowhere/missing\n");
    h.write(".local/share/Trash/info/out.trashinfo", "[Trash Info]\nPath=" + h.outside("keep.txt") + "\n");
    h.writeAt(h.outside("keep.txt"), "keep");

    const auto system = addSystemDetails(env);
    // "Recent Documents" is present although the test wrote no list of recent files, so this item
    // does not depend on its file existing.
    EXPECT_EQ(itemNames(*system), (std::vector<std::string>{"Applications Cache Files", "Thumbnails",
                                                            "Applications Log Files", "Recent Documents", "Trash Files"}));
    // The order of the entries is not part of what is tested, so they are sorted before the
    // comparison.
    auto caches = *test::pathsOf(itemNamed(*system, "Applications Cache Files"));
    std::sort(caches.begin(), caches.end());
    // .cache/chromium is not listed whole, because its Default folder is already Chromium's; only
    // the remaining child is taken. .cache/mozilla has no such owner here and goes in as one
    // folder. A plain file at the top of the cache counts as well.
    EXPECT_EQ(caches, (std::vector<std::string>{h.home(".cache/chromium/Crashpad-left"), h.home(".cache/fontconfig"),
                                                h.home(".cache/mozilla"), h.home(".cache/top-file")}))
        << "Chromium's profile cache and the thumbnails are their own items' (Firefox is not installed)";
    auto logs = *test::pathsOf(itemNamed(*system, "Applications Log Files"));
    std::sort(logs.begin(), logs.end());
    // Of the two files in wireplumber, only log.txt is listed. They have the same size and folder,
    // so the name decides, and the program's saved state stays out.
    EXPECT_EQ(logs, (std::vector<std::string>{h.home(".local/state/wireplumber/log.txt"), h.home(".xsession-errors"),
                                              h.home(".xsession-errors.old")}));
    const auto trash = *test::pathsOf(itemNamed(*system, "Trash Files"));
    // One trashed file plus two info entries. The entries are listed as files themselves, and the
    // Path they hold is not followed.
    EXPECT_EQ(trash.size(), 3u) << "the files and every info entry, whatever the entries name";
    // The keep.txt that one entry names lies outside the home, so this loop would fail if its path
    // had been picked up.
    for (const auto& path : trash)
        EXPECT_TRUE(path.starts_with(h.home(".local/share/Trash/"))) << path;
}

// The first two checks show that an empty home has neither category. After that Thunderbird counts
// through its command, and Flash through its folder alone.
TEST_F(LinuxHomeTest, ThunderbirdMakesTheMailCategoryAndFlashItsFolder)
{
    EXPECT_FALSE(addMailAppDetails(env));
    EXPECT_FALSE(addAdobeFlashDetails(env));
    h.addCommand("thunderbird");
    h.writeSized(".thunderbird/t1.default-release/cache2/z", 100);
    h.writeSized(".macromedia/Flash_Player/#SharedObjects/a.sol", 100);
    const auto mail = addMailAppDetails(env);
    ASSERT_TRUE(mail);
    EXPECT_EQ(itemNames(*mail), std::vector<std::string>{"Mail Cache Files"});
    const auto paths = *test::pathsOf(itemNamed(*mail, "Mail Cache Files"));
    // Derived from the profile name, like Firefox's caches. Only the cache2 folder inside
    // ~/.thunderbird was really written, and it is listed too.
    EXPECT_EQ(paths.front(), h.home(".cache/thunderbird/t1.default-release"));
    EXPECT_TRUE(contains(paths, h.home(".thunderbird/t1.default-release/cache2")));
    const auto flash = addAdobeFlashDetails(env);
    ASSERT_TRUE(flash);
    // The whole player folder is listed, not the single .sol file below it.
    EXPECT_EQ(*test::pathsOf(itemNamed(*flash, "Flash Cookies")), std::vector<std::string>{h.home(".macromedia/Flash_Player")});
}

// The extension and history categories must go through the same Chromium profile that the browser
// category reads.
TEST_F(LinuxHomeTest, ExtensionsAndAdultHistoryReadTheLinuxProfiles)
{
    h.write(".config/chromium/Local State", kOneProfile);
    h.write(".config/chromium/Default/Extensions/abcdefgh/1.0_0/manifest.json", R"({"name": "Helper", "version": "1.0"})");
    const auto ext = addBrowserExtensionsDetails(env);
    // The extension's label is built from its manifest and profile: name "Helper", version "1.0"
    // and label "Person 1" give "Helper v1.0 (Person 1)". The version comes from the manifest, not
    // from the folder name 1.0_0.
    EXPECT_EQ(itemNames(*ext), (std::vector<std::string>{"Chromium Extensions", "Helper v1.0 (Person 1)",
                                                         "Reset Browsers Preferences to Defaults"}));
    EXPECT_EQ(*test::pathsOf(itemNamed(*ext, "Reset Browsers Preferences to Defaults")),
              std::vector<std::string>{h.home(".config/chromium/Default/Preferences")});
    const auto adult = addAdultContent(env);
    // Fatal on failure, because the lines after it index the first item.
    ASSERT_EQ(adult->items.size(), 1u);
    EXPECT_EQ(adult->items[0]->name, "Chromium Adult History");
    EXPECT_EQ(test::databaseOf(*adult->items[0]), h.home(".config/chromium/Default/History"));
}

// Each entry below tries a different way out of the home: names that climb, an absolute path, and
// a link. The whole scan is then checked as well as the two browsers involved.
TEST_F(LinuxHomeTest, HostileShapesReadNothingOutsideTheHome)
{
    // Local State naming profiles that climb out; a profiles.ini pointing outside; a Flatpak
    // data folder that is a link out; a ~/.config that is a file.
    h.write(".var/app/org.chromium.Chromium/config/chromium/Local State",
            R"({"profile": {"info_cache": {"../x": {}, "../../../outside": {}, "Default": {"name": "P"}}}})");
    // IsRelative=0 makes Path absolute, so following this entry would take the outside folder as
    // the default profile.
    h.write(".mozilla/firefox/profiles.ini", "[Profile0]\nIsRelative=0\nPath=" + h.outside() + "\nDefault=1\n");
    h.writeAt(h.outside("default-profile/cookies.sqlite"), "secret");
    // The parent has to exist first, since creating a link does not create the folders above it.
    std::filesystem::create_directories(h.home(".var/app/org.mozilla.firefox"));
    std::filesystem::create_directory_symlink(h.outside(), h.home(".var/app/org.mozilla.firefox/.mozilla"));
    // Comes after the other writes on purpose of the path: once .config is a file, nothing can be
    // created below it.
    h.write(".config", "a file where a folder belongs");
    // Makes Firefox installed whatever its folders hold, so the empty category at the end means
    // that no profile was accepted and not that the browser was absent.
    h.addCommand("firefox");

    const auto paths = everyScannedPath();
    // Without this the loop below would pass on an empty list and prove nothing.
    EXPECT_FALSE(paths.empty());
    for (const auto& path : paths) {
        // The slash at the end matters: without it a sibling folder whose name merely begins like
        // the home's would pass.
        EXPECT_TRUE(path.starts_with(h.home() + "/")) << path;
        // A path such as <home>/../outside passes the prefix check and still leaves the home, so
        // climbing parts are looked for separately.
        EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    }
    const auto chromium = browserDetails(env, chromiumBrowser());
    ASSERT_TRUE(chromium);
    EXPECT_EQ(itemNames(*chromium).front(), "Cookies (P)") << "only the plain profile name is taken";
    const auto firefox = browserDetails(env, firefoxBrowser());
    ASSERT_TRUE(firefox);
    EXPECT_TRUE(firefox->items.empty()) << "no profile in ~/.mozilla/firefox; the linked Flatpak folder is not read";
}

// A data folder counts only if it belongs to the user. The test hands one to another id and
// expects it to be ignored, both as data and as a sign of installation.
TEST_F(LinuxHomeTest, DataFoldersOwnedByAnotherUserAreNotRead)
{
    h.write(".var/app/org.chromium.Chromium/config/chromium/Local State", kOneProfile);
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // Only the app folder itself changes owner, not what lies below it, so the refusal must come
    // from checking the folders on the way to the data. The id just has to differ from the
    // effective one, which is 0 here.
    ASSERT_EQ(chown(h.home(".var/app/org.chromium.Chromium").c_str(), 4242, 4242), 0);
    EXPECT_TRUE(dataFoldersOf(env, chromiumBrowser()).empty());
    EXPECT_FALSE(browserDetails(env, chromiumBrowser())) << "not installed by a folder another user made";
    // Now the browser counts as installed by other means, which separates the two reasons for
    // having no category.
    h.installFlatpak("org.chromium.Chromium");
    EXPECT_FALSE(browserDetails(env, chromiumBrowser())) << "installed, but its only data folder is not the user's";
}

// The home folder itself must be a real directory. When it is a link, opening fails, and reading
// and removing through the file manager fail with it.
TEST(LinuxHomeFolder, AHomeThatIsALinkIsNotOpened)
{
    test::TempVolume v;
    v.mkdir(v.root() + "/real-home/.config/chromium");
    std::filesystem::create_directory_symlink(v.root() + "/real-home", v.root() + "/link-home");
    const Volume linked = Volume::linuxHome(v.root(), v.root() + "/link-home", "tester");
    // A failed open still gives an object that can be used: it reports that it is not open and
    // holds the reason as text.
    const auto home = linked.openHome();
    EXPECT_FALSE(home->isOpen());
    EXPECT_NE(home->problem().find("is a link"), std::string::npos) << home->problem();
    PosixFileManager fm;
    fm.useHome(home);
    EXPECT_TRUE(fm.contentsOfDirectory(linked.home(".config")).empty()) << "nothing below it is read";
    // The exact refusal is left open. What counts is that it is not Removed, and the next line
    // confirms that the link's target is still on disk.
    EXPECT_NE(fm.removeItem(linked.home(".config/chromium")), RemoveResult::Removed);
    EXPECT_TRUE(std::filesystem::exists(v.root() + "/real-home/.config/chromium"));
    // Three shapes refused by their text: a relative path, the file system root, and a path with a
    // parent step in it.
    for (const char* bad : {"relative/home", "/", "/tmp/../etc"})
        EXPECT_EQ(HomeFolder::openFolder(bad)->status(), HomeFolder::Status::BadLogin) << bad;
    // The same folder opened by its real path succeeds, so the refusal above is due to the link
    // and not to the folder.
    const auto real = HomeFolder::openFolder(v.root() + "/real-home");
    EXPECT_TRUE(real->isOpen());
}

} // namespace
} // namespace sweepora
