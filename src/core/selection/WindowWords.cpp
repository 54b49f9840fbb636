#include "core/selection/WindowWords.h"

#include "core/browsers/BrowserRegistry.h"

#include <vector>

namespace sweepora {

SettingsWords settingsWords(Layout layout)
{
    SettingsWords words;
    words.realTimeScan = "Real-time adult history scan (hourly)";
    if (layout == Layout::LinuxHome) {
        words.runOnStart = "Start at login";
        words.taskbarEntry = "Show in the task bar";
        words.taskbarBoxShowsEntry = true;
        words.taskbarToolTip = "Untick to keep Sweepora out of the task bar; its tray icon brings the window back";
    } else {
        words.runOnStart = "Run at start";
        words.taskbarEntry = "Hide Dock icon";
        words.taskbarToolTip = "Keep Sweepora out of the task bar; its tray icon brings the window back";
    }
    words.taskbarToolTipNoTray = "This desktop has no system tray, so Sweepora stays in the task bar: it is the way "
                                 "back to the window";
    return words;
}

std::string adultHistoryExplanation(Layout layout)
{
    std::string browsers = "Safari, Google Chrome and Firefox";
    if (layout == Layout::LinuxHome) {
        std::vector<std::string> names;
        for (const Browser* browser : adultHistoryBrowsers())
            if (existsIn(*browser, layout))
                names.emplace_back(browser->runningName);
        browsers.clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            browsers += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return "Removes the visits to adult websites from the browsing history of " + browsers +
           ". Only history entries whose address contains a word of the built-in adult word list are deleted; the "
           "rest of your history, your bookmarks and your passwords are kept.";
}

std::optional<std::string> homeProblemText(const Volume& volume)
{
    const auto home = volume.homeFolder();
    if (!home || home->isOpen())
        return std::nullopt;
    const std::string what = home->problem().empty() ? "the home folder " + home->namedPath() + " cannot be opened"
                                                     : home->problem();
    const std::string toDo =
        volume.layout() == Layout::LinuxHome
            ? "Start Sweepora with --home naming your home folder (a real folder, not a link), or check that "
              "the folder exists and can be read."
            : "Start Sweepora with --root naming the macOS volume and --user naming the login whose home "
              "folder it holds.";
    return "Sweepora could not open the home folder: " + what + ". Nothing in it is listed or removed. " + toDo;
}

} // namespace sweepora
