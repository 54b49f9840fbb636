// The Chromium family's entries (Chrome's Beta, Dev and Canary, Brave, Edge, Vivaldi, Opera),
// each from a profile in the layout Debian's chromium writes (the schemas under
// tests/fixtures/profiles), laid out where that browser keeps it on a macOS volume and in a
// Linux home: its category after Chromium's, its items, caches, adult-history row and
// extensions; a clean of it; and the running-browser guard stopping that clean while it runs.

#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/BrowserTable.h"
#include "core/clean/BrowserGuard.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/FileCleanSink.h"
#include "core/files/PosixFileManager.h"
#include "core/scan/FileScanners.h"
#include "core/steps/ScanSteps.h"
#include "support/CookieFixtures.h"
#include "support/ProcessTable.h"
#include "support/RecordLookups.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace sweepora {
namespace {

namespace fs = std::filesystem;

// Where one member keeps its data in each layout, home-relative, and how it runs.
struct Member {
    const Browser& (*entry)();
    const char* bundle;       // macOS
    const char* macData;
    const char* macCaches;
    const char* command;      // Linux
    const char* linuxData;
    const char* linuxCaches;
    const char* linuxProgram; // what /proc/PID/exe names while it runs
    const char* macProcess;   // the bundle's executable
    const char* profile;      // its first profile's folder below the data folder ("" : the data folder)
};

const Member kMembers[] = {
    {chromeBetaBrowser, "/Applications/Google Chrome Beta.app", "Library/Application Support/Google/Chrome Beta",
     "Library/Caches/Google/Chrome Beta", "google-chrome-beta", ".config/google-chrome-beta", ".cache/google-chrome-beta",
     "/opt/google/chrome-beta/chrome", "Google Chrome Beta", "Default"},
    {chromeDevBrowser, "/Applications/Google Chrome Dev.app", "Library/Application Support/Google/Chrome Dev",
     "Library/Caches/Google/Chrome Dev", "google-chrome-unstable", ".config/google-chrome-unstable",
     ".cache/google-chrome-unstable", "/opt/google/chrome-unstable/chrome", "Google Chrome Dev", "Default"},
    {chromeCanaryBrowser, "/Applications/Google Chrome Canary.app", "Library/Application Support/Google/Chrome Canary",
     "Library/Caches/Google/Chrome Canary", "google-chrome-canary", ".config/google-chrome-canary",
     ".cache/google-chrome-canary", "/opt/google/chrome-canary/chrome", "Google Chrome Canary", "Default"},
    {braveBrowser, "/Applications/Brave Browser.app", "Library/Application Support/BraveSoftware/Brave-Browser",
     "Library/Caches/BraveSoftware/Brave-Browser", "brave-browser", ".config/BraveSoftware/Brave-Browser",
     ".cache/BraveSoftware/Brave-Browser", "/opt/brave.com/brave/brave", "Brave Browser", "Default"},
    {edgeBrowser, "/Applications/Microsoft Edge.app", "Library/Application Support/Microsoft Edge",
     "Library/Caches/Microsoft Edge", "microsoft-edge", ".config/microsoft-edge", ".cache/microsoft-edge",
     "/opt/microsoft/msedge/msedge", "Microsoft Edge", "Default"},
    {vivaldiBrowser, "/Applications/Vivaldi.app", "Library/Application Support/Vivaldi", "Library/Caches/Vivaldi",
     "vivaldi", ".config/vivaldi", ".cache/vivaldi", "/opt/vivaldi/vivaldi-bin", "Vivaldi", "Default"},
    {operaBrowser, "/Applications/Opera.app", "Library/Application Support/com.operasoftware.Opera",
     "Library/Caches/com.operasoftware.Opera", "opera", ".config/opera", ".cache/opera",
     "/usr/lib/x86_64-linux-gnu/opera/opera", "Opera", ""},
};

// A home in one layout with one member installed.
class Home {
public:
    Home(Layout layout, const Member& member) : layout_(layout), member_(member)
    {
        if (layout == Layout::MacVolume) {
            mac_ = std::make_unique<test::TempVolume>("alice");
            mac_->install(member.bundle);
            mac_->grantHome(fm_);
        } else {
            linux_ = std::make_unique<test::TempLinuxHome>();
            linux_->addCommand(member.command);
            linux_->grantHome(fm_);
        }
    }

    [[nodiscard]] const Volume& volume() const { return mac_ ? mac_->volume() : linux_->volume(); }
    [[nodiscard]] PosixFileManager& files() { return fm_; }
    [[nodiscard]] std::string home(const std::string& relative) const { return volume().home(relative); }
    [[nodiscard]] std::string data() const { return home(layout_ == Layout::MacVolume ? member_.macData : member_.linuxData); }
    [[nodiscard]] std::string profile() const { return joinPath(data(), member_.profile); }
    // Where the profile's disk cache lies: below the caches folder by the profile's folder name.
    [[nodiscard]] std::string cache() const
    {
        return joinPath(home(layout_ == Layout::MacVolume ? member_.macCaches : member_.linuxCaches), member_.profile);
    }

private:
    Layout layout_;
    const Member& member_;
    std::unique_ptr<test::TempVolume> mac_;
    std::unique_ptr<test::TempLinuxHome> linux_;
    PosixFileManager fm_;
};

void writeFile(const std::string& path, std::string_view content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The databases of Debian's chromium, with one adult page and one other in the history, one
// cookie, the "Local State" naming the profile (beside Opera's, which names none), an extension
// and a disk cache entry.
void writeProfile(const Home& h, bool named)
{
    writeFile(joinPath(h.data(), "Local State"),
              named ? R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})" : R"({"browser": {}})");
    const std::string f = h.profile();
    fs::create_directories(f);
    {
        const test::Db history(joinPath(f, "History"));
        history.exec(test::profileFixture("chrome-History"));
        history.addVisit(kChromeHistoryTables, history.addUrl(kChromeHistoryTables, "https://www.pornhub.com/view"));
        history.addVisit(kChromeHistoryTables, history.addUrl(kChromeHistoryTables, "https://news.example.org/"));
    }
    for (const char* store : {"Favicons", "Top Sites", "Shortcuts", "Network Action Predictor"})
        test::Db(joinPath(f, store))
            .exec(test::profileFixture(std::string("chrome-") +
                                       (std::string(store) == "Top Sites"                  ? "TopSites"
                                        : std::string(store) == "Network Action Predictor" ? "NetworkActionPredictor"
                                                                                           : store)));
    test::writeChromeCookies(joinPath(f, "Cookies"), {".example.org"}, 3000);
    writeFile(joinPath(f, "Preferences"), R"({"homepage": "https://example.org/"})");
    writeFile(joinPath(f, "Extensions/abcdefghijklmnop/1.0_0/manifest.json"), R"({"name": "Helper", "version": "1.0"})");
    writeFile(joinPath(h.cache(), "Cache/Cache_Data/data_0"), std::string(4000, 'c'));
}

std::map<std::string, ScanCategoryPtr> scanned(const ScanEnv& env, std::vector<std::string>* order = nullptr)
{
    std::map<std::string, ScanCategoryPtr> categories;
    for (const auto& step : scanStepsFor(env.volume.layout()))
        if (auto category = step.run(env)) {
            if (order)
                order->push_back(category->name);
            categories[category->name] = category;
        }
    return categories;
}

bool holds(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(ChromiumFamily, EachMemberIsListedCleanedAndGuardedOnBothLayouts)
{
    for (const Layout layout : {Layout::MacVolume, Layout::LinuxHome}) {
        for (const Member& member : kMembers) {
            const Browser& browser = member.entry();
            SCOPED_TRACE(std::string(layout == Layout::MacVolume ? "macOS volume: " : "Linux home: ") +
                         browser.categoryName);
            Home h(layout, member);
            const bool named = *member.profile != '\0';
            writeProfile(h, named);
            const ScanEnv env{h.volume(), h.files()};

            std::vector<std::string> order;
            const auto categories = scanned(env, &order);
            ASSERT_TRUE(categories.count(browser.categoryName));
            EXPECT_EQ(order.front(), browser.categoryName) << "the only browser installed";
            const ScanCategory& category = *categories.at(browser.categoryName);
            EXPECT_EQ(category.browser, &browser);

            // Chrome's items, named after the profile (Opera's one profile has no name).
            const std::string suffix = named ? " (Person 1)" : "";
            const auto names = test::itemNames(category);
            for (const char* item : {"Cookies", "Visited Links", "History", "Login Data", "LastSession",
                                     "User preferences", "Favicons", "Top Sites", "Local Storage"})
                EXPECT_TRUE(holds(names, item + suffix)) << item + suffix;
            EXPECT_EQ(test::pathsOf(test::itemNamed(category, "Cookies" + suffix))->front(), joinPath(h.profile(), "Cookies"));
            EXPECT_TRUE(holds(*test::pathsOf(test::itemNamed(category, "History" + suffix)), joinPath(h.profile(), "History")));
            const auto& caches = test::itemNamed(category, "Browser Caches");
            EXPECT_GE(*caches.bytes, 4000) << "its disk cache, where the layout keeps it";
            EXPECT_GE(*test::itemNamed(category, "Cookies" + suffix).bytes, 3000);

            // Its adult-history row and its extensions.
            const auto adult = categories.at("Adult History");
            ASSERT_EQ(adult->items.size(), 1u);
            EXPECT_EQ(adult->items[0]->name, browser.adultHistoryName);
            EXPECT_EQ(test::databaseOf(*adult->items[0]), joinPath(h.profile(), "History"));
            EXPECT_EQ(adult->items[0]->browser, &browser);
            const auto extensions = test::itemNames(*categories.at("Browser Extensions"));
            EXPECT_TRUE(holds(extensions, browser.extensionsHeader));
            EXPECT_TRUE(holds(extensions, "Helper v1.0" + suffix));
            EXPECT_TRUE(holds(*test::pathsOf(test::itemNamed(*categories.at("Browser Extensions"), "Reset Browsers Preferences to Defaults")),
                              joinPath(h.profile(), "Preferences")));

            // While it runs, the guard stops a clean of its category or of the adult history.
            test::ProcessTable table;
            table.addProgram(layout == Layout::MacVolume ? std::string("/Applications/") + member.bundle +
                                                               "/Contents/MacOS/" + member.macProcess
                                                         : member.linuxProgram);
            ProcWorkspace workspace(browserApplicationNames(), table.folder());
            EXPECT_EQ(workspace.launchedApplicationNames(), std::vector<std::string>{browser.runningName});
            CapturingLog log;
            for (const char* selected : {browser.categoryName, kAdultHistoryCategoryName}) {
                test::EventLog events;
                test::RecordingGuardFrontEnd frontEnd(events);
                EXPECT_FALSE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(selected)}, frontEnd, workspace,
                                                             h.volume(), log))
                    << selected;
                ASSERT_EQ(frontEnd.panel.size(), 1u) << selected;
                EXPECT_EQ(frontEnd.panel[0].browser, &browser);
            }

            // Once it has quit, the clean removes its files and the adult rows of its history.
            table.clear();
            test::EventLog events;
            test::RecordingGuardFrontEnd frontEnd(events);
            ASSERT_TRUE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(browser.categoryName), adult}, frontEnd,
                                                        workspace, h.volume(), log));
            HistoryRemoval removal(std::make_shared<const WordList>(WordList{"porn"}), h.files(), log);
            FileCleanSink sink(h.files(), removal);
            cleanItems(adult->items, sink);
            EXPECT_EQ(test::remainingIds(joinPath(h.profile(), "History"), "urls"), (std::vector<std::int64_t>{2}));
            cleanItems(category.items, sink);
            EXPECT_TRUE(sink.notCleaned().empty());
            EXPECT_FALSE(test::exists(joinPath(h.profile(), "Cookies")));
            EXPECT_FALSE(test::exists(joinPath(h.profile(), "History")));
            EXPECT_FALSE(test::exists(h.cache() + "/Cache"));
            EXPECT_TRUE(test::exists(joinPath(h.profile(), "Extensions/abcdefghijklmnop/1.0_0/manifest.json")))
                << "extensions are the extensions category's";
            EXPECT_TRUE(test::exists(joinPath(h.data(), "Local State")));
        }
    }
}

TEST(ChromiumFamily, TheCategoriesComeAfterChromiumsInTheirOrder)
{
    std::vector<std::string> names;
    for (const Browser* browser : registeredBrowsers())
        names.emplace_back(browser->categoryName);
    const auto chromium = std::find(names.begin(), names.end(), "Chromium");
    ASSERT_NE(chromium, names.end());
    EXPECT_EQ(std::vector<std::string>(chromium + 1, chromium + 8),
              (std::vector<std::string>{"Google Chrome Beta", "Google Chrome Dev", "Google Chrome Canary", "Brave",
                                        "Microsoft Edge", "Vivaldi", "Opera"}));
    EXPECT_EQ(chromium[8], "Firefox");
    EXPECT_EQ(chromium[9], "LibreWolf");
}

// Chrome's channels all run as "chrome": only the folder of their executable tells them apart,
// and a channel's launcher names it in the command line.
TEST(ChromiumFamily, EachChromeChannelIsToldByItsFolderOrItsLauncher)
{
    struct Case {
        test::FakeProcess process;
        const char* running;
    };
    const Case cases[] = {
        {{.cmdline = {"/opt/google/chrome/chrome"}, .comm = "chrome", .exe = "/opt/google/chrome/chrome"}, "Google Chrome"},
        {{.cmdline = {"/opt/google/chrome-beta/chrome"}, .comm = "chrome", .exe = "/opt/google/chrome-beta/chrome"},
         "Google Chrome Beta"},
        {{.cmdline = {"/opt/google/chrome-unstable/chrome --type=renderer --lang=en"}, .comm = "chrome",
          .exe = "/opt/google/chrome-unstable/chrome"},
         "Google Chrome Dev"},
        {{.cmdline = {"/usr/bin/google-chrome-canary", "--enable-features=x"}, .comm = "chrome"}, "Google Chrome Canary"},
        {{.cmdline = {"chrome"}, .comm = "chrome"}, "Google Chrome"},
        {{.cmdline = {"/opt/microsoft/msedge-beta/msedge"}, .comm = "msedge", .exe = "/opt/microsoft/msedge-beta/msedge"},
         "Microsoft Edge"},
        {{.cmdline = {"/opt/vivaldi/vivaldi-bin"}, .comm = "vivaldi-bin", .exe = "/opt/vivaldi/vivaldi-bin"}, "Vivaldi"},
        {{.cmdline = {"/Applications/Google Chrome Canary.app/Contents/MacOS/Google Chrome Canary"},
          .comm = "Google Chrome C"},
         "Google Chrome Canary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.process.cmdline.front());
        test::ProcessTable table;
        table.add(c.process);
        ProcWorkspace workspace(browserApplicationNames(), table.folder());
        EXPECT_EQ(workspace.launchedApplicationNames(), std::vector<std::string>{c.running});
    }
}

// Flatpak and Snap homes: a Snap's data is in the folder of the revision its "current" link
// names (the link itself is not followed), its caches in "common".
TEST(ChromiumFamily, FlatpakAndSnapHomesAreRead)
{
    struct Case {
        const Browser& (*entry)();
        const char* install;  // "flatpak:ID" or "snap:NAME"
        const char* data;
        const char* caches;
    };
    const Case cases[] = {
        {braveBrowser, "flatpak:com.brave.Browser", ".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
         ".var/app/com.brave.Browser/cache/BraveSoftware/Brave-Browser"},
        {braveBrowser, "snap:brave", "snap/brave/41/.config/BraveSoftware/Brave-Browser",
         "snap/brave/common/.cache/BraveSoftware/Brave-Browser"},
        {vivaldiBrowser, "flatpak:com.vivaldi.Vivaldi", ".var/app/com.vivaldi.Vivaldi/config/vivaldi",
         ".var/app/com.vivaldi.Vivaldi/cache/vivaldi"},
        {vivaldiBrowser, "snap:vivaldi", "snap/vivaldi/107/.config/vivaldi", "snap/vivaldi/common/.cache/vivaldi"},
        {operaBrowser, "snap:opera", "snap/opera/300/.config/opera", "snap/opera/common/.cache/opera"},
        {edgeBrowser, "flatpak:com.microsoft.Edge", ".var/app/com.microsoft.Edge/config/microsoft-edge-beta",
         ".var/app/com.microsoft.Edge/cache/microsoft-edge-beta"},
        {chromeDevBrowser, "flatpak:com.google.ChromeDev", ".var/app/com.google.ChromeDev/config/google-chrome-unstable",
         ".var/app/com.google.ChromeDev/cache/google-chrome-unstable"},
    };
    for (const auto& c : cases) {
        const Browser& browser = c.entry();
        SCOPED_TRACE(std::string(browser.categoryName) + " " + c.install);
        test::TempLinuxHome h;
        PosixFileManager fm;
        h.grantHome(fm);
        const std::string install = c.install;
        if (install.starts_with("flatpak:"))
            h.installFlatpak(install.substr(8));
        else
            h.installSnap(install.substr(5));
        const bool opera = &browser == &operaBrowser();
        const std::string profile = opera ? c.data : std::string(c.data) + "/Default";
        h.write(std::string(c.data) + "/Local State", R"({"profile": {"info_cache": {"Default": {"name": "P"}}}})");
        h.writeSized(profile + "/Cookies", 1000);
        h.writeSized(std::string(c.caches) + (opera ? "" : "/Default") + "/Cache/data_0", 2000);
        if (install.starts_with("snap:")) {
            // The revision before, still there, and "current", a link to the revision in use.
            const std::string snap = "snap/" + install.substr(5);
            fs::create_directory_symlink(lastPathComponent(parentPath(parentPath(h.home(c.data)))),
                                         h.home(snap + "/current"));
        }
        const ScanEnv env{h.volume(), fm};
        const auto category = browserDetails(env, browser);
        ASSERT_TRUE(category);
        const std::string cookies = opera ? "Cookies" : "Cookies (P)";
        EXPECT_EQ(test::pathsOf(test::itemNamed(*category, cookies))->front(), h.home(profile + "/Cookies"));
        EXPECT_GE(*test::itemNamed(*category, "Browser Caches").bytes, 2000);
        for (const auto& item : category->items)
            for (const auto& path : test::pathsOf(*item).value_or(std::vector<std::string>{}))
                EXPECT_EQ(path.find("/current/"), std::string::npos) << path;
    }
}

} // namespace
} // namespace sweepora
