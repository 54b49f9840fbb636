#include "cli/Commands.h"
#include "cli/KeepSettings.h"
#include "cli/ScanOutput.h"
#include "cli/ScanSession.h"
#include "core/keep/KeepListScan.h"
#include "core/platform/SettingsFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

// The change applied to a copy; nullopt (with the reasons on standard error) when one site
// cannot be added or removed.
std::optional<KeepList> changed(KeepList list, KeepAction action, const std::vector<std::string>& sites)
{
    if (!allValid(sites, "keep"))
        return std::nullopt;
    bool ok = true;
    for (const auto& site : sites) {
        const std::string entry = normaliseKeepEntry(site).entry;
        if (action == KeepAction::Add) {
            const bool known = std::count(list.entries().begin(), list.entries().end(), entry) != 0;
            list.add(site);
            std::cout << (known ? "already kept: " : "kept: ") << entry << '\n';
        } else if (list.remove(site)) {
            std::cout << "removed: " << entry << '\n';
        } else {
            std::cerr << "sweepora keep: " << entry << " is not in the keep list\n";
            ok = false;
        }
    }
    return ok ? std::optional<KeepList>(std::move(list)) : std::nullopt;
}

} // namespace

KeepList storedKeepList()
{
    const std::string path = SettingsFile::desktopSettingsPath();
    if (path.empty())
        return {};
    SettingsFile settings(path);
    return KeepList::load(settings);
}

std::optional<KeepList> keepListForRun(const std::vector<std::string>& sites, const char* command)
{
    if (!allValid(sites, command))
        return std::nullopt;
    KeepList list = storedKeepList();
    for (const auto& site : sites)
        list.add(site);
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
    const KeepList stored = KeepList::load(settings);
    if (action == KeepAction::List)
        return listEntries(stored);
    const auto list = changed(stored, action, sites);
    if (!list) {
        std::cerr << "sweepora keep: the keep list was not changed\n";
        return kExitError;
    }
    if (!list->save(settings)) {
        std::cerr << "sweepora keep: could not write " << printableText(path)
                  << " (locked by another program for over 2 s, or not writable); the keep list was not changed\n";
        return kExitError;
    }
    return finished();
}

int runSites(const VolumeOptions& volume, bool json)
{
    ScanSession session(volume);
    if (!session.valid())
        return kExitError;
    const auto sites = cookieSitesOfScan(session.scan(), session.volume.homeUrl());
    const KeepList keep = storedKeepList();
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
