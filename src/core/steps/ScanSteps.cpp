#include "core/steps/ScanSteps.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/browsers/BrowserModel.h"
#include "core/extensions/AdwareSection.h"
#include "core/extensions/BrowserExtensionsCategory.h"
#include "core/scan/FileScanners.h"

namespace sweepora {

std::vector<ScanStep> defaultScanSteps()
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

std::vector<ScanStep> scanStepsFor(Layout layout)
{
    auto steps = defaultScanSteps();
    // Chromium has a category of its own where it exists, after Chrome's.
    if (existsIn(chromiumBrowser(), layout))
        steps.insert(steps.begin() + 2, {chromiumBrowser().categoryName, addChromiumDetails});
    return steps;
}

} // namespace sweepora
