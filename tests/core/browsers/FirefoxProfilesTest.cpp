// Every profile of a Firefox-made browser (Firefox, LibreWolf, Thunderbird) on both layouts:
// the one in use first, each of several named in its items, its "Adult History" row and its
// add-ons; a data folder of one profile as it always was; and what a profiles.ini or an
// installs.ini may hold that is no profile (a folder outside, "..", a link, a missing folder, a
// folder named twice, a huge or binary file): left out with its reason, nothing outside the
// home read, the scan run to its end.

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/Presence.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/files/PosixFileManager.h"
#include "core/scan/FileScanners.h"
#include "core/steps/ScanSteps.h"
#include "support/RecordLookups.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

// A browser of the family in one layout: where its ini files lie and how they name a profile.
struct Place {
    const char* what;
    const Browser& (*entry)();
    Layout layout;
    const char* iniFolder;      // home-relative
    const char* profilesBelow;  // what the ini files put before a profile's folder name
    const char* install;        // the bundle (macOS volume) or the command (Linux home)
    const char* itemName;       // an item of each profile
};

const Place kPlaces[] = {
    {"Firefox on a macOS volume", firefoxBrowser, Layout::MacVolume, "Library/Application Support/Firefox",
     "Profiles/", "/Applications/Firefox.app", "Cookies"},
    {"Firefox in a Linux home", firefoxBrowser, Layout::LinuxHome, ".config/mozilla/firefox", "", "firefox-esr",
     "Cookies"},
    {"LibreWolf on a macOS volume", libreWolfBrowser, Layout::MacVolume, "Library/Application Support/LibreWolf",
     "Profiles/", "/Applications/LibreWolf.app", "Cookies"},
    {"LibreWolf in a Linux home", libreWolfBrowser, Layout::LinuxHome, ".librewolf", "", "librewolf", "Cookies"},
    {"Thunderbird in a Linux home", thunderbirdMail, Layout::LinuxHome, ".thunderbird", "", "thunderbird",
     "Mail Cache Files"},
};

// The three profiles: the one installs.ini names, and two more.
const std::string kInUse = "a1.default-release";
const std::string kWork = "b2.work";
const std::string kHome = "c3.home";

class Home {
public:
    explicit Home(const Place& place) : place_(place)
    {
        if (place.layout == Layout::MacVolume) {
            mac_ = std::make_unique<test::TempVolume>("alice");
            mac_->install(place.install);
            mac_->grantHome(fm_);
        } else {
            linux_ = std::make_unique<test::TempLinuxHome>();
            linux_->addCommand(place.install);
            linux_->grantHome(fm_);
        }
        for (const auto& name : {kInUse, kWork, kHome})
            makeProfile(profile(name));
        makeProfile("Documents/outside.profile");
    }

    [[nodiscard]] const Volume& volume() const { return mac_ ? mac_->volume() : linux_->volume(); }
    [[nodiscard]] FileManager& files() { return fm_; }
    [[nodiscard]] std::string home(const std::string& relative) const { return volume().home(relative); }
    [[nodiscard]] std::string root() const { return mac_ ? mac_->root() : linux_->root(); }

    // A profile's folder, home-relative, and as the ini files name it.
    [[nodiscard]] std::string profile(const std::string& name) const
    {
        return std::string(place_.iniFolder) + "/" + place_.profilesBelow + name;
    }
    [[nodiscard]] std::string named(const std::string& name) const { return place_.profilesBelow + name; }
    // A home-relative path as a path of the scanned volume, as an ini file may name it.
    [[nodiscard]] std::string absolute(const std::string& relative) const
    {
        return home(relative).substr(root().size());
    }

    void write(const std::string& relative, std::string_view content) const
    {
        if (mac_)
            mac_->write(relative, content);
        else
            linux_->write(relative, content);
    }
    void writeIni(const char* file, std::string_view content) const
    {
        write(std::string(place_.iniFolder) + "/" + file, content);
    }

private:
    void makeProfile(const std::string& folder) const
    {
        const std::string name = lastPathComponent(folder);
        write(folder + "/cookies.sqlite", name);
        write(folder + "/prefs.js", name);
        write(folder + "/extensions/" + name + ".xpi", "x");
        write(folder + "/extensions.json", R"({"addons": [{"version": "1", "defaultLocale": {"name": "Add-on of )" +
                                               name + R"("}, "path": ")" + absolute(folder) + "/extensions/" + name +
                                               R"(.xpi"}]})");
    }

    const Place& place_;
    std::unique_ptr<test::TempVolume> mac_;
    std::unique_ptr<test::TempLinuxHome> linux_;
    PosixFileManager fm_;
};

// A "[ProfileN]" section.
std::string section(int n, const std::string& name, const std::string& path, bool isDefault = false)
{
    return "[Profile" + std::to_string(n) + "]\nName=" + name + "\nIsRelative=" + (path.starts_with('/') ? "0" : "1") +
           "\nPath=" + path + "\n" + (isDefault ? "Default=1\n" : "") + "\n";
}

// profiles.ini listing the work and home profiles before the one in use, with Default=1 on the
// work one (an older version's choice), and what `more` adds.
std::string threeProfiles(const Home& h, const std::string& more = {})
{
    return section(0, "work", h.named(kWork), true) + section(1, "home", h.named(kHome)) +
           section(2, "default-release", h.named(kInUse)) + more + "[General]\nStartWithLastProfile=1\nVersion=2\n";
}

std::string installs(const Home& h)
{
    return "[3B6073811A6ABF12]\nDefault=" + h.named(kInUse) + "\nLocked=1\n";
}

struct Profile {
    std::string folder;  // the profile's folder name
    std::string name;    // what its items show in brackets ("": nothing)
};

struct Case {
    const char* what;
    std::function<void(Home&)> lay;
    std::vector<Profile> expected;
    const char* logged = nullptr;  // a part of the line that says why something was left out
};

const std::string kHuge = "; " + std::string((1 << 20) + 100, 'x') + "\n";

std::vector<Case> cases()
{
    const std::vector<Profile> all = {{kInUse, "default-release"}, {kWork, "work"}, {kHome, "home"}};
    const std::vector<Profile> inUseAlone = {{kInUse, ""}};
    return {
        {"three profiles: the one installs.ini names first, then profiles.ini's order",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h));
             h.writeIni("installs.ini", installs(h));
         },
         all},
        {"one profile: its items carry no name",
         [](Home& h) { h.writeIni("profiles.ini", section(0, "default-release", h.named(kInUse), true)); },
         inUseAlone},
        {"no profiles.ini: the first entry with \"default\" in its name, alone", [](Home&) {}, inUseAlone},
        {"without installs.ini Default=1 names the one in use",
         [](Home& h) { h.writeIni("profiles.ini", threeProfiles(h)); },
         {{kWork, "work"}, {kHome, "home"}, {kInUse, "default-release"}}},
        {"a section naming a folder outside the data folder",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h, section(3, "stolen", h.absolute("Documents/outside.profile"))));
             h.writeIni("installs.ini", installs(h));
         },
         all, "lies outside"},
        {"a section whose path climbs out with \"..\"",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h, section(3, "up", h.named(kWork) + "/../" + kHome)));
             h.writeIni("installs.ini", installs(h));
         },
         all, "holds \"..\""},
        {"a section naming a link to a folder outside",
         [](Home& h) {
             fs::create_directory_symlink(h.home("Documents/outside.profile"), h.home(h.profile("linked.profile")));
             h.writeIni("profiles.ini", threeProfiles(h, section(3, "linked", h.named("linked.profile"))));
             h.writeIni("installs.ini", installs(h));
         },
         all, "a link"},
        {"a section naming a folder that is not there",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h, section(3, "gone", h.named("gone.profile"))));
             h.writeIni("installs.ini", installs(h));
         },
         all, "not there"},
        {"a profile named twice, once as a path of the volume",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h, section(3, "again", h.absolute(h.profile(kHome)))));
             h.writeIni("installs.ini", installs(h));
         },
         all, "an earlier section names the same folder"},
        {"profiles.ini over 1 MiB: the profile in use alone",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h) + kHuge);
             h.writeIni("installs.ini", installs(h));
         },
         inUseAlone, "larger than 1 MiB"},
        {"profiles.ini with a NUL byte: the profile in use alone",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h) + std::string(1, '\0'));
             h.writeIni("installs.ini", installs(h));
         },
         inUseAlone, "NUL"},
        {"installs.ini over 1 MiB: Default=1 names the one in use",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h));
             h.writeIni("installs.ini", installs(h) + kHuge);
         },
         {{kWork, "work"}, {kHome, "home"}, {kInUse, "default-release"}}, "larger than 1 MiB"},
        {"installs.ini not UTF-8: Default=1 names the one in use",
         [](Home& h) {
             h.writeIni("profiles.ini", threeProfiles(h));
             h.writeIni("installs.ini", installs(h) + "\xC3\x28");
         },
         {{kWork, "work"}, {kHome, "home"}, {kInUse, "default-release"}}, "not UTF-8"},
    };
}

// `name` with the profile's name in brackets, as its items show it.
std::string shown(const std::string& name, const Profile& profile)
{
    return profile.name.empty() ? name : name + " (" + profile.name + ")";
}

std::vector<std::string> namesStartingWith(const ScanCategory& category, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& item : category.items)
        if (item->name == prefix || item->name.starts_with(prefix + " ("))
            names.push_back(item->name);
    return names;
}

TEST(FirefoxProfiles, EveryProfileTheOneInUseFirstOnBothLayouts)
{
    for (const Place& place : kPlaces) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(place.what) + ": " + c.what);
            Home h(place);
            c.lay(h);
            CapturingLog log;
            const ScanEnv env{h.volume(), h.files(), &log};
            const Browser& browser = place.entry();

            const auto profiles = profileFoldersOf(env, browser);
            ASSERT_TRUE(profiles);
            std::vector<std::string> folders, expectedFolders;
            for (const auto& profile : *profiles)
                folders.push_back(profile.folder);
            for (const auto& profile : c.expected)
                expectedFolders.push_back(h.home(h.profile(profile.folder)));
            EXPECT_EQ(folders, expectedFolders);

            // Each profile's items carry its name when there are several.
            const auto category = place.entry == thunderbirdMail ? addMailAppDetails(env) : browserDetails(env, browser);
            ASSERT_TRUE(category);
            std::vector<std::string> expectedNames;
            for (const auto& profile : c.expected)
                expectedNames.push_back(shown(place.itemName, profile));
            EXPECT_EQ(namesStartingWith(*category, place.itemName), expectedNames);

            if (browser.role == EntryRole::Browser) {
                std::vector<std::string> cookies, histories, expectedCookies, expectedHistories;
                for (const auto& item : category->items) {
                    if (item->name.starts_with("Cookies") && test::pathsOf(*item))
                        cookies.push_back(test::pathsOf(*item)->front());
                    if ((item->history() && item->history()->rows == HistoryRows::All))
                        histories.push_back(item->name + " " + test::databaseOf(*item).value_or(""));
                }
                for (const auto& profile : c.expected) {
                    expectedCookies.push_back(h.home(h.profile(profile.folder) + "/cookies.sqlite"));
                    expectedHistories.push_back(shown("History", profile) + " " +
                                                h.home(h.profile(profile.folder) + "/places.sqlite"));
                }
                EXPECT_EQ(cookies, expectedCookies);
                EXPECT_EQ(histories, expectedHistories);

                // The adult-history rows: the first one's name as it always was, the others'
                // with their profile's.
                std::vector<std::string> rows, expectedRows;
                const auto adult = addAdultContent(env);
                for (const auto& item : adult->items)
                    if (item->browser == &browser)
                        rows.push_back(item->name + " " + test::databaseOf(*item).value_or(""));
                for (std::size_t i = 0; i < c.expected.size(); ++i)
                    expectedRows.push_back((i == 0 ? std::string(browser.adultHistoryName)
                                                   : shown(browser.adultHistoryName, c.expected[i])) +
                                           " " + h.home(h.profile(c.expected[i].folder) + "/places.sqlite"));
                EXPECT_EQ(rows, expectedRows);

                std::vector<std::string> addOns, expectedAddOns;
                const auto extensions = addBrowserExtensionsDetails(env);
                for (const auto& item : extensions->items)
                    if (item->name.starts_with("Add-on of "))
                        addOns.push_back(item->name);
                for (const auto& profile : c.expected)
                    expectedAddOns.push_back(shown("Add-on of " + profile.folder + " v1", profile));
                EXPECT_EQ(addOns, expectedAddOns);
            }

            if (c.logged) {
                bool said = false;
                for (const auto& line : log.lines())
                    said = said || line.find(c.logged) != std::string::npos;
                EXPECT_TRUE(said) << "the log says why: " << c.logged;
            }

            // The whole scan runs to its end, and names nothing outside the home.
            const auto steps = scanStepsFor(place.layout);
            ScanCategoryPtr last;
            for (const auto& step : steps)
                if (auto scanned = step.run(env)) {
                    last = scanned;
                    for (const auto& item : scanned->items)
                        for (const auto& path : test::pathsOf(*item).value_or(std::vector<std::string>{}))
                            EXPECT_TRUE(path.starts_with(h.home("") + "/") && path.find("outside.profile") == std::string::npos &&
                                        path.find("linked.profile") == std::string::npos)
                                << scanned->name << "/" << item->name << ": " << path;
                }
            ASSERT_TRUE(last);
            EXPECT_TRUE(last->isPromotionRow());
        }
    }
}

} // namespace
} // namespace sweepora
