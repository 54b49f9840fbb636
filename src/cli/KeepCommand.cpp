#include "cli/Commands.h"
#include "cli/KeepSettings.h"
#include "cli/ScanOutput.h"
#include "cli/ScanSession.h"
#include "core/keep/KeepListScan.h"
#include "core/system/SettingsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>
#include <iostream>

namespace sweepora::cli {

namespace {

int finished()
{
    std::cout.flush();
    return std::cout.good() ? kExitOk : kExitError;
}

// Every site checked before any is added: one that is refused leaves the list as it was.
bool allValid(const std::vector<std::string>& sites, const char* command)
{
    bool valid = true;
    for (const auto& site : sites) {
        if (const KeepEntryCheck check = normaliseKeepEntry(site); !check.ok()) {
            std::cerr << "sweepora " << command << ": " << printableText(site) << " is refused: " << printableText(check.error)
                      << '\n';
            valid = false;
        }
    }
    return valid;
}

int listEntries(const KeepList& list)
{
    if (list.empty())
        std::cerr << "sweepora keep: the keep list is empty; every site's cookies and data go in a clean\n";
    for (const auto& entry : list.entries())
        std::cout << entry << '\n';
    return finished();
}

// The change applied to a copy, with the lines that tell it once it is stored; nullopt (with
// the reasons on standard error) when one site cannot be added or removed.
std::optional<std::pair<KeepList, std::string>> changed(KeepList list, KeepAction action,
                                                        const std::vector<std::string>& sites)
{
    if (!allValid(sites, "keep"))
        return std::nullopt;
    bool ok = true;
    std::string told;
    for (const auto& site : sites) {
        const std::string entry = normaliseKeepEntry(site).entry;
        if (action == KeepAction::Add) {
            const bool known = std::count(list.entries().begin(), list.entries().end(), entry) != 0;
            list.add(site);
            told += (known ? "already kept: " : "kept: ") + entry + '\n';
        } else if (list.remove(site)) {
            told += "removed: " + entry + '\n';
        } else {
            std::cerr << "sweepora keep: " << entry << " is not in the keep list\n";
            ok = false;
        }
    }
    return ok ? std::optional(std::pair(std::move(list), std::move(told))) : std::nullopt;
}

std::optional<KeepList> readKeepList(SettingsFile& settings, const char* command)
{
    StoredKeepList stored = KeepList::load(settings);
    if (!stored.ok()) {
        std::cerr << "sweepora " << command << ": " << printableText(stored.error) << '\n';
        return std::nullopt;
    }
    for (const auto& dropped : stored.dropped)
        std::cerr << "sweepora " << command << ": the keep list's entry " << printableText(dropped.stored)
                  << " keeps nothing: " << printableText(dropped.reason)
                  << " (the next change of the list leaves it out)\n";
    return std::move(stored.list);
}

} // namespace

std::optional<KeepList> storedKeepList(const char* command)
{
    const std::string path = SettingsFile::desktopSettingsPath();
    if (path.empty())
        return KeepList();
    SettingsFile settings(path);
    return readKeepList(settings, command);
}

std::optional<KeepList> keepListForRun(const std::vector<std::string>& sites, const char* command)
{
    if (!allValid(sites, command))
        return std::nullopt;
    auto list = storedKeepList(command);
    if (!list)
        return std::nullopt;
    for (const auto& site : sites)
        list->add(site);
    return list;
}

int runKeep(KeepAction action, const std::vector<std::string>& sites)
{
    const std::string path = SettingsFile::desktopSettingsPath();
    if (path.empty()) {
        std::cerr << "sweepora keep: neither XDG_CONFIG_HOME nor HOME names a folder; the keep list has no place\n";
        return kExitError;
    }
    SettingsFile settings(path);
    const auto stored = readKeepList(settings, "keep");
    if (!stored) {
        if (action != KeepAction::List)
            std::cerr << "sweepora keep: the keep list was not changed\n";
        return kExitError;
    }
    if (action == KeepAction::List)
        return listEntries(*stored);
    const auto change = changed(*stored, action, sites);
    if (!change) {
        std::cerr << "sweepora keep: the keep list was not changed\n";
        return kExitError;
    }
    if (!change->first.save(settings)) {
        std::cerr << "sweepora keep: could not write " << printableText(path)
                  << " (locked by another program for over 2 s, or not writable); the keep list was not changed\n";
        return kExitError;
    }
    // Only what was stored is told as done.
    std::cout << change->second;
    return finished();
}

int runSites(const VolumeOptions& volume, bool json)
{
    const auto stored = storedKeepList("sites");
    if (!stored) {
        std::cerr << "sweepora sites: without the keep list it cannot say which sites are kept\n";
        return kExitError;
    }
    const KeepList& keep = *stored;
    ScanSession session(volume);
    if (!session.valid())
        return kExitError;
    const auto sites = cookieSitesOfScan(session.scan(), session.volume.homeUrl());
    if (json) {
        using Json = nlohmann::ordered_json;
        Json out = Json::array();
        for (const auto& site : sites) {
            Json browsers = Json::object();
            for (const auto& [browser, count] : site.browsers)
                browsers[browser] = count;
            out.push_back({{"site", site.site}, {"cookies", site.total()}, {"browsers", std::move(browsers)},
                           {"kept", keep.keeps(site.site)}});
        }
        std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        return finished();
    }
    for (const auto& site : sites) {
        std::string counts;
        for (const auto& [browser, count] : site.browsers)
            counts += (counts.empty() ? "" : ", ") + browser + " " + std::to_string(count);
        std::cout << printableText(site.site) << "  " << counts << (keep.keeps(site.site) ? "  (kept)" : "") << '\n';
    }
    return finished();
}

} // namespace sweepora::cli
