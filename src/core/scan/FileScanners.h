#pragma once
// The file scanners. Each reads its item table, builds the items from it and returns
// the finished category, or nothing when its application is not installed. A browser's scanner
// is one for every registry entry, reading the entry's tables.

#include "core/browsers/BrowserModel.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"
#include "core/model/SizeAccounting.h"

#include <optional>

namespace sweepora {

// Each file scanner in two parts, for a scan that measures every category's paths at once:
// the category's items, listed and not yet sized (nothing when its application is absent).
[[nodiscard]] std::optional<ListedCategory> listBrowserDetails(const ScanEnv& env, const Browser& browser);
[[nodiscard]] std::optional<ListedCategory> listSystemDetails(const ScanEnv& env);
[[nodiscard]] std::optional<ListedCategory> listMailAppDetails(const ScanEnv& env);
[[nodiscard]] std::optional<ListedCategory> listAdobeFlashDetails(const ScanEnv& env);

// A browser's category from its registry entry.
[[nodiscard]] ScanCategoryPtr browserDetails(const ScanEnv& env, const Browser& browser);
[[nodiscard]] ScanCategoryPtr addSystemDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addMailAppDetails(const ScanEnv& env);
[[nodiscard]] ScanCategoryPtr addAdobeFlashDetails(const ScanEnv& env);

} // namespace sweepora
