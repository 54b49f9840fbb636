#include "core/steps/ScanSteps.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserModel.h"
#include "core/extensions/AdwareSection.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/keep/KeepListScan.h"
#include "core/scan/FileScanners.h"

namespace sweepora {

namespace {

std::vector<ScanStep> categorySteps()
{
    return {
        {safariBrowser().categoryName, addSafariDetails},
        {chromeBrowser().categoryName, addGoogleChromeDetails},
        {firefoxBrowser().categoryName, addMozilaFirefoxDetails},
        {kAdultHistoryCategoryName, addAdultContent},
        {kBrowserExtensionsCategoryName, addBrowserExtensionsDetails},
        {"System", addSystemDetails},
        {"Mail", addMailAppDetails},
        {"Flash", addAdobeFlashDetails},
        {"Promotion", addAdwareSection},
    };
}

// Each category sized by what a clean that keeps the listed sites would remove.
std::vector<ScanStep> sizedByKeepList(std::vector<ScanStep> steps, const std::function<KeepList()>& keepList)
{
    if (!keepList)
        return steps;
    for (auto& step : steps) {
        step.run = [run = std::move(step.run), keepList](const ScanEnv& env) {
            ScanCategoryPtr category = run(env);
            if (category)
                applyKeepList(*category, keepList(), env);
            return category;
        };
    }
    return steps;
}

} // namespace

std::vector<ScanStep> defaultScanSteps(std::function<KeepList()> keepList)
{
    return sizedByKeepList(categorySteps(), keepList);
}

std::vector<ScanStep> scanStepsFor(Layout layout, std::function<KeepList()> keepList)
{
    auto steps = categorySteps();
    // Chromium has a category of its own where it exists, after Chrome's.
    if (existsIn(chromiumBrowser(), layout))
        steps.insert(steps.begin() + 2, {chromiumBrowser().categoryName, addChromiumDetails});
    return sizedByKeepList(std::move(steps), keepList);
}

} // namespace sweepora
