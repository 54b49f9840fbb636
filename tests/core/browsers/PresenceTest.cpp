/*
 * Checks how an installed browser and its profiles are found on a temporary macOS volume. Presence
 * is judged by what lies at the bundle path, Chrome profiles come from the JSON in Local State,
 * and the Firefox profile in use is picked from the folder listing when no ini file names one. The
 * tests build up files step by step and ask again after each change, so the order of writes and
 * checks within a test matters.
 */
#include "core/files/PosixFileManager.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/Presence.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

// env is made from v and fm, so both must stay declared before it.
class PresenceTest : public ::testing::Test {
protected:
    test::TempVolume v;
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};
    std::string localState() const { return "Library/Application Support/Google/Chrome/Local State"; }
};

TEST_F(PresenceTest, AnythingAtTheBundlePathCounts)
{
    EXPECT_FALSE(isInstalled(env, safariBrowser()));
    // A plain file is enough, since the check does not ask for a folder or look inside.
    v.write("/Applications/Safari.app", "not a bundle");
    EXPECT_TRUE(isInstalled(env, safariBrowser()));
    v.mkdir("/Applications/Firefox.app");
    EXPECT_TRUE(isApplicationPresent(env, "/Applications/Firefox.app"));
    EXPECT_EQ(bundlePathOf(env, layoutOf(firefoxBrowser()).bundlePath), v.root() + "/Applications/Firefox.app");
}

TEST_F(PresenceTest, ChromeProfilesDistinguishUnreadableFromEmpty)
{
    // No value means the file could not be read; a value holding an empty list means it was read
    // but named no profile. Callers can tell the two apart.
    EXPECT_FALSE(localStateProfiles(env, chromeBrowser())) << "no Local State: unreadable";
    v.write(localState(), "");
    ASSERT_TRUE(localStateProfiles(env, chromeBrowser()));
    EXPECT_TRUE(localStateProfiles(env, chromeBrowser())->empty()) << "empty file: not JSON, an empty list";
}

TEST_F(PresenceTest, ChromeProfilesFromLocalStateCases)
{
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> profiles;
    };
    // 100000 nested arrays: a parser that recursed once per level without a limit could run out of
    // stack. It is declared before the cases because one of them keeps its c_str() pointer.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::vector<Case> cases = {
        {"not json", {}},
        {"[1,2]", {}},
        {R"({"profile": []})", {}},
        {R"({"profile": {"info_cache": []}})", {}},
        {R"({"profile": {"info_cache": {}}})", {}},
        {R"({"profile": {"info_cache": {"Default": {"name": "Me"}, "Profile 2": {"name": "Work"}, "Profile 3": {"name": "Kids"}}}})",
         {{"Default", "Me"}, {"Profile 2", "Work"}, {"Profile 3", "Kids"}}},
        // A name that is not text shows the folder name.
        {R"({"profile": {"info_cache": {"Default": {"name": 7}, "P": []}}})", {{"Default", "Default"}, {"P", "P"}}},
        // Folder names that would leave the Chrome folder are not profiles.
        {R"({"profile": {"info_cache": {"..": {"name": "x"}, "../../Documents": {"name": "y"}, "a/b": {}, "": {}, "Ok": {"name": "z"}}}})",
         {{"Ok", "z"}}},
        {deep.c_str(), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& p : chromeProfilesFromLocalState(c.text))
            got.emplace_back(p.directoryName, p.displayName);
        // The order of profiles counts as well as their names. The message is cut to 80 characters
        // so that the nested case does not print 200000.
        EXPECT_EQ(got, c.profiles) << std::string(c.text).substr(0, 80);
    }
}

TEST_F(PresenceTest, FirefoxWithoutIniFilesUsesTheFirstListedDefault)
{
    const std::string profiles = "Library/Application Support/Firefox/Profiles";
    EXPECT_FALSE(profileInUse(env, firefoxBrowser())) << "no profiles folder";
    v.mkdir(profiles + "/abc.Default");
    v.mkdir(profiles + "/xyz.DEFAULT-release");
    EXPECT_FALSE(profileInUse(env, firefoxBrowser())) << "the match is case-sensitive";

    v.mkdir(profiles + "/k1.default-release");
    v.write(profiles + "/k2.default", "a file counts too");
    // Whichever the listing returns first wins.
    std::string first;
    // Directory order is not fixed, so the expected name is found by walking the same listing: it
    // may be k1.default-release or k2.default, while abc.Default and xyz.DEFAULT-release never
    // match.
    for (const auto& name : fm.contentsOfDirectory(v.home(profiles)))
        if (name.find("default") != std::string::npos) {
            first = name;
            break;
        }
    EXPECT_EQ(profileInUse(env, firefoxBrowser()), v.home(profiles + "/" + first));
}

} // namespace
} // namespace sweepora
