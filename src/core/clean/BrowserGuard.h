#pragma once
// The running-browser guard: before a clean it asks for confirmation, then works out which of
// the registry's applications that the layout has the selection affects and which of them
// run, and stops the clean while they do. It never quits a browser; it only asks. The
// confirmation and the panel belong to the front end.

#include "core/system/SystemLog.h"
#include "core/volume/Volume.h"
#include "core/system/Workspace.h"
#include "core/model/ScanRecords.h"

#include <string>
#include <vector>

namespace sweepora {

// One row of the running-browsers panel.
struct RunningBrowserEntry {
    std::string NameBrowser;  // "Safari", "Chrome", "Firefox" (in a Linux home also "Chromium", "Thunderbird")
    std::string iconBrowser;  // the application bundle the icon is taken from (root-prefixed); "" without one
    const Browser* browser = nullptr;  // its registry entry
    bool operator==(const RunningBrowserEntry&) const = default;
};

// What the guard asks of a front end (the window, the command line, a test).
class GuardFrontEnd {
public:
    virtual ~GuardFrontEnd() = default;
    // The Yes/No confirmation: true for "Yes".
    virtual bool confirm(const std::string& informativeText, const std::string& messageText) = 0;
    virtual void displayPanel(const std::vector<RunningBrowserEntry>& entries) = 0;
    virtual void reloadPanel(const std::vector<RunningBrowserEntry>& entries) = 0;
    virtual void dismissPanel() = 0;
};

struct BrowserGuard {
    static constexpr const char* kConfirmMessage = "Confirm";
    static constexpr const char* kConfirmInformative = "Are you sure you want to erase selected privacy data?";

    // The affected running browsers for the selected categories and the running names. With
    // the adult-history rule, every item of a selected "Adult History" category ties its
    // browser to the selection; one already listed is not added again ("Not added" logged).
    [[nodiscard]] static std::vector<RunningBrowserEntry> runningBrowsersFor(
        const CategoryList& selected, const std::vector<std::string>& runningNames, bool adultHistoryRule,
        const Volume& volume, SystemLog& log);

    // Confirms, then checks which affected browsers run; true when confirmed and none does.
    // Otherwise false, the clean stopped, with the panel shown when browsers run.
    [[nodiscard]] static bool confirmAndStopForRunningBrowsers(const CategoryList& selected, GuardFrontEnd& frontEnd,
                                                               Workspace& workspace, const Volume& volume,
                                                               SystemLog& log);
    // The retry: no confirmation, browser categories only; true when nothing affected runs
    // any more, else false with the panel's list replaced.
    [[nodiscard]] static bool tryAgain(const CategoryList& selected, GuardFrontEnd& frontEnd, Workspace& workspace,
                                       const Volume& volume, SystemLog& log);
};

} // namespace sweepora
