#pragma once
// Reads one column of every row of an ordinary (rowid) table straight from an SQLite database
// image, on several threads, and keeps the rows whose value a test takes: the table scan of a
// history removal, without SQLite's machinery between each row and the matcher.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace sweepora {

// Tests a batch of values: results[i] for values[i]. Called from any of the scan's threads.
using ValueTest = std::function<void(const std::string_view* values, std::size_t count, bool* results)>;

// The rowids (in no particular order) of the rows of the table whose b-tree starts at `root`
// whose value in column `column` (its place in the record) is text or a blob and passes the
// test; the value is given as SQLite's sqlite3_column_text would read it as a C string, up to
// its first NUL byte. A NULL passes no test. Nothing when the table cannot be read this way: a
// value that is a number (SQLite would test its text), a row that lacks the column (it would
// have the column's default), a table without rowids, or a page this cannot vouch for; the
// caller then asks SQLite. `threads`: how many to use at most. Memory that runs out on any of
// its threads is std::bad_alloc on the caller's, once every thread has stopped.
[[nodiscard]] std::optional<std::vector<std::int64_t>> scanRows(const unsigned char* image, std::size_t size,
                                                                std::uint32_t root, std::size_t column,
                                                                const ValueTest& test, unsigned threads);

} // namespace sweepora
