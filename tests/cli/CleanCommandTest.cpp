#include "core/browsers/BrowserModel.h"
#include "cli/support/RunProgram.h"
#include "support/ProcessTable.h"
#include "core/system/Workspace.h"
#include "support/HistoryFixtures.h"
#include "support/TempVolume.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <sstream>

extern char** environ;

namespace sweepora {
namespace {

namespace fs = std::filesystem;
using Listing = std::map<std::string, std::string>;

// Every entry below a folder, links not followed, with its kind and size.
Listing listing(const std::string& root)
{
    Listing out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        out[it->path().string()] = S_ISDIR(st.st_mode) ? "dir" : S_ISLNK(st.st_mode) ? "link" : std::to_string(st.st_size);
    }
    return out;
}

std::vector<std::string> removedEntries(const Listing& before, const Listing& after)
{
    std::vector<std::string> gone;
    for (const auto& [path, kind] : before)
        if (!after.count(path))
            gone.push_back(path);
    return gone;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool below(const std::string& path, const std::string& top)
{
    return path == top || path.starts_with(top + "/");
}

// A demo volume for the user "demo" in a fresh folder.
struct Demo {
    test::TempVolume v{"demo"};
    Demo()
    {
        const auto r = test::writeDemoVolume(v);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    std::vector<std::string> args(std::vector<std::string> more) const
    {
        std::vector<std::string> a = {"clean", "--root", v.root(), "--user", "demo"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

// The fake Firefox below is seen by every process of this user: the tests whose clean must
// meet no running browser hold this lock shared, the fake holds it exclusively.
TEST(CleanCommand, TheDryRunListsExactlyWhatTheCleanThenRemoves)
{
    Demo d;
    const Listing before = listing(d.v.root());
    const auto dry = test::runSweepora(d.args({"--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(listing(d.v.root()), before) << "the dry run removed something";

    std::vector<std::string> paths, histories;
    for (const auto& line : lines(dry.out))
        if (!line.starts_with("rewrite: "))
            (line.starts_with("history: ") ? histories : paths).push_back(line);
    ASSERT_FALSE(paths.empty());
    // Firefox's history item, and two of the four adult-history items: Safari's and Chrome's
    // default databases go with their browsers' History items before the adult history is
    // reached, so the clean searches neither.
    EXPECT_EQ(histories.size(), 3u) << dry.out;
    EXPECT_NE(dry.out.find("history: " + d.v.home("Library/Safari/Profiles/3C0B6F1E-7A52-4E51-9D0B-5A1C2F3E4D10/"
                                                  "History.db") + " (Safari Adult History"),
              std::string::npos);
    EXPECT_EQ(dry.out.find("history: " + d.v.home("Library/Safari/History.db")), std::string::npos) << dry.out;

    const auto clean = test::runSweepora(d.args({"--yes"}));
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    const Listing after = listing(d.v.root());

    // Every previewed path that was there is gone, and nothing went that was not previewed
    // (the Chrome history removal's two session files aside).
    for (const auto& p : paths)
        EXPECT_FALSE(after.count(p)) << p;
    for (const auto& gone : removedEntries(before, after)) {
        const bool previewed = std::any_of(paths.begin(), paths.end(), [&](const auto& p) { return below(gone, p); });
        const bool session = gone.ends_with("/Default/Current Session") || gone.ends_with("/Default/Current Tabs");
        EXPECT_TRUE(previewed || session) << gone;
    }
    // Unticked by default, kept.
    EXPECT_TRUE(test::exists(d.v.home("Library/Safari/Bookmarks.plist")));
    EXPECT_TRUE(test::exists(d.v.home("Library/Safari/Downloads.plist")));
    // The rescan is printed like a scan.
    EXPECT_NE(clean.out.find("Safari"), std::string::npos);
    EXPECT_NE(clean.out.find("Bookmarks"), std::string::npos);
}

TEST(CleanCommand, AnItemSelectionRemovesOnlyThatItem)
{
    Demo d;
    const Listing before = listing(d.v.root());
    const auto r = test::runSweepora(d.args({"--select-none", "--select", "Safari/History", "--yes", "--json"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto gone = removedEntries(before, listing(d.v.root()));
    std::vector<std::string> expected = {d.v.home("Library/Safari/History.db"),
                                         d.v.home("Library/Safari/HistoryIndex.sk"),
                                         d.v.home("Library/Safari/History.db-wal")};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> goneExisting = gone;
    std::sort(goneExisting.begin(), goneExisting.end());
    std::vector<std::string> expectedExisting;
    for (const auto& e : expected)
        if (before.count(e))
            expectedExisting.push_back(e);
    ASSERT_FALSE(expectedExisting.empty());
    EXPECT_EQ(goneExisting, expectedExisting);
    // The rescan as JSON, with every tick back at its start.
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list[0]["Name"], "Safari");
    EXPECT_EQ(list[0]["isChecked"], 1);
}

TEST(CleanCommand, SelectionsActInOrderAsClicks)
{
    Demo d;
    // Untick Chrome, tick one row of it back: Done makes Chrome mixed, so only that row goes.
    const auto dry = test::runSweepora(
        d.args({"--select-none", "--select", "Chrome", "--unselect", "Chrome", "--select", "Chrome/#0", "--dry-run"}));
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    const auto scan = nlohmann::json::parse(test::runSweepora({"scan", "--root", d.v.root(), "--user", "demo", "--json"}).out);
    std::vector<std::string> rowZero;
    // The dry run leaves out the row's paths with nothing at them.
    for (const auto& p : scan[1]["List"][0]["AllList"])
        if (std::filesystem::exists(std::filesystem::symlink_status(p.get<std::string>())))
            rowZero.push_back(p.get<std::string>());
    ASSERT_FALSE(rowZero.empty());
    ASSERT_EQ(scan[1]["Name"], "Chrome");
    EXPECT_EQ(lines(dry.out), rowZero);
}

TEST(CleanCommand, SelectAndUnselectTakeOneValueEach)
{
    Demo d;
    const Listing before = listing(d.v.root());
    // A word after the value is refused, and named, before anything is scanned or removed.
    using Words = std::vector<std::string>;
    for (const auto& [words, message] : std::vector<std::pair<Words, std::string>>{
             {{"--select", "Safari", "Chrome"},
              "sweepora clean: --select takes one value; \"Chrome\" is a second one (repeat --select for each)\n"},
             {{"--unselect", "Safari", "Chrome"}, "--unselect takes one value; \"Chrome\" is a second one"},
             {{"--select=Mail", "Flash"}, "--select takes one value; \"Flash\" is a second one"},
             {{"--select", "Mail", "--unselect", "Flash", "Mail"}, "--unselect takes one value; \"Mail\" is"},
             {{"--select", "Mail", "--", "Flash"}, "not expected: Flash"},
             {{"Flash"}, "not expected: Flash"}}) {
        auto args = d.args({"--yes"});
        args.insert(args.end(), words.begin(), words.end());
        const auto r = test::runSweepora(args);
        EXPECT_EQ(r.exitCode, 1) << words.back();
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    EXPECT_EQ(listing(d.v.root()), before);

    // The accepted forms, applied one by one in the order given: each previews what its plain
    // equivalent does.
    const auto preview = [&](Words words) {
        words.insert(words.begin(), "--select-none");
        words.push_back("--dry-run");
        const auto r = test::runSweepora(d.args(words));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    for (const auto& [words, plain] : std::vector<std::pair<Words, Words>>{
             {{"--select=Mail"}, {"--select", "Mail"}},
             {{"--unselect", "Mail", "--select", "Flash", "--select=Mail", "--unselect=Flash"}, {"--select", "Mail"}},
             {{"--select", "Mail", "--unselect=Mail", "--select=Flash"}, {"--select", "Flash"}}}) {
        const std::string expected = preview(plain);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(preview(words), expected) << words.back();
    }
}

TEST(CleanCommand, AnUnknownSelectionRemovesNothing)
{
    Demo d;
    const Listing before = listing(d.v.root());
    for (const auto& [sel, message] : std::vector<std::pair<std::string, std::string>>{
             {"Opera", "no category named \"Opera\""},
             {"Safari/Passwords", "\"Safari\" has no item named \"Passwords\""},
             {"Chrome/#999", "\"Chrome\" has no row 999"},
             {"Safari/#99999999999999999999999", "has no row"}}) {
        const auto r = test::runSweepora(d.args({"--select", "Safari", "--select", sel, "--yes"}));
        EXPECT_EQ(r.exitCode, 1) << sel;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    const auto none = test::runSweepora(d.args({"--select-none", "--yes"}));
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no category is selected"), std::string::npos) << none.err;
    EXPECT_EQ(listing(d.v.root()), before);
}

TEST(CleanCommand, WithoutATerminalOrYesNothingIsRemoved)
{
    Demo d;
    const Listing before = listing(d.v.root());
    for (const std::string input : {"", "y\n"}) {  // a pipe is no terminal, whatever it holds
        const auto r = test::runSweepora(d.args({}), input);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    }
    EXPECT_EQ(listing(d.v.root()), before);
}

TEST(CleanCommand, ANameWithANewlineIsOneLineOfTheDryRun)
{
    test::TempVolume v("ann");
    v.write(".Trash/two\nlines.txt", "trashed");
    v.write("Documents/kept.txt", "kept");
    const auto args = std::vector<std::string>{"clean", "--root", v.root(), "--user", "ann", "--select-none",
                                               "--select", "System/Trash Files", "--yes"};
    auto dryArgs = args;
    dryArgs.push_back("--dry-run");
    const auto dry = test::runSweepora(dryArgs);
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(lines(dry.out), std::vector<std::string>{v.home(".Trash/two\\nlines.txt")});

    const auto r = test::runSweepora(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(test::exists(v.home(".Trash/two\nlines.txt")));
    EXPECT_TRUE(test::exists(v.home(".Trash")));
    EXPECT_EQ(test::readAll(v.home("Documents/kept.txt")), "kept");
}

TEST(CleanCommand, TheTerminalAnswerDecides)
{
    Demo d;
    const auto args = d.args({"--select-none", "--select", "Mail"});
    const Listing before = listing(d.v.root() + "/Users");

    const auto declined = test::runSweeporaOnTerminal(args, "n\n");
    EXPECT_EQ(declined.exitCode, 2) << declined.err;
    EXPECT_NE(declined.err.find("Are you sure you want to erase selected privacy data? [y/N]"), std::string::npos);
    EXPECT_EQ(listing(d.v.root() + "/Users"), before);

    const auto confirmed = test::runSweeporaOnTerminal(args, "y\n");
    EXPECT_EQ(confirmed.exitCode, 0) << confirmed.err;
    EXPECT_NE(listing(d.v.root() + "/Users"), before);
}

// Rows of one table, by address.
std::vector<std::string> urls(const std::string& db, const char* table)
{
    std::vector<std::string> out;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(raw, (std::string("SELECT url FROM ") + table + " ORDER BY id").c_str(), -1, &st,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(raw);
    return out;
}

TEST(CleanCommand, TheAdultHistoryCategoryRemovesMatchingRowsAndKeepsTheDatabase)
{
    test::TempVolume v("ann");
    v.install("/Applications/Safari.app");
    const std::string db = v.home("Library/Safari/History.db");
    v.write("Library/Safari/keep.txt", "");
    test::createDatabase(db, cli::kSafariHistorySchema);
    {
        const test::Db history(db);
        for (const char* url : {"https://news.example/", "https://WILDCASINO.example/", "https://maps.example/"})
            history.addVisit(kSafariHistoryTables, history.addUrl(kSafariHistoryTables, std::string(url)));
    }
    const std::string words = v.write(v.root() + "/words.plist",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
                                      "<string>casino</string></array></plist>\n");

    const std::vector<std::string> args = {"clean",      "--root",   v.root(),        "--user", "ann",
                                           "--select-none", "--select", "Adult History", "--yes"};

    // Without a list nothing matches, and the command says so.
    const auto noList = test::runSweepora(args, {}, {"SWEEPORA_WORDLIST=" + v.root() + "/missing.plist"});
    ASSERT_EQ(noList.exitCode, 0) << noList.err;
    EXPECT_NE(noList.err.find("no adult word list"), std::string::npos) << noList.err;
    EXPECT_EQ(urls(db, "history_items").size(), 3u);

    const auto r = test::runSweepora(args, {}, {"SWEEPORA_WORDLIST=" + words});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(urls(db, "history_items"), (std::vector<std::string>{"https://news.example/", "https://maps.example/"}));
    EXPECT_TRUE(test::exists(v.home("Library/Safari/keep.txt")));
}

const std::string kQuitAndRetry = "sweepora clean: quit these browsers and run the clean again; nothing was removed\n";

TEST(CleanCommand, ARunningFirefoxStopsACleanOfFirefox)
{
    Demo d;
    test::ProcessTable processes;
    // Firefox as Debian starts it: its command line, `comm` and image all say firefox-esr.
    processes.addProgram("/usr/lib/firefox-esr/firefox-esr");
    const Listing before = listing(d.v.root());

    for (const bool dryRun : {false, true}) {
        auto args = d.args({"--select-none", "--select", "Firefox", "--select", "Mail", "--yes"});
        if (dryRun)
            args.push_back("--dry-run");
        const auto r = test::runSweepora(args, {}, {processes.environment()});
        EXPECT_EQ(r.exitCode, 3) << r.out << r.err;
        // The names first, one a line, as scripts read them; then what to do.
        EXPECT_EQ(r.err, "Firefox\n" + kQuitAndRetry);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(listing(d.v.root()), before);

    // With two running, each is named on its own line before the advice.
    processes.addProgram("/usr/lib/chromium/chromium");
    processes.addProgram("/opt/google/chrome/chrome");
    const auto both = test::runSweepora(d.args({"--select-none", "--select", "Chrome", "--select", "Firefox", "--yes"}),
                                        {}, {processes.environment()});
    EXPECT_EQ(both.exitCode, 3) << both.out << both.err;
    EXPECT_EQ(both.err, "Chrome\nFirefox\n" + kQuitAndRetry);
    EXPECT_EQ(listing(d.v.root()), before);

    // A selection that ties no running browser goes ahead.
    const auto mail = test::runSweepora(d.args({"--select-none", "--select", "Mail", "--yes"}), {},
                                        {processes.environment()});
    EXPECT_EQ(mail.exitCode, 0) << mail.err;
}

} // namespace
} // namespace sweepora
