// Which Firefox profile a scan puts first when there are several: a first start of Firefox 67
// and later makes an empty legacy profile (still marked Default=1) beside the one it uses, which
// installs.ini names. Each case lays out the ini files, and checks where the Firefox category's
// first items, its first history item, its adult-history row and its first add-ons come from, on
// the macOS volume and on the Linux home.

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserTable.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/files/PosixFileManager.h"
#include "core/scan/FileScanners.h"
#include "support/RecordLookups.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using test::itemNamed;
using test::itemNames;

// The two files a first start of firefox-esr 153 wrote in an empty home (make-fixtures).
std::string fixture(const char* name)
{
    return test::readAll(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name);
}

// The profile folder a "Path=" line of the fixture names whose value ends in `suffix`.
std::string fixtureProfile(const std::string& suffix)
{
    const std::string text = fixture("firefox-profiles.ini");
    for (std::size_t at = text.find("\nPath="); at != std::string::npos; at = text.find("\nPath=", at + 1)) {
        const std::string path = text.substr(at + 6, text.find('\n', at + 1) - at - 6);
        if (path.ends_with(suffix))
            return path;
    }
    return {};
}

const std::string kLegacy = fixtureProfile(".default");     // empty, Default=1
const std::string kInUse = fixtureProfile(".default-esr");  // the one firefox-esr uses
const std::string kWork = "k2.work";                        // a profile without "default" in its name
const char* const kInstall = "[Install3B6073811A6ABF12]";

// A home with Firefox installed and three profiles, each with its own cookies, history,
// preferences and one add-on named after it, in either layout.
class FirefoxHome {
public:
    explicit FirefoxHome(Layout layout) : layout_(layout)
    {
        if (layout == Layout::MacVolume) {
            mac_ = std::make_unique<test::TempVolume>("alice");
            mac_->install("/Applications/Firefox.app");
            mac_->grantHome(fm_);
        } else {
            linux_ = std::make_unique<test::TempLinuxHome>();
            linux_->addCommand("firefox-esr");
            linux_->grantHome(fm_);
        }
        for (const auto& name : {kLegacy, kInUse, kWork})
            makeProfile(profile(name));
        // What a link or an absolute path outside the Firefox folder would lead to.
        makeProfile("Documents/stolen.default");
    }

    [[nodiscard]] const Volume& volume() const { return mac_ ? mac_->volume() : linux_->volume(); }
    [[nodiscard]] std::string root() const { return mac_ ? mac_->root() : linux_->root(); }
    [[nodiscard]] std::string home(const std::string& relative) const { return volume().home(relative); }
    [[nodiscard]] FileManager& files() { return fm_; }

    // Home-relative: the folder the ini files lie in, and a profile folder.
    [[nodiscard]] std::string iniFolder() const
    {
        return layout_ == Layout::MacVolume ? "Library/Application Support/Firefox" : ".config/mozilla/firefox";
    }
    [[nodiscard]] std::string profile(const std::string& name) const { return iniFolder() + "/" + relative(name); }
    // A profile as an ini file names it: relative to the ini files' folder, or as a path of
    // the scanned volume.
    [[nodiscard]] std::string relative(const std::string& name) const
    {
        return layout_ == Layout::MacVolume ? "Profiles/" + name : name;
    }
    [[nodiscard]] std::string absolute(const std::string& homeRelative) const
    {
        return home(homeRelative).substr(root().size());
    }

    void write(const std::string& relative, std::string_view content) const
    {
        if (mac_)
            mac_->write(relative, content);
        else
            linux_->write(relative, content);
    }
    // The fixture's text with its profiles at their place in this layout.
    [[nodiscard]] std::string fromFixture(const char* name) const
    {
        std::string text = fixture(name);
        if (layout_ == Layout::MacVolume)
            for (const auto& profile : {kLegacy, kInUse})
                for (std::size_t at = text.find("=" + profile); at != std::string::npos;
                     at = text.find("=" + profile, at + 10 + profile.size()))
                    text.replace(at + 1, profile.size(), relative(profile));
        return text;
    }
    // The first listed profile whose name contains "default".
    [[nodiscard]] std::string firstListedDefault()
    {
        const std::string folder = home(parentPath(profile(kLegacy)));
        for (const auto& entry : fm_.contentsOfDirectory(folder))
            if (entry.find("default") != std::string::npos)
                return entry;
        return {};
    }

private:
    void makeProfile(const std::string& folder) const
    {
        const std::string name = lastPathComponent(folder);
        for (const char* file : {"cookies.sqlite", "places.sqlite", "prefs.js"})
            write(folder + "/" + file, name);
        write(folder + "/extensions/" + name + ".xpi", "x");
        write(folder + "/extensions.json", R"({"addons": [{"version": "1", "defaultLocale": {"name": "Add-on of )" +
                                               name + R"("}, "path": ")" + absolute(folder) + "/extensions/" + name +
                                               R"(.xpi"}]})");
    }

    Layout layout_;
    std::unique_ptr<test::TempVolume> mac_;
    std::unique_ptr<test::TempLinuxHome> linux_;
    PosixFileManager fm_;
};

std::string profilesIni(const std::string& installDefault, const std::string& defaultProfile, const FirefoxHome& h,
                        bool relative = true)
{
    std::string text;
    int n = 0;
    for (const auto& name : {kLegacy, kWork, kInUse}) {
        const std::string path = relative ? h.relative(name) : h.absolute(h.profile(name));
        text += "[Profile" + std::to_string(n++) + "]\nName=" + name + "\nIsRelative=" + (relative ? "1" : "0") +
                "\nPath=" + path + "\n" + (name == defaultProfile ? "Default=1\n" : "") + "\n";
    }
    text += "[General]\nStartWithLastProfile=1\nVersion=2\n\n";
    if (!installDefault.empty())
        text += std::string(kInstall) + "\nDefault=" + installDefault + "\nLocked=1\n";
    return text;
}

std::string installsIni(const std::string& path)
{
    return "[3B6073811A6ABF12]\nDefault=" + path + "\nLocked=1\n";
}

struct Case {
    const char* name;
    std::function<void(FirefoxHome&)> lay;
    std::string inUse;          // the profile read; "" for the first listed with "default" in its name
    const char* passedOver = nullptr;  // the ini file named in the log, and why
    const char* why = nullptr;
};

std::vector<Case> cases()
{
    // profiles.ini of a home where the work profile is the one in use: its install section
    // names it, Default=1 names the legacy one.
    const auto workInUse = [](FirefoxHome& h) {
        h.write(h.iniFolder() + "/profiles.ini", profilesIni(h.relative(kWork), kLegacy, h));
    };
    const std::string huge = "; " + std::string((1 << 20) + 100, 'x') + "\n";
    return {
        {"a first start: installs.ini names the esr profile, Default=1 the legacy one",
         [](FirefoxHome& h) {
             h.write(h.iniFolder() + "/installs.ini", h.fromFixture("firefox-installs.ini"));
             h.write(h.iniFolder() + "/profiles.ini", h.fromFixture("firefox-profiles.ini"));
         },
         kInUse},
        {"only profiles.ini, with its install section",
         [](FirefoxHome& h) { h.write(h.iniFolder() + "/profiles.ini", h.fromFixture("firefox-profiles.ini")); }, kInUse},
        {"only profiles.ini's Default=1",
         [](FirefoxHome& h) { h.write(h.iniFolder() + "/profiles.ini", profilesIni("", kWork, h)); }, kWork},
        {"Default=1 on a profile with IsRelative=0 and an absolute path",
         [](FirefoxHome& h) { h.write(h.iniFolder() + "/profiles.ini", profilesIni("", kWork, h, false)); }, kWork},
        {"no ini file: the first listed profile with \"default\" in its name", [](FirefoxHome&) {}, ""},
        {"installs.ini naming the profile by an absolute path of the volume",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.absolute(h.profile(kInUse))));
         },
         kInUse},
        {"installs.ini naming a folder outside the Firefox folder",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.absolute("Documents/stolen.default")));
         },
         kWork},
        {"installs.ini naming the profile by this computer's path, not the volume's",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.home(h.profile(kInUse))));
         },
         kWork},
        {"installs.ini naming a path with \"..\" that would lead to a profile",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative(kWork) + "/../" + kInUse));
         },
         kWork},
        {"installs.ini naming a link to a folder outside",
         [=](FirefoxHome& h) {
             workInUse(h);
             fs::create_directory_symlink(h.home("Documents/stolen.default"), h.home(h.profile("link.default-release")));
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative("link.default-release")));
         },
         kWork},
        {"installs.ini naming a profile below a folder that is a link",
         [=](FirefoxHome& h) {
             workInUse(h);
             fs::create_directory_symlink(h.home("Documents"), h.home(h.profile("linked")));
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative("linked/stolen.default")));
         },
         kWork},
        {"installs.ini naming a folder that is not there",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative("gone.default-release")));
         },
         kWork},
        {"installs.ini over 1 MiB",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative(kInUse)) + huge);
         },
         kWork, "installs.ini", "larger than 1 MiB"},
        {"installs.ini with a NUL byte",
         [=](FirefoxHome& h) {
             workInUse(h);
             h.write(h.iniFolder() + "/installs.ini", installsIni(h.relative(kInUse)) + std::string(1, '\0'));
         },
         kWork, "installs.ini", "NUL"},
        {"profiles.ini over 1 MiB",
         [=](FirefoxHome& h) { h.write(h.iniFolder() + "/profiles.ini", profilesIni(h.relative(kWork), kWork, h) + huge); },
         "", "profiles.ini", "larger than 1 MiB"},
        {"profiles.ini in UTF-16, not text",
         [=](FirefoxHome& h) {
             std::string utf16 = "\xFF\xFE";
             for (const char c : profilesIni(h.relative(kWork), kWork, h))
                 utf16 += std::string{c, '\0'};
             h.write(h.iniFolder() + "/profiles.ini", utf16);
         },
         "", "profiles.ini", "not UTF-8 text"},
    };
}

// The path of the first item of `category` named `name`, or `name` and a profile's name in
// brackets: its "Path", else its first "AllList" path; "" without such an item.
std::string pathOf(const ScanCategory& category, const std::string& name)
{
    for (const auto& item : category.items) {
        if (item->name != name && !item->name.starts_with(name + " ("))
            continue;
        if (const auto database = test::databaseOf(*item))
            return *database;
        const auto files = test::pathsOf(*item);
        return files && !files->empty() ? files->front() : std::string();
    }
    return {};
}

TEST(ProfileInUse, TheIniFilesChooseTheProfileOnBothLayouts)
{
    ASSERT_FALSE(kLegacy.empty());
    ASSERT_FALSE(kInUse.empty());
    for (const Layout layout : {Layout::MacVolume, Layout::LinuxHome}) {
        for (const auto& c : cases()) {
            SCOPED_TRACE(std::string(layout == Layout::MacVolume ? "macOS volume: " : "Linux home: ") + c.name);
            FirefoxHome h(layout);
            c.lay(h);
            CapturingLog log;
            const ScanEnv env{h.volume(), h.files(), &log};
            const std::string inUse = c.inUse.empty() ? h.firstListedDefault() : c.inUse;
            const std::string folder = h.home(h.profile(inUse));

            const auto firefox = browserDetails(env, firefoxBrowser());
            ASSERT_TRUE(firefox);
            ASSERT_FALSE(firefox->items.empty());
            EXPECT_TRUE(firefox->items.front()->name.starts_with("Cookies")) << "the profile's items come first";
            EXPECT_EQ(pathOf(*firefox, "Cookies"), folder + "/cookies.sqlite");
            EXPECT_EQ(pathOf(*firefox, "History"), folder + "/places.sqlite");
            if (layout == Layout::LinuxHome) {
                EXPECT_EQ(pathOf(*firefox, "Browser Caches"), h.home(".cache/mozilla/firefox/" + inUse));
            }

            const auto adult = addAdultContent(env);
            EXPECT_EQ(pathOf(*adult, "Firefox Adult History"), folder + "/places.sqlite");

            const auto extensions = addBrowserExtensionsDetails(env);
            std::vector<std::string> addOns;
            for (const auto& name : itemNames(*extensions))
                if (name.starts_with("Add-on of "))
                    addOns.push_back(name);
            ASSERT_FALSE(addOns.empty());
            EXPECT_TRUE(addOns.front().starts_with("Add-on of " + inUse + " v1")) << addOns.front();
            const auto preferences =
                test::pathsOf(itemNamed(*extensions, "Reset Browsers Preferences to Defaults")).value_or(std::vector<std::string>{});
            const auto firstPrefs = std::find_if(preferences.begin(), preferences.end(),
                                                 [](const std::string& p) { return p.ends_with("/prefs.js"); });
            ASSERT_NE(firstPrefs, preferences.end());
            EXPECT_EQ(*firstPrefs, folder + "/prefs.js");

            std::vector<std::string> passedOver;
            for (const auto& line : log.lines())
                if (line.starts_with("Passed over "))
                    passedOver.push_back(line);
            if (!c.passedOver) {
                EXPECT_EQ(passedOver, std::vector<std::string>{});
                continue;
            }
            EXPECT_FALSE(passedOver.empty()) << "the file passed over is named in the log";
            for (const auto& line : passedOver) {
                EXPECT_NE(line.find(h.home(h.iniFolder() + "/" + c.passedOver)), std::string::npos) << line;
                EXPECT_NE(line.find(c.why), std::string::npos) << line;
            }
        }
    }
}

} // namespace
} // namespace sweepora
