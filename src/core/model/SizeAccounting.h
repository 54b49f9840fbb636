#pragma once
// The item constructor, path and item sizes, the size text and category finishing that
// every file scanner shares.

#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sweepora {

struct SizeText {
    std::string text;  // "0 byte" for nothing, else the formatter's text
    bool enabled;      // false exactly when the total formats as "Zero KB"
};

// The size text and enabled flag for a byte count.
[[nodiscard]] SizeText sizeTextFor(std::int64_t bytes);

// The item constructor: an item of these files under this name, unticked only when the name is
// exactly "Downloads", a header row exactly when it has no paths.
[[nodiscard]] ScanItemPtr makeItem(std::vector<std::string> paths, std::string name);

// The size of one path: a non-folder's allocated size, a folder's walked total (measured
// ahead, when the scan did).
[[nodiscard]] SizeResult fileSizeOf(const ScanEnv& env, const std::string& path);

// The paths an item's size is the sum of: its files, or the files a history item rewrites.
[[nodiscard]] const std::vector<std::string>& sizedPathsOf(const ScanItem& item);

// Sizes every item of the list (its size text, enabled flag and total) and returns the sum.
std::int64_t countSize(const ScanEnv& env, ItemList& items);

// The closing steps of a file scanner: size the items and build the ticked category.
[[nodiscard]] ScanCategoryPtr finishCategory(const ScanEnv& env, std::string name, ItemList items,
                                             ImageRef img);

// A file scanner's category before its closing steps: the items built, not yet sized.
struct ListedCategory {
    std::string name;
    ItemList items;
    ImageRef img;
    const Browser* browser = nullptr;  // the registry entry whose category it is
};
[[nodiscard]] ScanCategoryPtr finishCategory(const ScanEnv& env, ListedCategory listed);

} // namespace sweepora
