/*
 * Exercises the guard that stands before a clean: it asks one question, then lists the running
 * browsers which the selected categories tie, and a non-empty list stops the clean. The table of
 * cases runs the first check against given selections and running applications; the single tests
 * that follow cover the decline, the icon paths and the retry. The test doubles write to one event
 * log, so the order of "confirm", "display" and "reload" can be compared as a list. A retry is
 * made with the same selection and surroundings as the first check, because it carries on from the
 * panel that check filled.
 */
#include "core/browsers/BrowserTable.h"
#include "core/clean/BrowserGuard.h"
#include "support/RecordBuilders.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

using test::categoryOf;

// Every item of the category names the same database: the guard looks only at their browsers.
// Each flag says whether the browser's item is ticked.
ScanCategoryPtr adultHistory(bool chrome, bool safari, bool firefox)
{
    // The category stays Ticked whatever the flags are, so a case can select the category while
    // one of its items is unticked.
    const auto tick = [](bool ticked) { return ticked ? CheckState::Ticked : CheckState::Unticked; };
    return categoryOf("Adult History", CheckState::Ticked,
                      {test::historyItem(chromeBrowser(), "/db", tick(chrome)),
                       test::historyItem(safariBrowser(), "/db", tick(safari)),
                       test::historyItem(firefoxBrowser(), "/db", tick(firefox))});
}

const Volume kVolume("/vol", "ann");

// Keeps order and repeats, so a browser listed twice or out of turn makes a comparison fail.
std::vector<std::string> names(const std::vector<RunningBrowserEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.NameBrowser);
    return out;
}

// What the guard talks to: the window's side, the running applications as given, and the log.
struct Surroundings {
    // Members are built in the order they are declared: events has to stay above frontEnd, which
    // is constructed from it.
    explicit Surroundings(std::vector<std::string> running) { workspace.running = std::move(running); }
    test::EventLog events;
    test::RecordingGuardFrontEnd frontEnd{events};
    test::RecordingWorkspace workspace;
    CapturingLog log;
};

// Compared as a whole list, so asking a second time fails as surely as not asking.
const std::vector<std::string> kOneQuestion = {"Confirm: Are you sure you want to erase selected privacy data?"};

// The names in running are those of applications ("Google Chrome"), those in listed are the
// guard's own ("Chrome"). An empty listed goes with proceeds being true. The last field is the
// number of "Not added" entries expected in the log.
struct GuardCase {
    const char* name;
    CategoryList selected;
    std::vector<std::string> running;
    bool proceeds;
    std::vector<std::string> listed;
    std::size_t notAdded;
};

class ForceQuit : public testing::TestWithParam<GuardCase> {};

TEST_P(ForceQuit, ConfirmsThenListsTheAffectedRunningBrowsers)
{
    const auto& p = GetParam();
    Surroundings s(p.running);

    EXPECT_EQ(BrowserGuard::confirmAndStopForRunningBrowsers(p.selected, s.frontEnd, s.workspace, kVolume, s.log),
              p.proceeds);
    EXPECT_EQ(s.frontEnd.questions, kOneQuestion);
    std::vector<std::string> expected = {"confirm"};
    // The panel is shown only when the guard holds the clean back. For the names Safari, Firefox
    // and Chrome the expected second event is "display Safari, Firefox, Chrome".
    if (!p.proceeds) {
        std::string listed;
        for (const auto& name : p.listed)
            listed += (listed.empty() ? "" : ", ") + name;
        expected.push_back("display " + listed);
    }
    EXPECT_EQ(s.events.all(), expected);
    EXPECT_EQ(names(s.frontEnd.panel), p.listed);
    EXPECT_EQ(s.log.count("Not added"), p.notAdded);
}

// The list follows the selection, not the order of the running applications. In InListOrder the
// Safari and Firefox categories come first, then Adult History ties Safari, Chrome and Firefox
// again: only Chrome is new, so it goes last and the two repeats are logged as not added. Browsers
// that are not running are not logged that way, hence 0 in the last case.
INSTANTIATE_TEST_SUITE_P(
    BrowserGuard, ForceQuit,
    testing::Values(
        GuardCase{"NoBrowserCategory", {categoryOf("Mail"), categoryOf("System"), categoryOf("Flash")},
                  {"Safari", "Google Chrome", "Firefox"}, true, {}, 0},
        GuardCase{"ChromeRunsAsGoogleChrome", {categoryOf(chromeBrowser())}, {"Finder", "Google Chrome"}, false, {"Chrome"},
                  0},
        GuardCase{"ARunningNameIsMatchedExactly", {categoryOf(chromeBrowser()), categoryOf(safariBrowser())}, {"Chrome", "safari"},
                  true, {}, 0},
        GuardCase{"ChromeAndItsAdultHistoryListChromeOnce", {categoryOf(chromeBrowser()), adultHistory(1, 0, 0)},
                  {"Google Chrome"}, false, {"Chrome"}, 1},
        // Every item of the selected Adult History category counts, ticked or not.
        GuardCase{"AdultHistoryTiesSafariEvenUnticked", {categoryOf(firefoxBrowser()), adultHistory(1, 0, 1)}, {"Safari"},
                  false, {"Safari"}, 0},
        GuardCase{"InListOrder", {categoryOf(safariBrowser()), categoryOf(firefoxBrowser()), adultHistory(1, 1, 1)},
                  {"Firefox", "Safari", "Google Chrome"}, false, {"Safari", "Firefox", "Chrome"}, 2},
        GuardCase{"NotRunningNothingListed", {categoryOf(safariBrowser()), adultHistory(1, 1, 1)}, {"Mail"}, true, {}, 0}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(BrowserGuard, ACategoryThatTiesNoBrowserLooksAtNoRunningApplication)
{
    Surroundings s({"Safari"});
    EXPECT_TRUE(BrowserGuard::confirmAndStopForRunningBrowsers(
        {categoryOf("Mail"), categoryOf("System"), categoryOf("Flash")}, s.frontEnd, s.workspace, kVolume, s.log));
    // The true result would be the same after a look that found nothing; the counter shows that
    // the workspace was not asked.
    EXPECT_EQ(s.workspace.asked, 0);
}

TEST(BrowserGuard, DeclinedStopsBeforeAnyBrowserIsLookedAt)
{
    Surroundings s({"Safari"});
    s.frontEnd.answer = false;
    EXPECT_FALSE(BrowserGuard::confirmAndStopForRunningBrowsers({categoryOf(safariBrowser())}, s.frontEnd,
                                                                s.workspace, kVolume, s.log));
    // Declining and finding a browser both return false. The missing "display" event tells the two
    // apart.
    EXPECT_EQ(s.events.all(), std::vector<std::string>{"confirm"});
    EXPECT_EQ(s.workspace.asked, 0);
}

TEST(BrowserGuard, TheIconIsTheBundleAtItsFixedPathBelowTheVolumeRoot)
{
    CapturingLog log;
    // Asks for the entries directly, so no question or panel is involved. The entry is called
    // "Chrome" while its bundle is "Google Chrome.app", and the last field has to point at the
    // browser table's own record.
    const auto entries =
        BrowserGuard::runningBrowsersFor({categoryOf(chromeBrowser()), categoryOf(safariBrowser()), categoryOf(firefoxBrowser())},
                                         {"Google Chrome", "Safari", "Firefox"}, true, kVolume, log);
    EXPECT_EQ(entries,
              (std::vector<RunningBrowserEntry>{{"Chrome", "/vol/Applications/Google Chrome.app", &chromeBrowser()},
                                                {"Safari", "/vol/Applications/Safari.app", &safariBrowser()},
                                                {"Firefox", "/vol/Applications/Firefox.app", &firefoxBrowser()}}));
}

TEST(BrowserGuard, RetryLooksAtBrowserCategoriesOnly)
{
    Surroundings s({"Safari"});
    const CategoryList selected = {categoryOf(chromeBrowser()), adultHistory(0, 1, 0)};
    // Only the Adult History category ties Safari: the first check lists it, the retry cleans.
    EXPECT_FALSE(BrowserGuard::confirmAndStopForRunningBrowsers(selected, s.frontEnd, s.workspace, kVolume, s.log));
    EXPECT_EQ(names(s.frontEnd.panel), std::vector<std::string>{"Safari"});
    // Safari is still in the running list here, so the true result comes from what the retry looks
    // at, not from a browser having quit.
    EXPECT_TRUE(BrowserGuard::tryAgain(selected, s.frontEnd, s.workspace, kVolume, s.log));
    EXPECT_EQ(s.events.all(), (std::vector<std::string>{"confirm", "display Safari"}));
}

TEST(BrowserGuard, RetryAfterOneOfTwoQuitListsTheOther)
{
    Surroundings s({"Safari", "Firefox"});
    const CategoryList selected = {categoryOf(safariBrowser()), categoryOf(firefoxBrowser())};
    EXPECT_FALSE(BrowserGuard::confirmAndStopForRunningBrowsers(selected, s.frontEnd, s.workspace, kVolume, s.log));
    EXPECT_EQ(names(s.frontEnd.panel), (std::vector<std::string>{"Safari", "Firefox"}));

    s.workspace.running = {"Firefox"};
    EXPECT_FALSE(BrowserGuard::tryAgain(selected, s.frontEnd, s.workspace, kVolume, s.log));
    // A retry that still finds a browser refreshes the panel with "reload"; only the first check
    // uses "display".
    EXPECT_EQ(s.events.all().back(), "reload Firefox");
    EXPECT_EQ(names(s.frontEnd.panel), std::vector<std::string>{"Firefox"});

    // With nothing running the retry succeeds and adds no event of its own, as the full list below
    // shows.
    s.workspace.running = {};
    EXPECT_TRUE(BrowserGuard::tryAgain(selected, s.frontEnd, s.workspace, kVolume, s.log));
    EXPECT_EQ(s.events.all(), (std::vector<std::string>{"confirm", "display Safari, Firefox", "reload Firefox"}))
        << "no confirmation on retry";
}

} // namespace
} // namespace sweepora
