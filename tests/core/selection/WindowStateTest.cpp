// What the window keeps across a rescan it starts by itself: the user's ticks, and the sign
// that the listed files changed; and the words it uses on each layout.

#include "core/files/PathStamps.h"
#include "core/browsers/BrowserTable.h"
#include "core/selection/ListedPaths.h"
#include "core/selection/TickMemory.h"
#include "core/selection/WindowWords.h"
#include "support/RecordBuilders.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sweepora {
namespace {

using test::categoryOf;
using test::fileItem;

CategoryList scan()
{
    return {categoryOf("Chrome", CheckState::Ticked,
                       {fileItem("Cookies (Person 1)", {"/c"}), fileItem("History (Person 1)", {"/h"}),
                        fileItem("Login Data (Person 1)", {"/l"})}),
            categoryOf("System", CheckState::Ticked, {fileItem("Trash Files", {"/t"})}),
            categoryOf("Firefox", CheckState::Ticked, {}), test::promotionRow()};
}

TEST(TickMemory, TheUsersTicksComeBackWhereTheSameItemsDo)
{
    CategoryList before = scan();
    before[0]->items[2]->check = CheckState::Unticked;  // the passwords stay
    before[0]->check = CheckState::Mixed;
    before[1]->check = CheckState::Unticked;  // System unticked with its items
    before[1]->items[0]->check = CheckState::Unticked;
    before[2]->check = CheckState::Unticked;  // an empty category unticked
    const TickMemory memory = TickMemory::of(before);

    CategoryList after = scan();
    // A new profile's item appears: it keeps the scan's own tick.
    after[0]->items.push_back(fileItem("Cookies (Work)", {"/w"}));
    after.insert(after.begin(), categoryOf("Mail", CheckState::Ticked, {fileItem("Mail Cache Files", {"/m"})}));
    std::vector<bool> known;
    for (const auto& category : after)
        known.push_back(memory.restore(*category));

    EXPECT_EQ(known, (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(after[0]->check, CheckState::Ticked);  // new category: as scanned
    EXPECT_EQ(after[1]->items[2]->check, CheckState::Unticked);
    EXPECT_EQ(after[1]->items[0]->check, CheckState::Ticked);
    EXPECT_EQ(after[1]->items[3]->check, CheckState::Ticked);
    EXPECT_EQ(after[1]->check, CheckState::Mixed);  // recounted from its items
    EXPECT_EQ(after[2]->check, CheckState::Unticked);
    EXPECT_EQ(after[3]->check, CheckState::Unticked);  // no items: the state it had
}

TEST(ListedPaths, TheFilesTheListNamesInOrder)
{
    CategoryList list = scan();
    auto history = test::historyItem(firefoxBrowser(), "/places.sqlite");
    history->history()->rewrittenFiles = {"/places.sqlite", "/places.sqlite-wal"};
    list.push_back(categoryOf("Adult History", CheckState::Ticked, {history}));
    EXPECT_EQ(listedPaths(list),
              (std::vector<std::string>{"/c", "/h", "/l", "/t", "/places.sqlite", "/places.sqlite", "/places.sqlite-wal"}));
}

TEST(PathStamps, AChangeOfAnyListedFileShows)
{
    test::TempVolume v;
    const std::string a = v.write("Library/Cookies/a", "one");
    const std::string b = v.mkdir("Library/Caches/app");
    const std::string gone = v.home("Library/Logs/none");
    const std::vector<std::string> paths = {a, b, gone};
    const PathStamps first = PathStamps::of(paths);
    EXPECT_EQ(PathStamps::of(paths), first) << "nothing changed";

    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a file grows", [&] { v.write("Library/Cookies/a", "one more"); }},
        {"a file in a listed folder appears", [&] { v.write("Library/Caches/app/new", "x"); }},
        {"a listed path appears", [&] { v.write("Library/Logs/none", "x"); }},
        {"a listed file goes", [&] { std::filesystem::remove(a); }},
    };
    PathStamps last = first;
    for (const Change& c : changes) {
        c.make();
        const PathStamps now = PathStamps::of(paths);
        EXPECT_FALSE(now == last) << c.name;
        last = now;
    }
}

TEST(WindowWords, EachLayoutSpeaksItsDesktopsWords)
{
    const SettingsWords mac = settingsWords(Layout::MacVolume);
    EXPECT_EQ(mac.runOnStart, "Run at start");
    EXPECT_EQ(mac.taskbarEntry, "Hide Dock icon");
    EXPECT_FALSE(mac.taskbarBoxShowsEntry);
    const SettingsWords linux = settingsWords(Layout::LinuxHome);
    EXPECT_EQ(linux.runOnStart, "Start at login");
    EXPECT_EQ(linux.taskbarEntry, "Show in the task bar");
    EXPECT_TRUE(linux.taskbarBoxShowsEntry);
    EXPECT_EQ(linux.realTimeScan, mac.realTimeScan);

    EXPECT_NE(adultHistoryExplanation(Layout::MacVolume).find("history of Safari, Google Chrome and Firefox."),
              std::string::npos);
    const std::string onLinux = adultHistoryExplanation(Layout::LinuxHome);
    EXPECT_NE(onLinux.find("history of Google Chrome, Chromium, "), std::string::npos) << onLinux;
    for (const char* browser : {"Brave Browser", "Opera", "LibreWolf", "GNOME Web", "Falkon", " and qutebrowser."})
        EXPECT_NE(onLinux.find(browser), std::string::npos) << browser << " in " << onLinux;
    EXPECT_EQ(onLinux.find("Safari"), std::string::npos);
}

TEST(WindowWords, AHomeThatCouldNotBeOpenedIsSaidWithWhatToDo)
{
    {
        test::TempLinuxHome home;
        home.volume().openHome();
        EXPECT_FALSE(homeProblemText(home.volume()));
    }
    {
        test::TempLinuxHome home;
        const Volume missing = Volume::linuxHome(home.root(), home.root() + "/home/nobody-here", "tester");
        missing.openHome();
        const auto text = homeProblemText(missing);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("no home folder at " + home.root() + "/home/nobody-here"), std::string::npos) << *text;
        EXPECT_NE(text->find("--home"), std::string::npos) << *text;
    }
    {
        test::TempLinuxHome home;
        std::filesystem::create_directory_symlink(home.home(), home.root() + "/home/link");
        const Volume link = Volume::linuxHome(home.root(), home.root() + "/home/link", "tester");
        link.openHome();
        const auto text = homeProblemText(link);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("is a link"), std::string::npos) << *text;
    }
    {
        test::TempVolume v;
        const Volume elsewhere(v.root(), "someone-else");
        elsewhere.openHome();
        const auto text = homeProblemText(elsewhere);
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("--root"), std::string::npos) << *text;
    }
}

} // namespace
} // namespace sweepora
