#pragma once
// The browser registry: the entries of the table (core/browsers/BrowserTable.h), then any
// registered while the program runs, in the order of their categories. Every list of browsers
// and every look-up of one comes from here: the scan steps, the extension groups, the "Adult
// History" items, the sweep's and the guard's running names, the process names.

#include "core/browsers/BrowserModel.h"
#include "core/volume/Volume.h"
#include "core/system/Workspace.h"

#include <string>
#include <vector>

namespace sweepora {

// Every entry, the browsers and the applications beside them, in category order.
[[nodiscard]] std::vector<const Browser*> registeredEntries();
// The browsers (EntryRole::Browser), in category order: Safari, Chrome, Chromium, Firefox and
// those registered after them. Their scan steps and extension groups go in this order.
[[nodiscard]] std::vector<const Browser*> registeredBrowsers();
// The browsers in the order of the "Adult History" items (each entry's place, then category
// order): Chrome, Chromium, Safari, Firefox.
[[nodiscard]] std::vector<const Browser*> adultHistoryBrowsers();
// The application of the "Mail" category in the layout (Thunderbird in a Linux home); null
// where that category is not an entry's (Apple's Mail on a macOS volume).
[[nodiscard]] const Browser* mailApplicationIn(Layout layout);

// The application name a process stands for: a browser's running name, or its executable's
// own name. A Flatpak's application id or a program below a Snap's folder ("/snap/<name>/...")
// names its browser too.
[[nodiscard]] std::string applicationNameForProcess(const ProcessIdentity& process);
// The same, as the process workspace takes it.
[[nodiscard]] ProcWorkspace::ApplicationNames browserApplicationNames();

// An entry added after the registered ones for as long as this lives (a browser the table does
// not hold, or a test's made-up one). The entry must outlive the registration.
class BrowserRegistration {
public:
    explicit BrowserRegistration(const Browser& browser);
    ~BrowserRegistration();
    BrowserRegistration(const BrowserRegistration&) = delete;
    BrowserRegistration& operator=(const BrowserRegistration&) = delete;

private:
    const Browser& browser_;
};

} // namespace sweepora
