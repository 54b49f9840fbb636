#include "core/steps/ScanSteps.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/extensions/AdwareSection.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/keep/KeepListScan.h"
#include "core/scan/FileScanners.h"

namespace sweepora {

namespace {

// A file scanner's step: its run is its two parts one after the other.
ScanStep fileStep(std::string name, std::function<std::optional<ListedCategory>(const ScanEnv&)> list)
{
    ScanStep step{std::move(name), {}, std::move(list), {}};
    step.run = [list = step.list](const ScanEnv& env) -> ScanCategoryPtr {
        auto listed = list(env);
        return listed ? finishCategory(env, *std::move(listed)) : nullptr;
    };
    return step;
}

std::vector<ScanStep> categorySteps(Layout layout)
{
    std::vector<ScanStep> steps;
    // One step for each browser the layout has a place for, in the registry's order.
    for (const Browser* browser : registeredBrowsers())
        if (existsIn(*browser, layout))
            steps.push_back(fileStep(browser->categoryName,
                                     [browser](const ScanEnv& env) { return listBrowserDetails(env, *browser); }));
    steps.push_back({kAdultHistoryCategoryName, addAdultContent});
    steps.push_back({kBrowserExtensionsCategoryName, addBrowserExtensionsDetails});
    steps.push_back(fileStep("System", listSystemDetails));
    steps.push_back(fileStep("Mail", listMailAppDetails));
    steps.push_back(fileStep("Flash", listAdobeFlashDetails));
    steps.push_back({"Promotion", addAdwareSection});
    return steps;
}

// Each category sized by what a clean that keeps the listed sites would remove.
std::vector<ScanStep> sizedByKeepList(std::vector<ScanStep> steps, const std::function<KeepList()>& keepList)
{
    if (!keepList)
        return steps;
    for (auto& step : steps)
        step.adjust = [keepList](ScanCategory& category, const ScanEnv& env) {
            applyKeepList(category, keepList(), env);
        };
    return steps;
}

} // namespace

std::vector<ScanStep> defaultScanSteps(std::function<KeepList()> keepList)
{
    return scanStepsFor(Layout::MacVolume, std::move(keepList));
}

std::vector<ScanStep> scanStepsFor(Layout layout, std::function<KeepList()> keepList)
{
    return sizedByKeepList(categorySteps(layout), keepList);
}

} // namespace sweepora
