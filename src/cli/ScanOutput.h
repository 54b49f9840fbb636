#pragma once
// The category list as the command line prints it: JSON with the record keys, or a table.

#include "core/model/ScanRecords.h"

#include <string>
#include <string_view>

namespace sweepora::cli {

// A JSON array in list order; each record carries exactly its keys, "Img" as text, and
// "bytes" where it has a size. Invalid UTF-8 in names and paths is replaced, never printed.
[[nodiscard]] std::string categoriesToJson(const CategoryList& categories);
// Category, size, and the items indented below with their tick and size.
[[nodiscard]] std::string categoriesToTable(const CategoryList& categories);
// A name or path made safe for one line of a terminal: control characters escaped,
// invalid UTF-8 replaced.
[[nodiscard]] std::string printableText(std::string_view text);

} // namespace sweepora::cli
