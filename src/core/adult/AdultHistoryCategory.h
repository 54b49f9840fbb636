#pragma once
// The "Adult History" category: one item per installed browser naming its history database.
// The scan does not open the databases; the removal does.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

namespace sweepora {

// Scan step 4. Items in the order Google Chrome, Safari, Firefox, each only when installed.
[[nodiscard]] ScanCategoryPtr addAdultContent(const ScanEnv& env);

} // namespace sweepora
