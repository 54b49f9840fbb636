/*
 * Names the applications that are running by reading a process table, here a fake one in a
 * temporary folder instead of the system's. Each process offers up to three clues, its command
 * line, its comm and the path of its image, and any of them may be missing, rewritten or cut.
 * ProcWorkspace matches them against the known browser names and gives one name per application,
 * however many processes it has; a process that is no browser goes by its program's name. The
 * table must be filled before launchedApplicationNames is called.
 */
#include "core/browsers/BrowserRegistry.h"
#include "core/system/Workspace.h"
#include "support/ProcessTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sweepora {
namespace {

using test::FakeProcess;

// How browsers show up in a process table, each as the only process: the name the workspace
// gives it.
TEST(ProcWorkspace, ABrowserIsKnownByItsCommandLineItsImageOrItsComm)
{
    // process is filled in the order command line words, comm, image path, and for the Flatpak
    // case an application id; parts left out mean there is nothing to read.
    struct Case {
        const char* what;
        FakeProcess process;
        const char* name;
    };
    // Linux keeps 15 bytes of a comm, so "google-chrome-stable" shows up as "google-chrome-s" and
    // has to match as a cut name. It also adds " (deleted)" to the image path when the file has
    // been replaced, as an update does, and that suffix must not spoil the match. In the joined
    // command lines, just the part before the first space names the program.
    const std::vector<Case> cases = {
        {"Chromium as started", {{"/usr/lib/chromium/chromium", "--headless"}, "chromium", "/usr/lib/chromium/chromium"},
         "Chromium"},
        {"a Chromium helper whose command line is one space-joined word",
         {{"/usr/lib/chromium/chromium --type=renderer --user-data-dir=/home/me/.config/x"}, "chromium",
          "/usr/lib/chromium/chromium"},
         "Chromium"},
        {"the same word alone: no image to read, another comm",
         {{"/usr/lib/chromium/chromium --type=zygote --user-data-dir=/home/me/p"}, "zygote"}, "Chromium"},
        {"a Firefox content process (its comm rewritten)",
         {{"/usr/lib/firefox-esr/firefox-esr", "-contentproc", "-isForBrowser"}, "Web Content",
          "/usr/lib/firefox-esr/firefox-esr"},
         "Firefox"},
        {"a process with an empty command line, by its comm", {{}, "firefox-esr"}, "Firefox"},
        {"a renamed process, by its image", {{"renamed"}, "renamed", "/opt/google/chrome/chrome"}, "Google Chrome"},
        {"an image that was replaced while it runs", {{"x"}, "x", "/usr/lib/firefox/firefox (deleted)"}, "Firefox"},
        {"a comm cut at 15 bytes", {{}, "google-chrome-s"}, "Google Chrome"},
        {"Chromium in a Flatpak", {{"/app/chromium/chromium"}, "chromium", "/app/chromium/chromium", "org.chromium.Chromium"},
         "Chromium"},
        {"Chromium in a Snap, by its image", {{"chrome"}, "chrome", "/snap/chromium/2890/usr/lib/chromium-browser/chrome"},
         "Chromium"},
        {"Thunderbird", {{"/usr/lib/thunderbird/thunderbird"}, "thunderbird", "/usr/lib/thunderbird/thunderbird"},
         "Thunderbird"},
        {"a program of another name", {{"/usr/bin/bash", "-l"}, "bash", "/usr/bin/bash"}, "bash"},
        {"an application that names itself as a browser runs", {{"/tmp/x/Safari"}, "Safari"}, "Safari"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each case, so the expected list of exactly one name also shows that no
        // clue produced a second one.
        test::ProcessTable table;
        table.add(c.process);
        EXPECT_EQ(ProcWorkspace(browserApplicationNames(), table.folder()).launchedApplicationNames(),
                  std::vector<std::string>{c.name});
    }
}

TEST(ProcWorkspace, ReadsItsOwnTableAndNamesEachApplicationOnce)
{
    test::ProcessTable table;
    EXPECT_TRUE(ProcWorkspace(browserApplicationNames(), table.folder()).launchedApplicationNames().empty());
    // Two processes of the same program, as browsers usually have, must give a single "Chromium".
    table.addProgram("/usr/lib/chromium/chromium");
    table.addProgram("/usr/lib/chromium/chromium");
    table.add({{}, {}});  // a process that has gone: nothing to read
    table.addProgram("/usr/lib/firefox-esr/firefox-esr");
    auto names = ProcWorkspace(browserApplicationNames(), table.folder()).launchedApplicationNames();
    // Sorted so that the test does not depend on the order in which processes are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Chromium", "Firefox"}));
    // A table folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ProcWorkspace({}, table.folder() + "/missing").launchedApplicationNames().empty());
}

} // namespace
} // namespace sweepora
