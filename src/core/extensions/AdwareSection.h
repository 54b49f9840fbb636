#pragma once
// The promotion row that ends every scan: a category of its own kind, with no name, items or
// size.

#include "core/system/Workspace.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

namespace sweepora {

// The store page the row's button opens (a build setting).
inline constexpr const char* adwareStorePageAddress = SWEEPORA_ADWARE_STORE_PAGE_ADDRESS;

// Scan step 9.
[[nodiscard]] ScanCategoryPtr addAdwareSection(const ScanEnv& env);
// The row's button: opens the store page and looks at nothing else.
void RedirectToAdwarePath(Workspace& workspace);

} // namespace sweepora
