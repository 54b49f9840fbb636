#include "cli/CleanGuardFrontEnd.h"
#include "cli/CleanSelection.h"
#include "cli/Commands.h"
#include "cli/ForgetOutput.h"
#include "cli/KeepSettings.h"
#include "cli/ScanOutput.h"
#include "cli/ScanSession.h"
#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/clean/CleanController.h"
#include "core/clean/PreviewCleanSink.h"
#include "core/clean/FileCleanSink.h"
#include "core/clean/KeepListCleanSink.h"
#include "core/clean/TerminalProgress.h"
#include "core/system/SystemLog.h"
#include "core/system/Workspace.h"
#include "core/selection/TickRules.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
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

void printDryRun(const std::vector<PreviewCleanSink::Entry>& entries)
{
    for (const auto& e : entries) {
        if (!e.refusal.empty()) {
            std::cerr << "sweepora clean: would not clean " << printableText(e.path) << ": " << e.refusal << '\n';
            continue;
        }
        if (e.kind == PreviewCleanSink::Entry::Kind::Path) {
            std::cout << printableText(e.path) << '\n';
            continue;
        }
        if (e.kind == PreviewCleanSink::Entry::Kind::Change) {
            std::cout << "rewrite: " << printableText(e.path) << " (" << e.how << ")\n";
            continue;
        }
        std::cout << "history: " << printableText(e.path) << " (" << e.nameText;
        if (e.rows == HistoryRows::All) {
            std::cout << ": every history row and its pages' icons; bookmarked pages keep their place)\n";
            continue;
        }
        std::cout << ": the rows whose address holds a word of the list";
        if (const Browser* browser = e.browser) {
            const auto& files = browser->historySessionFiles;
            for (std::size_t i = 0; i < files.size(); ++i)
                std::cout << (i == 0 ? ", and \"" : i + 1 == files.size() ? "\" and \"" : "\", \"") << files[i];
            if (!files.empty())
                std::cout << "\" beside it";
        }
        std::cout << ")\n";
    }
}

std::string entryText(const SiteStoreEntry& entry)
{
    return printableText(entry.site) + (entry.what.empty() ? "" : ": " + printableText(entry.what));
}

// The stores the keep list filters: each with its sites kept and removed; one that would be
// left as it was is told on standard error, as a refused path is.
void printKeptStores(const std::vector<KeepListCleanSink::Store>& stores)
{
    for (const auto& store : stores) {
        if (store.result.outcome == SiteStoreResult::Outcome::Untouched) {
            std::cerr << "sweepora clean: would not clean " << printableText(store.path) << ": "
                      << printableText(KeepListCleanSink::leftReason(store.result)) << '\n';
            continue;
        }
        std::cout << "filter: " << printableText(store.path) << '\n';
        for (const bool kept : {true, false})
            for (const auto& entry : store.result.entries)
                if (entry.kept == kept)
                    std::cout << (kept ? "  keep " : "  remove ") << entryText(entry) << '\n';
    }
}

// The preview as JSON: the paths that would go, the databases that would be searched, the files
// that would be rewritten and how, and what would be refused with the reason.
void printDryRunJson(const std::vector<PreviewCleanSink::Entry>& entries, const KeepList& keepList,
                     const std::vector<KeepListCleanSink::Store>& stores, const MatchedForget* forget)
{
    using Json = nlohmann::ordered_json;
    Json remove = Json::array();
    Json search = Json::array();
    Json change = Json::array();
    Json refused = Json::array();
    for (const auto& e : entries) {
        if (!e.refusal.empty())
            refused.push_back({{"path", e.path}, {"reason", e.refusal}});
        else if (e.kind == PreviewCleanSink::Entry::Kind::Path)
            remove.push_back(e.path);
        else if (e.kind == PreviewCleanSink::Entry::Kind::Change)
            change.push_back({{"path", e.path}, {"how", e.how}});
        else
            search.push_back({{"database", e.path}, {"item", e.nameText}});
    }
    Json filter = Json::array();
    for (const auto& store : stores) {
        if (store.result.outcome == SiteStoreResult::Outcome::Untouched) {
            refused.push_back({{"path", store.path}, {"reason", KeepListCleanSink::leftReason(store.result)}});
            continue;
        }
        Json kept = Json::array();
        Json gone = Json::array();
        for (const auto& entry : store.result.entries)
            (entry.kept ? kept : gone).push_back({{"site", entry.site}, {"what", entry.what}});
        filter.push_back({{"path", store.path}, {"bytesRemoved", store.result.bytesRemoved}, {"kept", std::move(kept)},
                          {"removed", std::move(gone)}});
    }
    Json out = Json::object();
    out["remove"] = std::move(remove);
    out["search"] = std::move(search);
    out["change"] = std::move(change);
    out["refused"] = std::move(refused);
    // Only a clean with a keep list filters stores.
    if (!keepList.empty()) {
        out["keep"] = keepList.entries();
        out["filter"] = std::move(filter);
    }
    if (forget)
        out["forgetMatchedSites"] = matchedForgetJson(*forget);
    // Invalid UTF-8 in a path is replaced, as in the scan's JSON.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The selection as the window's clicks would make it; an exit status when it cannot be applied.
std::optional<int> applySelections(CategoryList& categories, const CleanOptions& options)
{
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
    return std::nullopt;
}

// The confirmation; an exit status when it was not given. A preview erases nothing, so it
// asks nothing.
std::optional<int> confirmOnTerminal(const CleanOptions& options)
{
    if (options.yes || options.dryRun)
        return std::nullopt;
    switch (askOnTerminal()) {
    case Answer::Yes:
        return std::nullopt;
    case Answer::NoTerminal:
        std::cerr << "sweepora clean: no terminal to confirm on; pass --yes to clean without asking. "
                     "Nothing was removed.\n";
        return kExitDeclined;
    case Answer::No:
        std::cerr << "Nothing was removed.\n";
        return kExitDeclined;
    }
    return kExitDeclined;
}

// After the running browsers' names, one a line (which scripts read), what to do about them.
int browsersRunning()
{
    std::cerr << "sweepora clean: quit these browsers and run the clean again; nothing was removed\n";
    return kExitBrowsersRunning;
}

int finishOutput()
{
    std::cout.flush();
    return std::cout.good() ? kExitOk : kExitError;
}

// The clean's own loop with removal switched off, after the guard, so that it tells what the
// clean would meet.
int runDryRun(ScanSession& session, const CleanOptions& options, CleanGuardFrontEnd& frontEnd, Workspace& workspace,
              HistoryRemoval& historyRemoval, SystemLog& log, const MatchedSites* matched)
{
    const CategoryList& categories = session.driver.availableApps();
    if (!BrowserGuard::confirmAndStopForRunningBrowsers(selectedCategories(categories), frontEnd, workspace,
                                                        session.volume, log))
        return browsersRunning();
    PreviewCleanSink dryRun(session.fileManager, historyRemoval);
    const KeepList keepList = session.keepList.get();
    KeepListCleanSink sink(dryRun, session.fileManager, keepList, CleanMode::Preview);
    cleanSelected(categories, sink);
    std::optional<MatchedForget> forget;
    if (matched) {
        forget = forgetMatchedSites(*matched, forgetSourcesOf(categories), keepList, session.fileManager, log,
                                    session.volume.homeUrl(), false);
        std::vector<std::string> taken;
        for (const auto& e : dryRun.entries())
            if (e.refusal.empty() && e.kind == PreviewCleanSink::Entry::Kind::Path)
                taken.push_back(e.path);
        for (const auto& store : sink.stores())
            if (store.result.outcome == SiteStoreResult::Outcome::Filtered)
                taken.push_back(store.path);
        leaveOutWhatTheCleanTakes(*forget, taken);
    }
    if (options.json) {
        printDryRunJson(dryRun.entries(), keepList, sink.stores(), forget ? &*forget : nullptr);
    } else {
        printDryRun(dryRun.entries());
        printKeptStores(sink.stores());
        if (forget)
            printMatchedForgetPlan(*forget);
    }
    return finishOutput();
}

// The clean through the same controller as the window's, then its rescan.
int runRealClean(ScanSession& session, const CleanOptions& options, CleanGuardFrontEnd& frontEnd,
                 Workspace& workspace, HistoryRemoval& historyRemoval, bool haveWords, SystemLog& log,
                 const MatchedSites* matched)
{
    CategoryList& categories = session.driver.availableApps();
    const ItemList ticked = tickedItems(categories);
    const bool historyTicked = std::any_of(ticked.begin(), ticked.end(), [](const ScanItemPtr& i) {
        return i->isAdultHistory() && i->browser;
    });
    // Without a list no row matches; say so rather than let the history look cleaned.
    if (historyTicked && !haveWords)
        std::cerr << "sweepora clean: no adult word list could be read (SWEEPORA_WORDLIST or resources/"
                     "adultWord.plist); no history rows will be removed\n";
    FileCleanSink fileSink(session.fileManager, historyRemoval);
    KeepListCleanSink sink(fileSink, session.fileManager, session.keepList.get(), CleanMode::Apply);
    CleanController controller(session.driver, session.dispatch, frontEnd, workspace, log, sink);
    controller.cleanDelay = std::chrono::milliseconds(0);
    bool cleaned = false;
    std::optional<MatchedForget> forget;
    std::vector<NotCleaned> stayed;
    controller.cleanFinished = [&stayed](std::vector<NotCleaned> list) { stayed = std::move(list); };
    controller.runClean = [&](std::function<void()> clean, std::function<void()> done) {
        {
            // One line that updates while the clean runs, only for a person at a terminal.
            std::optional<TerminalProgress> line;
            if (!options.json && isatty(STDERR_FILENO))
                line.emplace(controller.progress(), std::cerr);
            // Nobody reads the bytes without the line: no stat of each file for them.
            controller.progress().removal().setCountsBytes(line.has_value());
            clean();
        }
        // Before the rescan, which then shows what the forget left.
        if (matched)
            forget = forgetMatchedSites(*matched, forgetSourcesOf(categories), session.keepList.get(),
                                        session.fileManager, log, session.volume.homeUrl(), true);
        cleaned = true;
        done();
    };
    controller.cleanAndReloadData();
    if (!frontEnd.shown().empty())
        return browsersRunning();
    session.dispatch.runUntil([&cleaned] { return cleaned; });
    session.waitForScan();

    for (const auto& store : sink.stores())
        if (store.result.outcome == SiteStoreResult::Outcome::Filtered)
            std::cerr << "sweepora clean: kept the data of the keep list's sites in " << printableText(store.path) << '\n';
    if (forget) {
        printMatchedForgetDone(*forget);
        stayed.insert(stayed.end(), forget->report.notCleaned.begin(), forget->report.notCleaned.end());
    }
    for (const auto& entry : stayed)
        std::cerr << "sweepora clean: could not clean " << printableText(entry.path) << ": " << entry.reason << '\n';
    std::cout << (options.json ? categoriesToJson(categories) : categoriesToTable(categories));
    const int status = finishOutput();
    return status == kExitOk && !stayed.empty() ? kExitNotAllCleaned : status;
}

} // namespace

int runClean(const VolumeOptions& volumeOptions, const CleanOptions& options)
{
    const auto keepList = keepListForRun(options.keep, "clean");
    if (!keepList) {
        std::cerr << "sweepora clean: nothing was removed\n";
        return kExitError;
    }
    ScanSession session(volumeOptions, "nothing was removed");
    if (!session.valid() || !session.homeOpen())
        return kExitError;
    session.keepList.set(*keepList);
    CategoryList& categories = session.scan();
    if (const auto status = applySelections(categories, options))
        return *status;
    if (const auto status = confirmOnTerminal(options))
        return *status;

    CleanGuardFrontEnd frontEnd(std::cerr);
    ProcWorkspace workspace(browserApplicationNames());
    SyslogLog log;
    // Removal is allowed below the volume's home folder only; the dry run checks the same.
    session.fileManager.addGrant(session.volume.homeUrl());
    const auto words = loadAdultWords(&log);
    HistoryRemoval historyRemoval(words, session.fileManager, log);
    historyRemoval.volume = session.volume;
    // The sites the adult-history removal matches, when they are to be forgotten too.
    std::optional<MatchedSites> matched;
    if (forgetMatchedSitesWanted(options.forgetMatchedSites)) {
        matched.emplace(words);
        historyRemoval.matchedAddress = [&matched](const Browser& browser, std::string_view address) {
            matched->add(browser, address);
        };
    }
    const MatchedSites* heard = matched ? &*matched : nullptr;
    if (options.dryRun)
        return runDryRun(session, options, frontEnd, workspace, historyRemoval, log, heard);
    return runRealClean(session, options, frontEnd, workspace, historyRemoval, words != nullptr, log, heard);
}

} // namespace sweepora::cli
