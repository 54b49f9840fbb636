// sweepora forget SITE...: every trace of the sites in every browser of the volume, the rest
// left as it was.
#include "cli/CleanGuardFrontEnd.h"
#include "cli/Commands.h"
#include "cli/ForgetOutput.h"
#include "cli/KeepSettings.h"
#include "cli/ScanOutput.h"
#include "cli/ScanSession.h"
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/forget/SiteForget.h"
#include "core/system/SystemLog.h"
#include "core/system/Workspace.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

namespace sweepora::cli {

namespace {

constexpr const char* kCommand = "sweepora forget";

// The sites as the keep list would take them; nothing, with each refusal on standard error, when
// one of them is no site.
std::optional<KeepList> sitesOf(const std::vector<std::string>& typed)
{
    KeepList sites;
    bool valid = true;
    for (const auto& site : typed) {
        const KeepEntryCheck check = sites.add(site);
        if (!check.ok()) {
            std::cerr << kCommand << ": " << printableText(site) << " is refused: " << printableText(check.error) << '\n';
            valid = false;
        }
    }
    if (!valid)
        return std::nullopt;
    return sites;
}

std::string siteList(const KeepList& sites)
{
    std::string text;
    for (const auto& site : sites.entries())
        text += (text.empty() ? "" : ", ") + site;
    return text;
}

bool confirmed(const KeepList& sites)
{
    if (!isatty(STDIN_FILENO)) {
        std::cerr << kCommand << ": no terminal to confirm on; pass --yes to forget without asking. Nothing was removed.\n";
        return false;
    }
    std::cerr << "Are you sure you want to forget every trace of " << siteList(sites)
              << " in every browser? It cannot be undone. [y/N] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        line.clear();
    line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); }), line.end());
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    if (line == "y" || line == "yes")
        return true;
    std::cerr << "Nothing was removed.\n";
    return false;
}

void printJson(const KeepList& sites, const ForgetReport& report, bool dryRun)
{
    using Json = nlohmann::ordered_json;
    Json changes = forgetChangesJson(report);
    Json left = Json::array();
    for (const auto& stayed : report.notCleaned)
        left.push_back({{"path", stayed.path}, {"reason", stayed.reason}});
    Json out = Json::object();
    out["sites"] = sites.entries();
    out["dryRun"] = dryRun;
    out["changes"] = std::move(changes);
    out["left"] = std::move(left);
    out["bytes"] = report.bytes();
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

void printText(const KeepList& sites, const ForgetReport& report, bool dryRun)
{
    for (const auto& change : report.changes)
        std::cout << forgetChangeLine(change) << '\n';
    for (const auto& stayed : report.notCleaned)
        std::cerr << kCommand << ": " << (dryRun ? "would not change " : "could not change ") << printableText(stayed.path)
                  << ": " << printableText(stayed.reason) << '\n';
    if (report.changes.empty() && report.notCleaned.empty())
        std::cerr << kCommand << ": no browser holds anything of " << siteList(sites) << '\n';
}

} // namespace

int runForget(const VolumeOptions& volume, const ForgetOptionsCli& options)
{
    if (options.sites.empty()) {
        std::cerr << kCommand << ": usage: sweepora forget SITE... [--dry-run] [--json] [--yes] [--bookmarks]\n";
        return kExitError;
    }
    const auto sites = sitesOf(options.sites);
    if (!sites) {
        std::cerr << kCommand << ": nothing was removed\n";
        return kExitError;
    }
    const auto keep = storedKeepList("forget");
    if (!keep) {
        std::cerr << kCommand << ": without the keep list it cannot tell which sites it keeps; nothing was removed\n";
        return kExitError;
    }
    if (const auto overlap = keptAmong(*sites, *keep); !overlap.empty()) {
        for (const auto& entry : overlap)
            std::cerr << kCommand << ": warning: " << printableText(entry)
                      << " is on the keep list; forgetting removes its cookies and data all the same\n";
        if (!options.yes && !options.dryRun) {
            std::cerr << kCommand << ": pass --yes to forget a kept site; nothing was removed\n";
            return kExitDeclined;
        }
    }
    ScanSession session(volume, "nothing was removed");
    if (!session.valid() || !session.homeOpen())
        return kExitError;
    const CategoryList& categories = session.scan();
    if (!options.yes && !options.dryRun && !confirmed(*sites))
        return kExitDeclined;

    CleanGuardFrontEnd frontEnd(std::cerr);
    ProcWorkspace workspace(browserApplicationNames());
    SyslogLog log;
    if (!BrowserGuard::confirmAndStopForRunningBrowsers(SiteForget::browserCategories(categories), frontEnd, workspace,
                                         session.volume, log)) {
        std::cerr << kCommand << ": quit these browsers and run it again; nothing was removed\n";
        return kExitBrowsersRunning;
    }
    // Changes are allowed below the volume's home folder only; the dry run checks the same.
    session.fileManager.addGrant(session.volume.homeUrl());
    HistoryRemoval history(nullptr, session.fileManager, log);
    // GNOME Web keeps its favicons in its cache folder, which the removal finds by the volume.
    history.volume = session.volume;
    const SiteMatch match(*sites);
    SiteForget forget(match, session.fileManager, history, session.volume.homeUrl(), {options.bookmarks});
    const ForgetReport report = options.dryRun ? forget.preview(categories) : forget.forget(categories);
    if (options.json)
        printJson(*sites, report, options.dryRun);
    else
        printText(*sites, report, options.dryRun);
    std::cout.flush();
    if (!std::cout.good())
        return kExitError;
    return !options.dryRun && !report.notCleaned.empty() ? kExitNotAllCleaned : kExitOk;
}

} // namespace sweepora::cli
