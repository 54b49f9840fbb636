#include "core/steps/ScanSteps.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserModel.h"
#include "core/extensions/AdwareSection.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/keep/KeepListScan.h"
#include "core/scan/FileScanners.h"

namespace sweepora {

std::vector<ScanStep> defaultScanSteps(std::function<KeepList()> keepList)
{
    std::vector<ScanStep> steps = {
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

} // namespace sweepora
