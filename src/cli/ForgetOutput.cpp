#include "cli/ForgetOutput.h"

#include "cli/ScanOutput.h"
#include "core/system/SettingsFile.h"

#include <algorithm>
#include <iostream>

namespace sweepora::cli {

namespace {

std::string listed(const std::vector<std::string>& sites)
{
    std::string text;
    for (const auto& site : sites)
        text += (text.empty() ? "" : ", ") + printableText(site);
    return text;
}

void sayKept(const MatchedForget& result, const char* verb)
{
    if (!result.kept.empty())
        std::cerr << "sweepora clean: " << verb << " the data of " << listed(result.kept)
                  << ", which the adult-history removal matched: the keep list keeps it\n";
}

} // namespace

std::string forgetChangeLine(const ForgetChange& change)
{
    const std::string how = describe(change.how);
    return how + ": " + printableText(change.path) +
           (change.what.empty() || change.what == how ? "" : " (" + printableText(change.what) + ")");
}

nlohmann::ordered_json forgetChangesJson(const ForgetReport& report)
{
    using Json = nlohmann::ordered_json;
    Json changes = Json::array();
    for (const auto& change : report.changes)
        changes.push_back({{"browser", change.browser},
                           {"path", change.path},
                           {"how", describe(change.how)},
                           {"what", change.what},
                           {"bytes", change.bytes}});
    return changes;
}

bool forgetMatchedSitesWanted(bool option)
{
    if (option)
        return true;
    const std::string path = SettingsFile::desktopSettingsPath();
    return !path.empty() && SettingsFile(path).boolForKey(kForgetMatchedSitesKey).value_or(false);
}

void leaveOutWhatTheCleanTakes(MatchedForget& plan, const std::vector<std::string>& taken)
{
    auto isTaken = [&taken](const std::string& path) {
        return std::any_of(taken.begin(), taken.end(), [&path](const std::string& gone) {
            return path == gone || (path.size() > gone.size() && path.compare(0, gone.size(), gone) == 0 &&
                                    path[gone.size()] == '/');
        });
    };
    std::erase_if(plan.report.changes, [&](const ForgetChange& change) { return isTaken(change.path); });
    std::erase_if(plan.report.notCleaned, [&](const NotCleaned& stayed) { return isTaken(stayed.path); });
}

void printMatchedForgetPlan(const MatchedForget& plan)
{
    for (const auto& change : plan.report.changes)
        std::cout << "forget: " << forgetChangeLine(change) << '\n';
    for (const auto& stayed : plan.report.notCleaned)
        std::cerr << "sweepora clean: would not forget in " << printableText(stayed.path) << ": "
                  << printableText(stayed.reason) << '\n';
    sayKept(plan, "would keep");
}

nlohmann::ordered_json matchedForgetJson(const MatchedForget& plan)
{
    using Json = nlohmann::ordered_json;
    Json left = Json::array();
    for (const auto& stayed : plan.report.notCleaned)
        left.push_back({{"path", stayed.path}, {"reason", stayed.reason}});
    return Json{{"sites", plan.forgotten},
                {"kept", plan.kept},
                {"changes", forgetChangesJson(plan.report)},
                {"left", std::move(left)}};
}

void printMatchedForgetDone(const MatchedForget& done)
{
    if (!done.forgotten.empty())
        std::cerr << "sweepora clean: forgot the sites the adult-history removal matched: " << listed(done.forgotten)
                  << '\n';
    for (const auto& change : done.report.changes)
        std::cerr << "sweepora clean: forgot in " << forgetChangeLine(change) << '\n';
    sayKept(done, "kept");
}

} // namespace sweepora::cli
