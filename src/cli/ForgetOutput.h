#pragma once
// What a forget changed (or would change), as the command line says it: one line a store, or
// JSON; and the clean's forget of the sites its adult-history removal matched.

#include "core/forget/MatchedSites.h"
#include "core/forget/SiteForget.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace sweepora::cli {

// "filtered: PATH (3 cookies)".
[[nodiscard]] std::string forgetChangeLine(const ForgetChange& change);
// The changes, each with its browser, path, how, what and bytes.
[[nodiscard]] nlohmann::ordered_json forgetChangesJson(const ForgetReport& report);

// Whether a clean forgets the sites its adult-history removal matched: asked by the option, or
// switched on in the settings beside the keep list (a setting that cannot be read is off).
[[nodiscard]] bool forgetMatchedSitesWanted(bool option);
// The preview made before the clean, less the stores the clean takes first (removed whole, or
// filtered by the keep list, which leaves none but kept sites): the forget after the clean
// finds nothing of the matched sites there. `taken`: those paths.
void leaveOutWhatTheCleanTakes(MatchedForget& plan, const std::vector<std::string>& taken);
// The dry run's part: a line a store on standard output ("forget: …"), what would stay on
// standard error.
void printMatchedForgetPlan(const MatchedForget& plan);
// The same as JSON, for the dry run's object.
[[nodiscard]] nlohmann::ordered_json matchedForgetJson(const MatchedForget& plan);
// After the clean, on standard error: the sites forgotten, each store changed, the kept sites.
void printMatchedForgetDone(const MatchedForget& done);

} // namespace sweepora::cli
