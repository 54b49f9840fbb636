#pragma once
// The "Browser Extensions" category: the installed extensions grouped per browser under a
// header row, then the row that resets the browsers' preference files.

#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

namespace sweepora {

// Scan step 5.
[[nodiscard]] ScanCategoryPtr addBrowserExtensionsDetails(const ScanEnv& env);

} // namespace sweepora
