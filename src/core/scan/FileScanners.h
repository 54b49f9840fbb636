#pragma once
// The six file scanners. Each reads its item table, builds the items from it and returns
// the finished category, or nothing when its application is not installed.

#include "core/scan/ScanEnv.h"
#include "core/scan/ScanRecords.h"

namespace sweepora {

[[nodiscard]] ScanCategoryPtr addSafariDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addGoogleChromeDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addMozilaFirefoxDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addSystemDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addMailAppDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addAdobeFlashDetails(const ScanEnv& env);

} // namespace sweepora
