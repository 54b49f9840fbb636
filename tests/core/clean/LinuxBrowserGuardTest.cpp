// The running-browser guard in a Linux home: the process names of each browser, Flatpak and
// Snap launches among them, and the categories that tie them to a clean.

#include "core/browsers/BrowserRegistry.h"
#include "core/browsers/BrowserTable.h"
#include "core/clean/BrowserGuard.h"
#include "support/RecordBuilders.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(LinuxBrowserGuard, ProcessesAreNamedByTheirBrowser)
{
    struct Case {
        ProcessIdentity process;
        const char* name;
    };
    const Case cases[] = {
        {{"chromium", "/usr/lib/chromium/chromium", ""}, "Chromium"},
        {{"chromium-browser", "chromium-browser", ""}, "Chromium"},
        {{"chrome", "/opt/google/chrome/chrome", ""}, "Google Chrome"},
        {{"chrome", "/snap/chromium/3041/usr/lib/chromium-browser/chrome", ""}, "Chromium"},
        {{"chrome", "/app/chromium/chrome", "org.chromium.Chromium"}, "Chromium"},
        {{"chrome", "/app/extra/chrome", "com.google.Chrome"}, "Google Chrome"},
        {{"firefox-esr", "/usr/lib/firefox-esr/firefox-esr", ""}, "Firefox"},
        {{"firefox-bin", "firefox-bin", ""}, "Firefox"},
        {{"firefox", "/snap/firefox/5000/usr/lib/firefox/firefox", ""}, "Firefox"},
        {{"bwrap", "bwrap", "org.mozilla.firefox"}, "Firefox"},
        {{"thunderbird", "/usr/lib/thunderbird/thunderbird", ""}, "Thunderbird"},
        {{"bash", "/bin/bash", ""}, "bash"},
        {{"chromium-sandbox", "/snap/chromiumish/1/x", ""}, "chromium-sandbox"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applicationNameForProcess(c.process), c.name) << c.process.program;
}

TEST(LinuxBrowserGuard, LinuxCategoriesTieTheirApplications)
{
    CapturingLog log;
    const Volume linux = Volume::linuxHome("/", "/home/tester", "tester");
    const Volume mac("/", "tester");
    const CategoryList selected = {
        test::categoryOf(chromiumBrowser()), test::categoryOf(thunderbirdMail()),
        test::categoryOf(kAdultHistoryCategoryName, CheckState::Ticked,
                         {test::historyItem(chromiumBrowser(), "/home/tester/.config/chromium/Default/History")})};
    const std::vector<std::string> running = {"Chromium", "Thunderbird", "Firefox"};
    std::vector<std::string> names;
    for (const auto& entry : BrowserGuard::runningBrowsersFor(selected, running, true, linux, log))
        names.push_back(entry.NameBrowser);
    EXPECT_EQ(names, (std::vector<std::string>{"Chromium", "Thunderbird"})) << "the history item is Chromium's, listed once";
    EXPECT_TRUE(BrowserGuard::runningBrowsersFor({test::categoryOf("Mail")}, running, true, mac, log).empty())
        << "Mail on a macOS volume is Apple's Mail, which the guard does not ask for";
}

} // namespace
} // namespace sweepora
