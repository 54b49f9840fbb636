#pragma once
// The "Adult History" category: one item per installed browser naming its history database.
// The scan does not open the databases; the removal does.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

namespace sweepora {

// The items in the registry's order for them (Chrome, Chromium, Safari, Firefox), each only when
// its browser is installed.
[[nodiscard]] ScanCategoryPtr addAdultContent(const ScanEnv& env);

} // namespace sweepora
