// Loading a large keep list from the settings file and matching cookie hosts against it, with
// two plain references: the load it replaced (each entry added with a linear search of the list
// and a rebuild of the whole matcher, quadratic in the entries), and a std::unordered_set
// lookup of each host as written (exact hosts only: no subdomains, ranges or normalising).
// It prints the medians of RUNS runs, the ratios, and whether exactly the hosts meant to be
// kept are kept.
//
//   keep_list_bench [ENTRIES=20000] [HOSTS=100000] [DIR=/tmp] [RUNS=5]
//   SWEEPORA_BENCH_NO_REFERENCE=1 leaves out the quadratic load (about 15 s at 20,000 entries).

#include "core/keep/KeepList.h"
#include "core/system/SettingsFile.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using namespace sweepora;

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Entries as users store them: host names in several forms, one in fifty an IPv4 range and one
// in a hundred an IPv6 address.
std::vector<std::string> storedEntries(std::size_t count)
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 50 == 7)
            entries.push_back("10." + std::to_string(i / 250 % 256) + "." + std::to_string(i % 250) + ".0/24");
        else if (i % 100 == 13)
            entries.push_back("2001:db8:" + std::to_string(i / 100) + "::1");
        else
            entries.push_back((i % 3 == 0 ? "https://Site" : "site") + std::to_string(i) + ".example" +
                              (i % 3 == 0 ? "/login" : ""));
    }
    return entries;
}

// Hosts as cookie stores write them; every other one belongs to a kept entry.
struct Host {
    std::string host;
    bool kept;
};

std::vector<Host> cookieHosts(std::size_t count, std::size_t entries)
{
    std::vector<Host> hosts;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t site = (i / 2) % entries;
        const bool ownSite = i % 2 == 0;
        if (site % 50 == 7) {
            const std::string net = "10." + std::to_string(site / 250 % 256) + "." + std::to_string(site % 250);
            hosts.push_back({ownSite ? net + "." + std::to_string(i % 254 + 1) : "10.255.255." + std::to_string(i % 254),
                             ownSite});
        } else if (site % 100 == 13) {
            const std::string text = "2001:db8:" + std::to_string(site / 100) + "::";
            hosts.push_back({"[" + text + (ownSite ? "1" : "2") + "]", ownSite});
        } else {
            const std::string name = "site" + std::to_string(ownSite ? site : site + entries) + ".example";
            const std::size_t form = i / 2 % 3;
            hosts.push_back({(form == 0 ? "" : form == 1 ? "." : "www.") + name, ownSite});
        }
    }
    return hosts;
}

// The load this one replaced, as it was: every entry normalised, searched for in the list, and
// the whole matcher rebuilt after each one added.
std::size_t quadraticLoad(const std::vector<std::string>& stored)
{
    std::vector<std::string> entries;
    std::unordered_set<std::string> hosts;
    std::vector<std::pair<std::array<unsigned char, 16>, int>> ranges;
    for (const auto& text : stored) {
        const KeepEntryCheck check = normaliseKeepEntry(text);
        if (!check.ok() || std::find(entries.begin(), entries.end(), check.entry) != entries.end())
            continue;
        entries.push_back(check.entry);
        hosts.clear();
        ranges.clear();
        for (const auto& entry : entries) {
            const auto slash = entry.find('/');
            const std::string address = entry.substr(0, slash);
            std::array<unsigned char, 16> bytes{};
            if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1 ||
                inet_pton(AF_INET6, address.c_str(), bytes.data()) == 1)
                ranges.emplace_back(bytes, slash == std::string::npos ? 128 : std::stoi(entry.substr(slash + 1)));
            else
                hosts.insert(entry);
        }
    }
    return hosts.size() + ranges.size();
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t entryCount = argc > 1 ? std::stoul(argv[1]) : 20000;
    const std::size_t hostCount = argc > 2 ? std::stoul(argv[2]) : 100000;
    const std::string dir = argc > 3 ? argv[3] : "/tmp";
    const int runs = argc > 4 ? std::max(1, std::stoi(argv[4])) : 5;
    const bool reference = std::getenv("SWEEPORA_BENCH_NO_REFERENCE") == nullptr;

    const fs::path work = fs::path(dir) / ("sweepora-keep-list-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string path = (work / "Sweepora.conf").string();
    const std::vector<std::string> stored = storedEntries(entryCount);
    SettingsFile settings(path);
    settings.setStringList(KeepList::Key, stored);
    if (!settings.lastWriteSucceeded()) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 2;
    }
    const std::vector<Host> hosts = cookieHosts(hostCount, entryCount);

    std::vector<double> loads, matches, exacts;
    StoredKeepList loaded;
    std::size_t kept = 0, wrong = 0, exactFound = 0;
    for (int run = 0; run < runs; ++run) {
        loads.push_back(secondsOf([&] { loaded = KeepList::load(settings); }));
        if (!loaded.ok() || loaded.list.entries().size() != entryCount) {
            std::fprintf(stderr, "the list did not load whole: %s\n", loaded.error.c_str());
            return 2;
        }
        matches.push_back(secondsOf([&] {
            kept = wrong = 0;
            for (const auto& h : hosts) {
                const bool keeps = loaded.list.keeps(h.host);
                kept += keeps ? 1 : 0;
                wrong += keeps != h.kept ? 1 : 0;
            }
        }));
        const std::unordered_set<std::string> exact(loaded.list.entries().begin(), loaded.list.entries().end());
        exacts.push_back(secondsOf([&] {
            exactFound = 0;
            for (const auto& h : hosts)
                exactFound += exact.count(h.host) != 0 ? 1 : 0;
        }));
    }
    const double load = median(loads), match = median(matches), exact = median(exacts);
    std::printf("%zu entries, %zu hosts, median of %d runs\n", entryCount, hostCount, runs);
    std::printf("load (settings file read, every entry normalised): %.4f s\n", load);
    std::printf("match: %.4f s (%.0f ns a host)\n", match, match / static_cast<double>(hostCount) * 1e9);
    std::printf("load and match: %.4f s\n", load + match);
    std::printf("unordered_set lookup of the hosts as written (exact only, %zu found): %.4f s; match / lookup: %.1fx\n",
                exactFound, exact, match / exact);
    if (reference) {
        std::vector<std::string> storedAgain = settings.stringListForKey(KeepList::Key);
        std::size_t count = 0;
        const double quadratic = secondsOf([&] { count = quadraticLoad(storedAgain); });
        std::printf("quadratic load (the one replaced, once): %.3f s for %zu entries; its time / load: %.0fx\n", quadratic,
                    count, quadratic / load);
    }
    std::printf("kept %zu of %zu hosts, as expected: %s\n", kept, hostCount, wrong == 0 ? "yes" : "no");
    fs::remove_all(work);
    return wrong == 0 ? 0 : 1;
}
