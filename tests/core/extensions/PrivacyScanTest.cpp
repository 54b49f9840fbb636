#include "core/extensions/PrivacyScan.h"
#include "core/browsers/BrowserTable.h"
#include "core/files/PosixFileManager.h"
#include "core/model/JsonText.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace sweepora {
namespace {

using namespace std::string_view_literals;

const char* const kChrome = "Library/Application Support/Google/Chrome";
const char* const kProfiles = "Library/Application Support/Firefox/Profiles";

std::string twoProfilesLocalState()
{
    return R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}, "Profile 1": {"name": "Work"}}}})";
}

std::string manifest(const std::string& name, const std::string& version)
{
    return R"({"manifest_version": 3, "name": ")" + name + R"(", "version": ")" + version + R"("})";
}

class PrivacyScanTest : public ::testing::Test {
protected:
    test::TempVolume v{"alice"};
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};

    std::string chromeData(const std::string& rest = {}) const { return v.home(std::string(kChrome) + "/" + rest); }
    void localState(const std::string& text) const { v.write(chromeData("Local State"), text); }
    // Writes one version folder's manifest and returns the version folder.
    std::string chromeVersion(const std::string& profile, const std::string& id, const std::string& version,
                              const std::string& manifestText) const
    {
        const std::string folder = chromeData(profile + "/Extensions/" + id + "/" + version);
        v.write(folder + "/manifest.json", manifestText);
        return folder;
    }
    std::string idFolder(const std::string& profile, const std::string& id) const
    {
        return chromeData(profile + "/Extensions/" + id);
    }

    std::vector<ExtensionRecord> chrome()
    {
        auto records = PrivacyScan::getChromeExtensionList(env, chromeBrowser());
        EXPECT_TRUE(records.has_value());
        return records.value_or(std::vector<ExtensionRecord>{});
    }
    std::vector<std::string> chromeNames()
    {
        std::vector<std::string> out;
        for (const auto& r : chrome())
            out.push_back(r.nameExt + " " + r.verExt);
        return out;
    }

    std::string profile(const std::string& name) const { return v.home(std::string(kProfiles) + "/" + name); }
    // The macOS path of something inside a Firefox profile, as "extensions.json" records it.
    std::string macPathIn(const std::string& profileName, const std::string& rest) const
    {
        return "/Users/alice/" + std::string(kProfiles) + "/" + profileName + "/" + rest;
    }
    // Names the profile Firefox uses, as its installs.ini does.
    void useFirefoxProfile(const std::string& name) const
    {
        v.write("Library/Application Support/Firefox/installs.ini",
                "[2656FF1E876E9973]\nDefault=Profiles/" + name + "\nLocked=1\n");
    }
    std::vector<std::string> firefoxNames()
    {
        std::vector<std::string> out;
        for (const auto& r : PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()))
            out.push_back(r.nameExt + " " + r.verExt);
        return out;
    }
};

std::string addon(const std::string& name, const std::string& version, const std::string& path)
{
    return R"({"id": "x@y", "version": ")" + version + R"(", "defaultLocale": {"name": ")" + name +
           R"("}, "path": ")" + path + R"("})";
}

// ---- the shallow listing ----

TEST_F(PrivacyScanTest, ListingIsOneLevelInFileSystemOrderWithHiddenEntries)
{
    const std::string folder = v.mkdir("Listed");
    v.write("Listed/a.safariextz", "x");
    v.write("Listed/.DS_Store", "x");
    v.write("Listed/sub/deeper.txt", "x");
    std::vector<std::string> expected;
    for (const auto& name : fm.contentsOfDirectory(folder))
        expected.push_back(folder + "/" + name);
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(PrivacyScan::getUrlListAt(env, folder), expected);

    ASSERT_EQ(symlink(folder.c_str(), v.home("Link").c_str()), 0);
    for (const std::string& nothing : {v.home("Missing"), v.home("Listed/a.safariextz"), v.home("Link")})
        EXPECT_TRUE(PrivacyScan::getUrlListAt(env, nothing).empty()) << nothing;
}

// ---- Chrome ----

TEST_F(PrivacyScanTest, ChromeLocalStateUnreadableGivesNoListMalformedAnEmptyOne)
{
    chromeVersion("Default", "abc", "1.0_0", manifest("Ext", "1.0"));
    EXPECT_FALSE(PrivacyScan::getChromeExtensionList(env, chromeBrowser()).has_value());

    for (const char* broken : {"{not json", "[1, 2]", R"({"profile": {"info_cache": []}})", R"({"profile": 3})"}) {
        localState(broken);
        const auto records = PrivacyScan::getChromeExtensionList(env, chromeBrowser());
        ASSERT_TRUE(records.has_value()) << broken;
        EXPECT_TRUE(records->empty()) << broken;
    }
}

TEST_F(PrivacyScanTest, ChromeRecordsPerVersionAndProfile)
{
    localState(twoProfilesLocalState());
    chromeVersion("Default", "notes", "1.4.0_0", manifest("Notes", "1.4.0"));
    chromeVersion("Default", "notes", "1.5.2_0", manifest("Notes", "1.5.2"));
    v.mkdir(idFolder("Default", "notes") + "/1.3.0_0");  // left empty by an update
    v.write(idFolder("Default", "notes") + "/stray-file", "x");
    chromeVersion("Profile 1", "notes", "1.5.2_0", manifest("Notes", "1.5.2"));

    const auto records = chrome();
    ASSERT_EQ(records.size(), 3u);
    // Profile by profile in "Local State" order; within one id folder in listing order.
    std::vector<std::string> defaultVersions;
    for (const auto& name : fm.contentsOfDirectory(idFolder("Default", "notes")))
        if (name == "1.4.0_0" || name == "1.5.2_0")
            defaultVersions.push_back(name.substr(0, 5));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].urlExt, idFolder("Default", "notes")) << "the id folder, all versions";
        EXPECT_EQ(records[i].verExt, defaultVersions[i]);
        EXPECT_EQ(records[i].nameExt, "Notes");
        EXPECT_EQ(records[i].PersonExt, "Person 1");
    }
    EXPECT_EQ(records[2].urlExt, idFolder("Profile 1", "notes"));
    EXPECT_EQ(records[2].PersonExt, "Work");
}

TEST_F(PrivacyScanTest, MessageKeyDerivation)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"__MSG_appName__", "appName"},        // no "_" left: the case stays
        {"__MSG_app_Name__", "app_name"},      // an "_" left: lower case
        {"__MSG_EXT_NAME__", "ext_name"},
        {"__MSG_name", "name"},
        {"__MSG___MSG_a__", "a"},              // every "__" first, then every "MSG_"
        {"__MSG_x__y__", "xy"},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(PrivacyScan::messageKeyFor(name), key) << name;
}

TEST_F(PrivacyScanTest, MessageNamesResolveThroughTheChosenLocale)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> locales;  // folder → messages.json text
        std::string expected;
    };
    const auto msg = [](const std::string& text) { return R"({"appName": {"message": ")" + text + R"("}})"; };
    const std::vector<Case> cases = {
        {"en before everything", {{"fr", msg("Notes FR")}, {"en_US", msg("Notes US")}, {"en", msg("Notes")}}, "Notes"},
        {"en_US without en", {{"en_GB", msg("Notes GB")}, {"en_US", msg("Notes US")}}, "Notes US"},
        {"en_GB without en, en_US", {{"de", msg("Notizen")}, {"en_GB", msg("Notes GB")}}, "Notes GB"},
        {"a single other locale", {{"ja", msg("ノート")}}, "ノート"},
        {"an empty _locales", {}, "__MSG_appName__"},
        {"key missing", {{"en", R"({"otherKey": {"message": "Other"}})"}}, "__MSG_appName__"},
        {"lookup is case-sensitive", {{"en", R"({"appname": {"message": "Lower"}})"}}, "__MSG_appName__"},
        {"message not text", {{"en", R"({"appName": {"message": 42}})"}}, "__MSG_appName__"},
        {"message entry not an object", {{"en", R"({"appName": "Notes"})"}}, "__MSG_appName__"},
        {"messages.json malformed", {{"en", R"({"appName": {"message": "Notes")"}}, "__MSG_appName__"},
        {"messages.json a list", {{"en", R"([{"appName": {"message": "Notes"}}])"}}, "__MSG_appName__"},
        {"chosen locale has no messages.json", {{"en", ""}, {"en_US", msg("Notes US")}}, "__MSG_appName__"},
    };
    localState(twoProfilesLocalState());
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "ext" + std::to_string(n++);
        const std::string folder = chromeVersion("Default", id, "1.0_0", manifest("__MSG_appName__", "1.0"));
        v.mkdir(folder + "/_locales");
        for (const auto& [locale, text] : c.locales) {
            if (text.empty())
                v.mkdir(folder + "/_locales/" + locale);
            else
                v.write(folder + "/_locales/" + locale + "/messages.json", text);
        }
    }
    const auto records = chrome();
    ASSERT_EQ(records.size(), cases.size());
    for (const auto& r : records) {
        const std::size_t index = std::stoul(lastPathComponent(r.urlExt).substr(3));
        EXPECT_EQ(r.nameExt, cases[index].expected) << cases[index].what;
    }
}

TEST_F(PrivacyScanTest, MessageNameWithoutLocalesIsNotListed)
{
    localState(twoProfilesLocalState());
    chromeVersion("Default", "unnamed", "1.0_0", manifest("__MSG_appName__", "1.0"));
    chromeVersion("Default", "plain", "2.0_0", manifest("Plain", "2.0"));
    chromeVersion("Default", "underscore", "3.0_0", manifest("_MSG_notAMessage", "3.0"));
    auto names = chromeNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Plain 2.0", "_MSG_notAMessage 3.0"}));
}

TEST_F(PrivacyScanTest, ChromeManifestsThatGiveNoRecord)
{
    const std::string deep = R"({"name": "Deep", "version": "1", "x": )" + std::string(5000, '[') +
                             std::string(5000, ']') + "}";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"malformed", R"({"name": "A", "version": )"},
        {"a list", R"(["name", "version"])"},
        {"name a number", R"({"name": 7, "version": "1.0"})"},
        {"name an object", R"({"name": {"en": "A"}, "version": "1.0"})"},
        {"version missing", R"({"name": "A"})"},
        {"version a number", R"({"name": "A", "version": 1.5})"},
        {"empty file", ""},
        {"nested too deeply", deep},
    };
    localState(twoProfilesLocalState());
    for (std::size_t i = 0; i < cases.size(); ++i)
        chromeVersion("Default", "bad" + std::to_string(i), "1.0_0", cases[i].second);
    // A manifest that is a folder, or a link to a good manifest elsewhere.
    v.mkdir(idFolder("Default", "folderManifest") + "/1.0_0/manifest.json/inner");
    const std::string elsewhere = v.write("Elsewhere/manifest.json", manifest("Linked", "1.0"));
    v.mkdir(idFolder("Default", "linkManifest") + "/1.0_0");
    ASSERT_EQ(symlink(elsewhere.c_str(), (idFolder("Default", "linkManifest") + "/1.0_0/manifest.json").c_str()), 0);
    // No manifest at all.
    v.write(idFolder("Default", "noManifest") + "/1.0_0/background.js", "x");
    chromeVersion("Default", "good", "1.0_0", manifest("Good", "1.0"));

    EXPECT_EQ(chromeNames(), std::vector<std::string>{"Good 1.0"});
}

TEST_F(PrivacyScanTest, LargeManifestsAreReadUpToTheCap)
{
    localState(twoProfilesLocalState());
    // 50 MB, under the cap: read whole, found broken, skipped. (Broken early on, so that the
    // test does not spend seconds in the parser.)
    const std::string big = R"({"name": "Big", "version": "9.9", "pad": )" + std::string(50'000'000, 'p') + "}";
    chromeVersion("Default", "big", "1.0_0", big);
    chromeVersion("Default", "good", "1.0_0", manifest("Good", "1.0"));
    // Past the cap: never read (a sparse file, so the test stays quick).
    const std::string huge = chromeVersion("Default", "huge", "1.0_0", manifest("Huge", "1.0"));
    std::filesystem::resize_file(huge + "/manifest.json", (64ull << 20) + 1);
    EXPECT_EQ(chromeNames(), std::vector<std::string>{"Good 1.0"});
}

TEST_F(PrivacyScanTest, LinkedChromeFoldersAreNotFollowed)
{
    localState(twoProfilesLocalState());
    v.write("Stash/Extensions/ghost/1.0_0/manifest.json", manifest("Ghost", "1.0"));
    // Profile 1's whole "Extensions" folder, an id folder and a version folder as links.
    v.mkdir(chromeData("Profile 1"));
    ASSERT_EQ(symlink(v.home("Stash/Extensions").c_str(), chromeData("Profile 1/Extensions").c_str()), 0);
    v.mkdir(chromeData("Default/Extensions"));
    ASSERT_EQ(symlink(v.home("Stash/Extensions/ghost").c_str(), idFolder("Default", "linkedId").c_str()), 0);
    v.mkdir(idFolder("Default", "linkedVersion"));
    ASSERT_EQ(symlink(v.home("Stash/Extensions/ghost/1.0_0").c_str(),
                      (idFolder("Default", "linkedVersion") + "/1.0_0").c_str()),
              0);
    chromeVersion("Default", "good", "1.0_0", manifest("Good", "1.0"));
    EXPECT_EQ(chromeNames(), std::vector<std::string>{"Good 1.0"});
}

// ---- Firefox ----

TEST_F(PrivacyScanTest, FirefoxReadsTheAddOnDatabaseOfTheProfileInUse)
{
    v.write(profile("a1.default") + "/extensions/one@x.xpi", "x");
    v.write(profile("a1.default") + "/extensions.json",
            R"({"addons": [)" + addon("One", "1.0", macPathIn("a1.default", "extensions/one@x.xpi")) + "]}");
    v.write(profile("b2.default-release") + "/extensions/two@x", "x");
    v.write(profile("b2.default-release") + "/extensions.json",
            R"({"addons": [)" + addon("Two", "2.0", macPathIn("b2.default-release", "extensions/two@x")) + "]}");
    v.mkdir(profile("c3.other"));            // no add-on database
    v.write(profile(".DS_Store"), "x");      // not a folder at all

    // Each profile in use in turn: its add-ons only, never another profile's.
    for (const auto& [inUse, name, location] :
         {std::tuple{"a1.default", "One", "a1.default/extensions/one@x.xpi"},
          std::tuple{"b2.default-release", "Two", "b2.default-release/extensions/two@x"}}) {
        useFirefoxProfile(inUse);
        const auto records = PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser());
        ASSERT_EQ(records.size(), 1u) << inUse;
        EXPECT_EQ(records[0].nameExt, name);
        EXPECT_EQ(records[0].urlExt, profile(location)) << "root-prefixed";
        EXPECT_EQ(records[0].PersonExt, "Default");
    }
    useFirefoxProfile("c3.other");
    EXPECT_TRUE(PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()).empty()) << "the profile in use has no add-on database";
}

TEST_F(PrivacyScanTest, FirefoxEntryRules)
{
    const std::string p = "p.default";
    v.write(profile(p) + "/extensions/d.xpi", "x");
    v.write(profile(p) + "/extensions/p.xpi", "x");
    const std::string d = macPathIn(p, "extensions/d.xpi");
    const std::string q = macPathIn(p, "extensions/p.xpi");
    v.write(profile(p) + "/extensions.json", R"({"addons": [
        {"defaultLocale": {"name": "Both"}, "version": "1", "descriptor": ")" + d + R"(", "path": ")" + q + R"("},
        {"defaultLocale": {"name": "NullDescriptor"}, "version": "1", "descriptor": null, "path": ")" + q + R"("},
        {"defaultLocale": {"name": "Default"}, "version": "1", "path": ")" + q + R"("},
        {"defaultLocale": {"name": "default"}, "version": "1", "path": ")" + q + R"("},
        {"defaultLocale": {"name": "DEFAULT"}, "version": "1", "path": ")" + q + R"("}
    ]})");
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& r : PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()))
        got.emplace_back(r.nameExt, r.urlExt);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"Both", profile(p) + "/extensions/d.xpi"},
                       {"NullDescriptor", profile(p) + "/extensions/p.xpi"},
                       {"default", profile(p) + "/extensions/p.xpi"},
                       {"DEFAULT", profile(p) + "/extensions/p.xpi"},
                   }));
}

// What "extensions.json" names decides what a clean removes: only what lies inside the
// profile that named it is ever returned.
TEST_F(PrivacyScanTest, FirefoxLocationsOutsideTheirProfileAreNeverReturned)
{
    const std::string p = "q8.default-release";
    v.write(profile(p) + "/extensions/ok.xpi", "x");
    v.write(profile(p) + "/extensions/unpacked@x/manifest.json", "{}");
    v.write(profile(p + "-evil") + "/x.xpi", "x");
    v.write(profile("other.default") + "/extensions/theirs.xpi", "x");
    v.write("/Applications/Firefox.app/Contents/Resources/browser/features/screenshots@mozilla.org.xpi", "x");
    v.write("Documents/Taxes.pdf", "x");
    v.mkdir("Documents/inner");
    ASSERT_EQ(symlink(v.home("Documents").c_str(), (profile(p) + "/docs").c_str()), 0);

    struct Case {
        std::string location;
        std::optional<std::string> inside;  // the real path returned, if any
    };
    const std::string base = macPathIn(p, "");
    const std::vector<Case> cases = {
        {base + "extensions/ok.xpi", profile(p) + "/extensions/ok.xpi"},
        {base + "extensions/unpacked@x", profile(p) + "/extensions/unpacked@x"},
        {base + "./extensions/../extensions//ok.xpi", profile(p) + "/extensions/ok.xpi"},
        {base + "extensions/../../../../../../Documents/Taxes.pdf", std::nullopt},
        {"/Applications/Firefox.app/Contents/Resources/browser/features/screenshots@mozilla.org.xpi", std::nullopt},
        {macPathIn("other.default", "extensions/theirs.xpi"), std::nullopt},
        {macPathIn(p + "-evil", "x.xpi"), std::nullopt},
        {base, std::nullopt},
        {base + ".", std::nullopt},
        {base + "extensions/..", std::nullopt},
        {base + "docs/Taxes.pdf", std::nullopt},        // through a link to the user's documents
        {base + "docs/inner/../Taxes.pdf", std::nullopt},
        {"extensions/ok.xpi", std::nullopt},           // relative: no place on the volume
        {"", std::nullopt},
        {"/../../../../../../etc/passwd", std::nullopt},
        {base + std::string("extensions/ok.xpi\0/../../../../Documents"sv), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrivacyScan::addonLocationInside(env, profile(p), c.location), c.inside) << c.location;

    // The same through the reader: one row-worthy record out of the whole list.
    std::string entries;
    for (const auto& c : cases) {
        if (!entries.empty())
            entries += ",";
        entries += R"({"version": "1", "defaultLocale": {"name": "N"}, "path": )" + Json(c.location).dump() + "}";
    }
    v.write(profile(p) + "/extensions.json", R"({"addons": [)" + entries + "]}");
    useFirefoxProfile(p);
    std::vector<std::string> got;
    for (const auto& r : PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()))
        got.push_back(r.urlExt);
    EXPECT_EQ(got, (std::vector<std::string>{profile(p) + "/extensions/ok.xpi", profile(p) + "/extensions/unpacked@x",
                                             profile(p) + "/extensions/ok.xpi"}));
}

TEST_F(PrivacyScanTest, FirefoxProfileThatIsALinkGivesNothing)
{
    const std::string stash = v.home("Stash");
    v.write("Stash/extensions/a.xpi", "x");
    v.write("Stash/extensions.json",
            R"({"addons": [)" + addon("A", "1", macPathIn("linked.default", "extensions/a.xpi")) + "]}");
    v.mkdir(kProfiles);
    ASSERT_EQ(symlink(stash.c_str(), profile("linked.default").c_str()), 0);
    EXPECT_TRUE(PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()).empty());
}

TEST_F(PrivacyScanTest, FirefoxBadInputSkipsOnlyWhatCannotBeRead)
{
    const auto good = [&](const std::string& p) {
        v.write(profile(p) + "/extensions/g.xpi", "x");
        return addon("Good", "1", macPathIn(p, "extensions/g.xpi"));
    };
    const std::vector<std::pair<std::string, std::string>> databases = {
        {"malformed.default", R"({"addons": [)"},
        {"list.default", "[]"},
        {"addonsObject.default", R"({"addons": {"a": 1}})"},
        {"addonsText.default", R"({"addons": "none"})"},
        {"noAddons.default", R"({"schemaVersion": 35})"},
        {"deep.default", R"({"addons": )" + std::string(10000, '[') + std::string(10000, ']') + "}"},
    };
    for (const auto& [p, text] : databases) {
        v.write(profile(p) + "/extensions.json", text);
        useFirefoxProfile(p);
        EXPECT_EQ(firefoxNames(), std::vector<std::string>{}) << p;
    }

    const std::string p = "mixed.default";
    const std::string path = macPathIn(p, "extensions/g.xpi");
    v.write(profile(p) + "/extensions.json", R"({"addons": [
        7, "text", null, [],
        {"version": "1", "defaultLocale": "Name", "path": ")" + path + R"("},
        {"version": "1", "defaultLocale": {"name": 5}, "path": ")" + path + R"("},
        {"version": "1", "path": ")" + path + R"("},
        {"version": 1, "defaultLocale": {"name": "N"}, "path": ")" + path + R"("},
        {"defaultLocale": {"name": "N"}, "path": ")" + path + R"("},
        {"version": "1", "defaultLocale": {"name": "N"}, "path": 12},
        {"version": "1", "defaultLocale": {"name": "N"}, "path": null},
        {"version": "1", "defaultLocale": {"name": "N"}},
        {"version": "1", "defaultLocale": {"name": "N"}, "descriptor": {"a": 1}, "path": ")" + path + R"("},
        )" + good(p) + "]}");
    useFirefoxProfile(p);
    EXPECT_EQ(firefoxNames(), std::vector<std::string>{"Good 1"});
}

// ---- Safari ----

TEST_F(PrivacyScanTest, SafariListsEveryEntryUnfiltered)
{
    EXPECT_TRUE(PrivacyScan::getSafariExtensionList(env, safariBrowser()).empty());
    for (const char* name : {"One.safariextz", "Two.safariextz", "Extensions.plist"})
        v.write(std::string("Library/Safari/Extensions/") + name, "x");
    auto got = PrivacyScan::getSafariExtensionList(env, safariBrowser());
    std::sort(got.begin(), got.end());
    const std::string e = v.home("Library/Safari/Extensions/");
    EXPECT_EQ(got, (std::vector<std::string>{e + "Extensions.plist", e + "One.safariextz", e + "Two.safariextz"}));
}

} // namespace
} // namespace sweepora
