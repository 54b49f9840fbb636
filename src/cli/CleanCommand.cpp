#include "core/browsers/BrowserModel.h"
#include "cli/CleanGuardFrontEnd.h"
#include "cli/CleanSelection.h"
#include "cli/Commands.h"
#include "cli/ScanOutput.h"
#include "cli/ScanSession.h"
#include "core/adult/AdultHistoryCategory.h"
#include "core/adult/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/clean/CleanController.h"
#include "core/clean/DryRunCleanSink.h"
#include "core/clean/FileCleanSink.h"
#include "core/platform/SystemLog.h"
#include "core/platform/Workspace.h"
#include "core/selection/TickRules.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>

namespace sweepora::cli {

namespace {

enum class Answer { Yes, No, NoTerminal };

// The confirmation on the terminal; without one it cannot be asked, which is not a yes.
Answer askOnTerminal()
{
    if (!isatty(STDIN_FILENO))
        return Answer::NoTerminal;
    std::cerr << BrowserGuard::kConfirmInformative << " [y/N] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return Answer::No;
    line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }), line.end());
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    return (line == "y" || line == "yes") ? Answer::Yes : Answer::No;
}

void printDryRun(const std::vector<DryRunCleanSink::Entry>& entries)
{
    for (const auto& e : entries) {
        if (!e.refusal.empty()) {
            std::cerr << "sweepora clean: would not clean " << printableText(e.path) << ": " << e.refusal << '\n';
            continue;
        }
        if (e.kind == DryRunCleanSink::Entry::Kind::Path) {
            std::cout << printableText(e.path) << '\n';
            continue;
        }
        std::cout << "history: " << printableText(e.path) << " (" << e.nameText
                  << ": the rows whose address holds a word of the list";
        if (e.nameText == std::string(kChromeAdultHistory))
            std::cout << ", and \"Current Session\" and \"Current Tabs\" beside it";
        std::cout << ")\n";
    }
}

// The preview as JSON: the paths that would go, the databases that would be searched, and
// what would be refused with the reason.
void printDryRunJson(const std::vector<DryRunCleanSink::Entry>& entries)
{
    using Json = nlohmann::ordered_json;
    Json remove = Json::array();
    Json search = Json::array();
    Json refused = Json::array();
    for (const auto& e : entries) {
        if (!e.refusal.empty())
            refused.push_back({{"path", e.path}, {"reason", e.refusal}});
        else if (e.kind == DryRunCleanSink::Entry::Kind::Path)
            remove.push_back(e.path);
        else
            search.push_back({{"database", e.path}, {"item", e.nameText}});
    }
    Json out = Json::object();
    out["remove"] = std::move(remove);
    out["search"] = std::move(search);
    out["refused"] = std::move(refused);
    // Invalid UTF-8 in a path is replaced, as in the scan's JSON.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

} // namespace

int runClean(const VolumeOptions& volumeOptions, const CleanOptions& options)
{
    ScanSession session(volumeOptions);
    if (!session.valid())
        return kExitError;
    CategoryList& categories = session.scan();

    if (options.selectNone)
        selectNone(categories);
    for (const auto& [select, text] : options.selections) {
        if (auto error = applySelection(categories, select, text)) {
            std::cerr << "sweepora clean: " << *error << "; nothing was removed\n";
            return kExitError;
        }
    }
    // The remove button's rule: with no category ticked or mixed there is nothing to clean.
    if (!isRemoveButtonEnabled(categories)) {
        std::cerr << "sweepora clean: no category is selected; nothing was removed\n";
        return kExitError;
    }

    // A preview erases nothing, so it asks nothing; the guard still runs, so that it tells
    // what the clean would meet.
    if (!options.yes && !options.dryRun) {
        switch (askOnTerminal()) {
        case Answer::Yes:
            break;
        case Answer::NoTerminal:
            std::cerr << "sweepora clean: no terminal to confirm on; pass --yes to clean without asking. "
                         "Nothing was removed.\n";
            return kExitDeclined;
        case Answer::No:
            std::cerr << "Nothing was removed.\n";
            return kExitDeclined;
        }
    }

    CleanGuardFrontEnd frontEnd(std::cerr);
    ProcWorkspace workspace(browserApplicationNames());
    SyslogLog log;

    // Removal is allowed below the volume's home folder only.
    session.fileManager.addGrant(session.volume.homeUrl());
    const auto words = loadAdultWords(&log);
    HistoryRemoval historyRemoval(words, session.fileManager, log);

    if (options.dryRun) {
        const CategoryList selected = selectedCategories(categories);
        if (!BrowserGuard::forceQuitBrowsers(selected, frontEnd, workspace, session.volume, log))
            return kExitBrowsersRunning;
        DryRunCleanSink sink(session.fileManager, historyRemoval);
        cleanSelected(categories, sink);
        if (options.json)
            printDryRunJson(sink.entries());
        else
            printDryRun(sink.entries());
        std::cout.flush();
        return std::cout.good() ? kExitOk : kExitError;
    }

    const ItemList ticked = tickedItems(categories);
    const bool historyTicked = std::any_of(ticked.begin(), ticked.end(), [](const ScanItemPtr& i) {
        return !i->AllList && i->Path && isAdultHistoryItemName(i->NameText);
    });
    // Without a list no row matches; say so rather than let the history look cleaned.
    if (historyTicked && !words)
        std::cerr << "sweepora clean: no adult word list could be read (SWEEPORA_WORDLIST or resources/"
                     "adultWord.plist); no history rows will be removed\n";
    FileCleanSink sink(session.fileManager, historyRemoval);
    CleanController controller(session.driver, session.dispatch, frontEnd, workspace, log, sink);
    controller.cleanDelay = std::chrono::milliseconds(0);
    bool cleaned = false;
    std::vector<NotCleaned> stayed;
    controller.cleanFinished = [&stayed](std::vector<NotCleaned> list) { stayed = std::move(list); };
    controller.runClean = [&cleaned](std::function<void()> clean, std::function<void()> done) {
        clean();
        cleaned = true;
        done();
    };
    controller.cleanAndReloadData();
    if (!frontEnd.shown().empty())
        return kExitBrowsersRunning;
    session.dispatch.runUntil([&cleaned] { return cleaned; });
    session.waitForScan();

    for (const auto& entry : stayed)
        std::cerr << "sweepora clean: could not clean " << printableText(entry.path) << ": " << entry.reason << '\n';
    std::cout << (options.json ? categoriesToJson(categories) : categoriesToTable(categories));
    std::cout.flush();
    if (!std::cout.good())
        return kExitError;
    return stayed.empty() ? kExitOk : kExitNotAllCleaned;
}

} // namespace sweepora::cli
