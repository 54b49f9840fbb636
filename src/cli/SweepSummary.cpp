#include "cli/SweepSummary.h"

#include "cli/ScanOutput.h"

#include <algorithm>
#include <map>

namespace sweepora::cli {

namespace {

// "Chrome", or "Safari (Work)" for a further profile's history.
std::string browserLabel(const SweepRemoval& removal)
{
    std::string label = removal.browser ? removal.browser->categoryName : "";
    if (!removal.profile.empty())
        label += " (" + printableText(removal.profile) + ")";
    return label;
}

std::string rowsText(std::size_t rows)
{
    if (rows == 0)
        return "no history rows matched";
    return std::to_string(rows) + (rows == 1 ? " history row removed" : " history rows removed");
}

std::string outcomeText(const SweepRemoval& removal)
{
    switch (removal.outcome) {
    case HistoryOutcome::Done:
        return rowsText(removal.rowsRemoved);
    case HistoryOutcome::NotFound:
        return "no history database there";
    default:
        return std::string("not cleaned (") + describe(removal.outcome) + ")";
    }
}

// "Firefox", "Chromium and Firefox", "Chrome, Chromium and Firefox".
std::string namesText(const std::vector<const Browser*>& browsers)
{
    std::string text;
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        if (i > 0)
            text += i + 1 == browsers.size() ? " and " : ", ";
        text += browsers[i]->categoryName;
    }
    return text;
}

} // namespace

std::vector<std::string> sweepLines(std::vector<SweepRemoval> removals)
{
    std::sort(removals.begin(), removals.end(),
              [](const SweepRemoval& a, const SweepRemoval& b) { return a.order < b.order; });
    std::map<std::string, int> labels;
    for (const auto& removal : removals)
        ++labels[browserLabel(removal)];
    std::vector<std::string> lines;
    for (const auto& removal : removals) {
        std::string label = browserLabel(removal);
        if (labels[label] > 1)
            label += " (" + printableText(removal.path) + ")";
        lines.push_back(label + ": " + outcomeText(removal));
        // The stores beside the history that stayed (a session file, a locked Favicons).
        for (const auto& store : removal.notCleaned)
            if (store.path != removal.path)
                lines.push_back(label + ": not cleaned: " + printableText(store.path) + " (" +
                                printableText(store.reason) + ")");
    }
    return lines;
}

std::vector<std::string> skippedLines(const std::vector<const Browser*>& running, const ItemList& wouldClean)
{
    std::vector<std::string> lines;
    for (const Browser* browser : running)
        lines.push_back(std::string(browser->categoryName) + ": skipped, it is running");
    const std::string reason = namesText(running) + (running.size() == 1 ? " is running" : " are running");
    std::vector<const Browser*> told = running;
    for (const auto& item : wouldClean) {
        const Browser* browser = item && item->isAdultHistory() ? item->browser : nullptr;
        if (!browser || std::find(told.begin(), told.end(), browser) != told.end())
            continue;
        told.push_back(browser);
        lines.push_back(std::string(browser->categoryName) + ": skipped, " + reason);
    }
    return lines;
}

} // namespace sweepora::cli
