#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/files/PosixFileManager.h"
#include "support/RecordLookups.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sweepora {
namespace {

using test::itemNamed;
using test::itemNames;

const char* const kReset = "Reset Browsers Preferences to Defaults";

class BrowserExtensionsCategoryTest : public ::testing::Test {
protected:
    test::TempVolume v{"alice"};
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};

    std::string chrome(const std::string& rest) const
    {
        return v.home("Library/Application Support/Google/Chrome/" + rest);
    }
    std::string firefox(const std::string& rest) const
    {
        return v.home("Library/Application Support/Firefox/Profiles/" + rest);
    }
    void chromeExtension(const std::string& profile, const std::string& id, const std::string& version,
                         const std::string& name) const
    {
        v.write(chrome(profile + "/Extensions/" + id + "/" + version + "_0/manifest.json"),
                R"({"name": ")" + name + R"(", "version": ")" + version + R"("})");
    }
    // Each add-on is given as (name, version, file inside the profile); the file is created
    // unless its name starts with "gone".
    void firefoxProfile(const std::string& profile,
                        const std::vector<std::tuple<std::string, std::string, std::string>>& addons) const
    {
        v.mkdir(firefox(profile));
        std::string entries;
        for (const auto& [name, version, file] : addons) {
            if (!file.starts_with("gone"))
                v.write(firefox(profile + "/" + file), "x");
            if (!entries.empty())
                entries += ",";
            entries += R"({"version": ")" + version + R"(", "defaultLocale": {"name": ")" + name +
                       R"("}, "path": "/Users/alice/Library/Application Support/Firefox/Profiles/)" + profile + "/" +
                       file + R"("})";
        }
        v.write(firefox(profile + "/extensions.json"), R"({"addons": [)" + entries + "]}");
    }
};

TEST_F(BrowserExtensionsCategoryTest, WithNoBrowserOnlyTheResetRow)
{
    // Extension files of browsers that are not installed count for nothing.
    v.write("Library/Safari/Extensions/Orphan.safariextz", "x");
    chromeExtension("Default", "abc", "1.0", "Orphan");
    v.write(chrome("Local State"), R"({"profile": {"info_cache": {"Default": {"name": "Me"}}}})");
    const auto c = addBrowserExtensionsDetails(env);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Browser Extensions");
    EXPECT_EQ(c->size, "");
    ASSERT_TRUE(c->image);
    EXPECT_EQ(c->image->kind, ImageRef::Kind::Resource);
    EXPECT_EQ(c->image->name, "Browser_ext");
    EXPECT_EQ(c->check, CheckState::Ticked);
    EXPECT_EQ(c->enabled, true);
    EXPECT_EQ(c->kind, CategoryKind::Extensions);
    EXPECT_TRUE(c->grouped());
    EXPECT_FALSE(c->bytes);
    ASSERT_EQ(c->items.size(), 1u);
    const ScanItem& reset = *c->items[0];
    EXPECT_EQ(reset.name, kReset);
    EXPECT_EQ(test::pathsOf(reset), std::vector<std::string>{});
    EXPECT_EQ(reset.header, true);
    EXPECT_EQ(reset.check, CheckState::Ticked);
    EXPECT_TRUE(reset.enabled);
    EXPECT_EQ(reset.sizeText, "");
}

TEST_F(BrowserExtensionsCategoryTest, SafariWithOnlyItsOwnFilesShowsNoGroup)
{
    v.install("/Applications/Safari.app");
    v.write("Library/Safari/Extensions/Extensions.plist", "<plist/>");
    v.write("Library/Safari/Extensions/.DS_Store", "x");
    const auto c = addBrowserExtensionsDetails(env);
    EXPECT_EQ(itemNames(*c), std::vector<std::string>{kReset});
    EXPECT_EQ(test::pathsOf(itemNamed(*c, kReset)),
              std::vector<std::string>{v.home("Library/Safari/Configurations.plist.signed")}) << "listed, not tested";
}

TEST_F(BrowserExtensionsCategoryTest, AllThreeBrowsersGroupedUnderHeaders)
{
    v.install("/Applications/Safari.app");
    v.install("/Applications/Google Chrome.app");
    v.install("/Applications/Firefox.app");
    v.write("Library/Safari/Extensions/Ad Shield.safariextz", "x");
    v.write("Library/Safari/Extensions/Extensions.plist", "x");
    v.write(chrome("Local State"),
            R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}, "Profile 1": {"name": "Work"}}}})");
    chromeExtension("Default", "notes", "1.4", "Notes");
    chromeExtension("Default", "notes", "1.5", "Notes");
    chromeExtension("Profile 1", "notes", "1.5", "Notes");
    // Two profiles with "default" in their names, as a first start of Firefox makes them:
    // the add-ons and the preferences of the one its installs.ini names, only.
    firefoxProfile("a.default-release", {{"Tab Stash", "2.3", "extensions/tab@x.xpi"},
                                         {"Vanished", "1.0", "gone/extensions/old@x.xpi"}});
    firefoxProfile("b.default", {{"Badge", "1.0", "extensions/badge@x.xpi"}});
    v.write("Library/Application Support/Firefox/installs.ini",
            "[2656FF1E876E9973]\nDefault=Profiles/a.default-release\nLocked=1\n");

    const auto c = addBrowserExtensionsDetails(env);
    const auto got = itemNames(*c);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3),
              (std::vector<std::string>{"Safari Extensions", "Ad Shield", "Google Chrome Extensions"}));
    std::vector<std::string> chromeRows(got.begin() + 3, got.begin() + 6);
    std::sort(chromeRows.begin(), chromeRows.end());
    EXPECT_EQ(chromeRows, (std::vector<std::string>{"Notes v1.4 (Person 1)", "Notes v1.5 (Person 1)", "Notes v1.5 (Work)"}));
    EXPECT_EQ(got[6], "Firefox Extensions");
    EXPECT_EQ(got[7], "Tab Stash v2.3") << "a vanished add-on is not listed";
    EXPECT_EQ(got.back(), kReset);

    // Headers hold nothing; extension rows hold their one location.
    for (const char* header : {"Safari Extensions", "Google Chrome Extensions", "Firefox Extensions"}) {
        EXPECT_EQ(test::pathsOf(itemNamed(*c, header)), std::vector<std::string>{}) << header;
        EXPECT_EQ(itemNamed(*c, header).header, true) << header;
    }
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Ad Shield")),
              std::vector<std::string>{v.home("Library/Safari/Extensions/Ad Shield.safariextz")});
    EXPECT_EQ(itemNamed(*c, "Ad Shield").header, false);
    // Both versions remove the whole id folder.
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Notes v1.4 (Person 1)")),
              std::vector<std::string>{chrome("Default/Extensions/notes")});
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Notes v1.5 (Person 1)")),
              std::vector<std::string>{chrome("Default/Extensions/notes")});
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Notes v1.5 (Work)")),
              std::vector<std::string>{chrome("Profile 1/Extensions/notes")});
    EXPECT_EQ(test::pathsOf(itemNamed(*c, "Tab Stash v2.3")),
              std::vector<std::string>{firefox("a.default-release/extensions/tab@x.xpi")});

    // Every row ticked, enabled and without a size.
    for (const auto& item : c->items) {
        EXPECT_EQ(item->check, CheckState::Ticked) << item->name;
        EXPECT_TRUE(item->enabled) << item->name;
        EXPECT_EQ(item->sizeText, "") << item->name;
        EXPECT_FALSE(item->bytes) << item->name;
    }

    // Preferences: Safari's, each Chrome profile's in "Local State" order, then the three
    // files of the Firefox profile in use.
    EXPECT_EQ(test::pathsOf(itemNamed(*c, kReset)),
              (std::vector<std::string>{v.home("Library/Safari/Configurations.plist.signed"),
                                        chrome("Default/Preferences"), chrome("Profile 1/Preferences"),
                                        firefox("a.default-release/user.js"), firefox("a.default-release/xulstore.json"),
                                        firefox("a.default-release/prefs.js")}));
    EXPECT_EQ(itemNamed(*c, kReset).header, true);
}

TEST_F(BrowserExtensionsCategoryTest, ChromeAndFirefoxWithoutUsableProfiles)
{
    v.install("/Applications/Google Chrome.app");
    v.install("/Applications/Firefox.app");
    chromeExtension("Default", "abc", "1.0", "Ext");
    firefoxProfile("x.dev-edition", {{"Dev", "1.0", "extensions/dev@x.xpi"}});

    struct Case {
        std::optional<std::string> localState;
        std::vector<std::string> preferences;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}},  // never started: unreadable
        {"{broken", {}},
        {R"({"profile": {"info_cache": []}})", {}},
        {R"({"profile": {"info_cache": {"Default": {"name": "Me"}}}})", {chrome("Default/Preferences")}},
    };
    for (const auto& c : cases) {
        if (c.localState)
            v.write(chrome("Local State"), *c.localState);
        const auto category = addBrowserExtensionsDetails(env);
        // With no profile in use (no ini file, no "default" in a name) neither the Firefox
        // add-ons nor its preference files are listed.
        const auto got = itemNames(*category);
        EXPECT_EQ(std::find(got.begin(), got.end(), "Dev v1.0"), got.end());
        const bool chromeListed = std::find(got.begin(), got.end(), "Ext v1.0 (Me)") != got.end();
        EXPECT_EQ(chromeListed, !c.preferences.empty()) << c.localState.value_or("<none>");
        EXPECT_EQ(test::pathsOf(itemNamed(*category, kReset)), c.preferences) << c.localState.value_or("<none>");
    }
}

TEST_F(BrowserExtensionsCategoryTest, TheBuiltInFirefoxAddOnNeverBecomesARow)
{
    v.install("/Applications/Firefox.app");
    const std::string builtIn = "/Applications/Firefox.app/Contents/Resources/browser/features/screenshots@mozilla.org.xpi";
    v.write(builtIn, "x");
    v.write(firefox("p.default-release/extensions/mine@x.xpi"), "x");
    v.write(firefox("p.default-release/extensions.json"), R"({"addons": [
        {"version": "39.0", "defaultLocale": {"name": "Firefox Screenshots"}, "location": "app-builtin",
         "path": ")" + std::string(builtIn) + R"("},
        {"version": "1.0", "defaultLocale": {"name": "Mine"}, "location": "app-profile",
         "path": "/Users/alice/Library/Application Support/Firefox/Profiles/p.default-release/extensions/mine@x.xpi"}
    ]})");
    const auto c = addBrowserExtensionsDetails(env);
    EXPECT_EQ(itemNames(*c), (std::vector<std::string>{"Firefox Extensions", "Mine v1.0", kReset}));
    for (const auto& item : c->items)
        for (const auto& path : test::pathsOf(*item).value_or(std::vector<std::string>{}))
            EXPECT_EQ(path.find("Firefox.app"), std::string::npos) << path;
}

} // namespace
} // namespace sweepora
