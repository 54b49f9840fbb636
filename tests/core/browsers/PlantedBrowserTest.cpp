// A browser the table does not hold, registered as one entry and nothing else: the scan, the
// running-browser guard, the "Adult History" category and its clean, and the category's icon all
// come from that entry.

#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/BrowserTable.h"
#include "core/browsers/ChromiumFamily.h"
#include "core/clean/BrowserGuard.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/FileCleanSink.h"
#include "core/files/PosixFileManager.h"
#include "core/steps/ScanSteps.h"
#include "support/HistoryFixtures.h"
#include "support/ProcessTable.h"
#include "support/RecordLookups.h"
#include "support/ScopedBrowser.h"
#include "support/TempLinuxHome.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sweepora {
namespace {

// A made-up member of the Chromium family: its names, its bundle and its folders.
sweepora::Browser bravado()
{
    // The names and folders here are what the tests below look for. The executable has to match
    // the last part of the program path put in the process table, and the data and cache folders
    // have to match those the tests fill, so changing one side alone makes the scan or the guard
    // miss this browser.
    return chromiumFamily({
        .categoryName = "Bravado",
        .runningName = "Bravado",
        .executables = {"bravado"},
        .panelName = "Bravado",
        .adultHistoryName = "Bravado Adult History",
        .extensionsHeader = "Bravado Extensions",
        .icon = "app-Bravado",
        .adultHistoryPlace = 4,
        .mac = chromiumMacLayout("/Applications/Bravado.app", "Library/Application Support/Bravado",
                                 "Library/Caches/Bravado"),
        .linux = chromiumLinuxLayout({"bravado"}, {}, {}, {{"$XDG_CONFIG_HOME/bravado", "$XDG_CACHE_HOME/bravado"}}),
    });
}

// One profile with folder name Default and shown name Person 1, which is why the cookies item is
// looked up as "Cookies (Person 1)".
const char* const kOneProfile = R"({"profile": {"info_cache": {"Default": {"name": "Person 1"}}}})";

// Every category of a whole scan with the layout's steps, by name.
std::map<std::string, ScanCategoryPtr> scanned(const ScanEnv& env)
{
    // A step that returns null leaves no entry, so count() on the result tells whether a category
    // came out of the scan. Two categories of the same name would share one entry, the later one
    // winning.
    std::map<std::string, ScanCategoryPtr> categories;
    for (const auto& step : scanStepsFor(env.volume.layout()))
        if (auto category = step.run(env))
            categories[category->name] = category;
    return categories;
}

std::vector<std::string> stepNames(Layout layout)
{
    // The steps are only listed, not run, and a vector keeps their order, which the caller
    // compares.
    std::vector<std::string> names;
    for (const auto& step : scanStepsFor(layout))
        names.push_back(step.name);
    return names;
}

// A profile of the made-up browser in its data folder: "Local State", cookies and a history
// with one adult page and one other.
std::string writeProfile(const test::TempLinuxHome& h)
{
    // The data folder and the cache folder are separate trees, as in the entry's Linux layout. The
    // sizes 3000 and 2000 come back as the lower bound of the category's measured bytes.
    h.write(".config/bravado/Local State", kOneProfile);
    h.writeSized(".config/bravado/Default/Cookies", 3000);
    h.writeSized(".cache/bravado/Default/Cache/data_0", 2000);
    const std::string history = h.home(".config/bravado/Default/History");
    test::createDatabase(history, cli::kChromeHistorySchema);
    const test::Db db(history);
    // The order of the two inserts matters: in a new database the adult page gets id 1 and the
    // news page id 2, and the clean test expects exactly id 2 to remain.
    db.addVisit(kChromeHistoryTables, db.addUrl(kChromeHistoryTables, "https://www.pornhub.com/view"));
    db.addVisit(kChromeHistoryTables, db.addUrl(kChromeHistoryTables, "https://news.example.org/"));
    return history;
}

// A Linux home with access granted before each test body runs. env is built from h and fm, so it
// has to stay declared after them.
class PlantedBrowserTest : public ::testing::Test {
protected:
    void SetUp() override { h.grantHome(fm); }

    test::TempLinuxHome h;
    PosixFileManager fm;
    ScanEnv env{h.volume(), fm};
};

TEST_F(PlantedBrowserTest, ItsEntryAloneGivesItAStepAndACategoryFromItsFolder)
{
    writeProfile(h);
    {
        // The expected order comes from the built-in table itself, filtered to real browsers that
        // exist on Linux, so a browser added to the table needs no change here.
        std::vector<std::string> expected;
        for (const Browser* browser : builtInBrowsers())
            if (browser->role == EntryRole::Browser && existsIn(*browser, Layout::LinuxHome))
                expected.push_back(browser->categoryName);
        expected.insert(expected.end(), {"Bravado", "Adult History"});
        // The registration lasts until the end of this inner block; the check after the block
        // relies on it being gone by then.
        const test::ScopedBrowser planted(bravado());
        const auto steps = stepNames(Layout::LinuxHome);
        // Without this check, a step list shorter than the expected one would send the iterator
        // below past the end.
        ASSERT_GE(steps.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected)
            << "after the table's browsers, before the categories of no browser";

        const auto categories = scanned(env);
        ASSERT_TRUE(categories.count("Bravado"));
        const ScanCategory& category = *categories.at("Bravado");
        // Compared by address: the category has to point at the registered entry itself, not at an
        // equal copy.
        EXPECT_EQ(category.browser, &planted.entry());
        EXPECT_EQ(category.image->name, "app-Bravado") << "its entry's icon";
        EXPECT_EQ(test::pathsOf(test::itemNamed(category, "Cookies (Person 1)"))->front(),
                  h.home(".config/bravado/Default/Cookies"));
        const auto caches = *test::pathsOf(test::itemNamed(category, "Browser Caches"));
        // The cache path is the profile's folder under the cache root, not the Cache folder inside
        // it. It is searched for because the item may hold other paths too.
        EXPECT_NE(std::find(caches.begin(), caches.end(), h.home(".cache/bravado/Default")), caches.end());
        EXPECT_GE(*category.bytes, 3000 + 2000) << "its cookies and its cache, measured";
        for (const auto& item : category.items)
            EXPECT_EQ(item->browser, &planted.entry()) << item->name;
    }
    // The files are still in the home and env is the same, so only the missing registration can
    // make the category disappear.
    EXPECT_FALSE(scanned(env).count("Bravado")) << "unregistered: no category";
}

TEST_F(PlantedBrowserTest, ARunningProcessOfItsExecutableStopsACleanOfIt)
{
    writeProfile(h);
    const test::ScopedBrowser planted(bravado());
    // Scanned while the entry is registered, and declared after it, so the categories, whose
    // browser pointers lead to that entry, are destroyed first.
    const auto categories = scanned(env);
    test::ProcessTable table;
    table.addProgram("/usr/lib/bravado/bravado");
    // Built after the registration, so that browserApplicationNames() can include the new entry.
    // The result is the entry's running name, not the executable's path.
    ProcWorkspace workspace(browserApplicationNames(), table.folder());
    EXPECT_EQ(workspace.launchedApplicationNames(), std::vector<std::string>{"Bravado"});

    CapturingLog log;
    // Both selections must lead to the same browser: its own category, and the shared history
    // category through the row that belongs to it. A new front end each round keeps the panel
    // count at one per selection.
    for (const char* selected : {"Bravado", "Adult History"}) {
        SCOPED_TRACE(selected);
        test::EventLog events;
        test::RecordingGuardFrontEnd frontEnd(events);
        EXPECT_FALSE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at(selected)}, frontEnd, workspace,
                                                                    h.volume(), log));
        ASSERT_EQ(frontEnd.panel.size(), 1u);
        EXPECT_EQ(frontEnd.panel[0].NameBrowser, "Bravado");
        EXPECT_EQ(frontEnd.panel[0].browser, &planted.entry());
    }
    // The same workspace is asked again after the process is gone, so it has to look at the table
    // anew instead of keeping its earlier answer.
    table.clear();
    test::EventLog events;
    test::RecordingGuardFrontEnd frontEnd(events);
    EXPECT_TRUE(BrowserGuard::confirmAndStopForRunningBrowsers({categories.at("Bravado")}, frontEnd, workspace,
                                                               h.volume(), log));
}

TEST_F(PlantedBrowserTest, ItsHistoryRowIsInAdultHistoryAndTheCleanTakesItsAdultRows)
{
    const std::string history = writeProfile(h);
    const test::ScopedBrowser planted(bravado());
    const auto adult = addAdultContent(env);
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(adult->items.empty());
    const ScanItem& row = *adult->items.back();
    EXPECT_EQ(row.name, "Bravado Adult History") << "last: its place is after the table's browsers";
    EXPECT_EQ(test::databaseOf(row), history);
    EXPECT_TRUE(row.isAdultHistory());
    EXPECT_EQ(row.browser, &planted.entry());

    CapturingLog log;
    HistoryRemoval removal(std::make_shared<const WordList>(WordList{"porn"}), fm, log);
    FileCleanSink sink(fm, removal);
    cleanItems({adult->items.back()}, sink);
    EXPECT_TRUE(sink.notCleaned().empty());
    EXPECT_EQ(test::remainingIds(history, "urls"), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(log.count("Bravado Deleted"), 1u);
}

TEST(PlantedBrowser, OnAMacVolumeItsBundleMakesItInstalledAndNamesItsIcon)
{
    test::TempVolume v;
    PosixFileManager fm;
    const ScanEnv env{v.volume(), fm};
    const test::ScopedBrowser planted(bravado());
    v.install("/Applications/Bravado.app");
    v.write("Library/Application Support/Bravado/Local State", kOneProfile);
    v.writeSized("Library/Application Support/Bravado/Default/Cookies", 1000);
    v.writeSized("Library/Caches/Bravado/data_0", 500);

    const auto categories = scanned(env);
    ASSERT_TRUE(categories.count("Bravado"));
    const ScanCategory& category = *categories.at("Bravado");
    // On macOS the image names the bundle's full path under the volume root and keeps the entry's
    // own icon in drawn; in the Linux home the entry's icon is the image name itself.
    EXPECT_EQ(category.image->kind, ImageRef::Kind::BundleIcon);
    EXPECT_EQ(category.image->name, v.root() + "/Applications/Bravado.app");
    EXPECT_EQ(category.image->drawn, "app-Bravado");
    const auto caches = *test::pathsOf(test::itemNamed(category, "Browser Caches"));
    // Here the whole cache folder is listed, where the Linux layout lists the profile's folder
    // inside it.
    EXPECT_NE(std::find(caches.begin(), caches.end(), v.home("Library/Caches/Bravado")), caches.end());
}

} // namespace
} // namespace sweepora
