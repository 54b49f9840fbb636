#pragma once
// Zeroes every byte of an SQLite database image that holds nothing the database uses any more:
// its free pages, the unused room of each b-tree page (between the cell pointers and the cells,
// and the free blocks among the cells) and the unused end of each overflow chain. What SQLite
// reads from the image stays the same; what a deleted row left behind is gone. The layout is
// SQLite's file format (https://www.sqlite.org/fileformat2.html).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sweepora {

// `roots`: the root pages of the schema's tables and indexes (page 1 is added). True when every
// page was accounted for and the free space zeroed; false, with the image unchanged, when its
// layout is one this cannot vouch for: a page reached twice or never, a value out of range,
// reserved bytes at the end of the pages (an extension's checksums), a free list whose count
// does not add up.
[[nodiscard]] bool zeroFreeSpace(unsigned char* image, std::size_t size, const std::vector<std::uint32_t>& roots);

} // namespace sweepora
