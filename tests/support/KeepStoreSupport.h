#pragma once
// What the tests of the site stores share: a keep list of hosts that records what it was asked,
// the schemas today's browsers write, and readers of what a store holds afterwards.

#include "core/keep/stores/SiteStores.h"
#include "support/HistoryFixtures.h"
#include "support/TempVolume.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sweepora::test {

// Keeps a host when it is one of `sites` or below one, in any case, with or without a leading
// dot; remembers every host it was asked, as asked.
struct RecordingKeeps {
    std::vector<std::string> sites;
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

    [[nodiscard]] KeepsHost keeps() const
    {
        return [sites = sites, asked = asked](std::string_view host) {
            asked->emplace_back(host);
            std::string h(host);
            std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!h.empty() && h.front() == '.')
                h.erase(0, 1);
            return std::any_of(sites.begin(), sites.end(), [&h](const std::string& s) {
                return h == s || (h.size() > s.size() && h.compare(h.size() - s.size(), s.size(), s) == 0 &&
                                  h[h.size() - s.size() - 1] == '.');
            });
        };
    }
};

inline std::string profileSchema(const std::string& name)
{
    std::ifstream in(std::string(SWEEPORA_PROFILE_FIXTURES) + "/" + name + ".sql");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The store's entries as "site what kept|removed", sorted, for comparing with a list.
inline std::vector<std::string> entryLines(const SiteStoreResult& result)
{
    std::vector<std::string> lines;
    for (const auto& e : result.entries)
        lines.push_back(e.site + " " + e.what + (e.kept ? " kept" : " removed"));
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline const char* outcomeName(SiteStoreResult::Outcome outcome)
{
    switch (outcome) {
    case SiteStoreResult::Outcome::Filtered:
        return "Filtered";
    case SiteStoreResult::Outcome::NothingKept:
        return "NothingKept";
    case SiteStoreResult::Outcome::Untouched:
        return "Untouched";
    }
    return "?";
}

} // namespace sweepora::test
