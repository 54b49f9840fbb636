/*
 * Decides whether a clean may go ahead by matching the browsers tied to the selected categories
 * against the names of the running applications. Both public entry points go through one check,
 * which first looks for a category that could matter and only then asks the workspace for names.
 * The matching itself works on the names it is given and returns one list of entries; an empty
 * list lets the clean proceed, any other goes to the front end. Nothing is kept between calls, so
 * a retry computes its list anew.
 */
#include "core/clean/BrowserGuard.h"

#include "core/browsers/BrowserModel.h"

#include <algorithm>
#include <string_view>

namespace sweepora {

namespace {

bool runs(const Browser& browser, const std::vector<std::string>& runningNames)
{
    // Exact, case-sensitive, as the workspace names applications.
    return std::find(runningNames.begin(), runningNames.end(), browser.runningName) != runningNames.end();
}

RunningBrowserEntry entryFor(const Browser& browser, const Volume& volume)
{
    // The bundle path may be null for a layout; the test below keeps a null pointer away from
    // systemPath and leaves the icon path empty.
    const char* bundle = layoutOf(browser, volume.layout()).bundlePath;
    return {browser.panelName, bundle ? volume.systemPath(bundle) : std::string(), &browser};
}

// Compares addresses, not names, so both sides must point at the same Browser object, which also
// has to outlive the entries.
bool listed(const std::vector<RunningBrowserEntry>& entries, const Browser& browser)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const RunningBrowserEntry& e) { return e.browser == &browser; });
}

// The entry a category ties to the clean where the layout has it: a browser's, Thunderbird's
// Mail.
const Browser* applicationOf(const ScanCategory& category, Layout layout)
{
    return category.browser && existsIn(*category.browser, layout) ? category.browser : nullptr;
}

// Whether any selected category can tie a browser to the clean; when none can, the running
// applications are not even asked for.
bool mayAffectBrowser(const CategoryList& selected, bool adultHistoryRule, Layout layout)
{
    return std::any_of(selected.begin(), selected.end(), [&](const ScanCategoryPtr& c) {
        // The adult-history category counts by its name alone, before its items are looked at, so
        // an empty one still leads to the query but adds no entry.
        return c && (applicationOf(*c, layout) ||
                     (adultHistoryRule && c->name == kAdultHistoryCategoryName));
    });
}

std::vector<RunningBrowserEntry> check(const CategoryList& selected, Workspace& workspace, bool adultHistoryRule,
                                       const Volume& volume, SystemLog& log)
{
    if (!mayAffectBrowser(selected, adultHistoryRule, volume.layout()))
        return {};
    return BrowserGuard::runningBrowsersFor(selected, workspace.launchedApplicationNames(), adultHistoryRule,
                                            volume, log);
}

} // namespace

std::vector<RunningBrowserEntry> BrowserGuard::runningBrowsersFor(const CategoryList& selected,
                                                                  const std::vector<std::string>& runningNames,
                                                                  bool adultHistoryRule, const Volume& volume,
                                                                  SystemLog& log)
{
    std::vector<RunningBrowserEntry> entries;
    for (const auto& category : selected) {
        if (!category)
            continue;
        if (const auto* browser = applicationOf(*category, volume.layout())) {
            if (runs(*browser, runningNames))
                entries.push_back(entryFor(*browser, volume));
        }
        // Not an alternative to the branch above: a category with a browser of its own can pass
        // through both.
        if (!adultHistoryRule || category->name != kAdultHistoryCategoryName)
            continue;
        // Every item counts, ticked or not: the whole category ties its browsers to the clean.
        for (const auto& item : category->items) {
            const auto* browser = item && item->isAdultHistory() ? item->browser : nullptr;
            if (!browser)
                continue;
            // Entries hold running browsers only, so an item whose browser is not running is
            // passed over without a log line. With three items of one running browser and no
            // earlier entry for it, the first adds the entry and the other two each log.
            if (listed(entries, *browser))
                log.log("Not added");
            else if (runs(*browser, runningNames))
                entries.push_back(entryFor(*browser, volume));
        }
    }
    return entries;
}

bool BrowserGuard::confirmAndStopForRunningBrowsers(const CategoryList& selected, GuardFrontEnd& frontEnd,
                                                    Workspace& workspace, const Volume& volume, SystemLog& log)
{
    // Asked first, so a "No" returns before the workspace is queried and without a panel.
    if (!frontEnd.confirm(kConfirmInformative, kConfirmMessage))
        return false;
    const auto entries = check(selected, workspace, true, volume, log);
    if (entries.empty())
        return true;
    frontEnd.displayPanel(entries);
    return false;
}

bool BrowserGuard::tryAgain(const CategoryList& selected, GuardFrontEnd& frontEnd, Workspace& workspace,
                            const Volume& volume, SystemLog& log)
{
    // The retry looks at the browser categories only, not at adult-history items.
    const auto entries = check(selected, workspace, false, volume, log);
    if (entries.empty())
        return true;
    frontEnd.reloadPanel(entries);
    return false;
}

} // namespace sweepora
