// A small driver of the site stores for scripts/keep-sites, not part of the program:
//   keep_filter --keep HOST... PATH...   filters each store, keeping HOST and its subdomains;
//                                        a store with nothing kept is removed whole, as a clean
//                                        removes it
//   keep_filter --list PATH...           lists the sites each store holds, changing nothing
// Each line: "store=PATH outcome=..." and "store=PATH site=SITE what=WHAT kept|removed".
#include "core/keep/stores/SiteStores.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool keptBy(const std::vector<std::string>& sites, std::string_view host)
{
    std::string h(host);
    for (auto& c : h)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!h.empty() && h.front() == '.')
        h.erase(0, 1);
    for (const auto& s : sites)
        if (h == s || (h.size() > s.size() && h.ends_with("." + s)))
            return true;
    return false;
}

const char* nameOf(sweepora::SiteStoreResult::Outcome outcome)
{
    switch (outcome) {
    case sweepora::SiteStoreResult::Outcome::Filtered:
        return "Filtered";
    case sweepora::SiteStoreResult::Outcome::NothingKept:
        return "NothingKept";
    case sweepora::SiteStoreResult::Outcome::Untouched:
        break;
    }
    return "Untouched";
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> keep, paths;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--keep" && i + 1 < argc)
            keep.push_back(argv[++i]);
        else if (arg == "--list")
            list = true;
        else
            paths.push_back(arg);
    }
    int status = 0;
    for (const auto& path : paths) {
        const auto kind = sweepora::siteStoreKindOf(path);
        if (!kind) {
            std::cout << "store=" << path << " outcome=none (no per-site data)\n";
            continue;
        }
        const sweepora::KeepsHost keeps = [&keep](std::string_view host) { return keptBy(keep, host); };
        const auto result = list ? sweepora::previewSiteStore(*kind, path, {}) : sweepora::filterSiteStore(*kind, path, keeps);
        if (!list)
            std::cout << "store=" << path << " outcome=" << nameOf(result.outcome) << " bytes=" << result.bytesRemoved
                      << (result.reason.empty() ? "" : " reason=" + result.reason) << "\n";
        for (const auto& e : result.entries)
            std::cout << "store=" << path << " site=" << e.site << " what=" << e.what << (e.kept ? " kept" : " removed")
                      << "\n";
        if (result.outcome == sweepora::SiteStoreResult::Outcome::Untouched)
            status = 1;
        if (!list && result.outcome == sweepora::SiteStoreResult::Outcome::NothingKept) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
            std::cout << "store=" << path << " removed whole\n";
        }
    }
    return status;
}
