#pragma once
// The file scanners. Each reads its item table, builds the items from it and returns
// the finished category, or nothing when its application is not installed.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

namespace sweepora {

// A browser's category from its table in the browser model; the three below are it.
[[nodiscard]] ScanCategoryPtr browserDetails(const ScanEnv& env, const Browser& browser);
[[nodiscard]] ScanCategoryPtr addSafariDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addGoogleChromeDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addChromiumDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addMozilaFirefoxDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addSystemDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addMailAppDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addAdobeFlashDetails(const ScanEnv& env);

} // namespace sweepora
