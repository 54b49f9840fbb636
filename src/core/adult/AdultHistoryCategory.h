#pragma once
// The "Adult History" category: one item per installed browser naming its history database.
// The scan does not open the databases; the removal does.

#include "core/scan/ScanEnv.h"
#include "core/scan/ScanRecords.h"

namespace sweepora {

// Adult-history item names, which tell the removal which browser an item is for.
inline constexpr const char* kChromeAdultHistory = "Google Chrome Adult History";
inline constexpr const char* kSafariAdultHistory = "Safari Adult History";
inline constexpr const char* kFirefoxAdultHistory = "Firefox Adult History";

// Scan step 4. Items in the order Google Chrome, Safari, Firefox, each only when installed.
[[nodiscard]] ScanCategoryPtr addAdultContent(const ScanEnv& env);

} // namespace sweepora
