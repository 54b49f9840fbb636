#pragma once
// The pieces of SQLite's file format (https://www.sqlite.org/fileformat2.html) that the code
// reading a database image page by page shares: big-endian fields, variable-length integers,
// the page header, and how much of a cell's payload its page holds.

#include <cstdint>
#include <cstring>

namespace sweepora::sqlitepages {

inline std::uint32_t u16(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 8) | p[1];
}

inline std::uint32_t u32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A variable-length integer at p, not read past end; false when it runs over.
inline bool readVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end)
            return false;
        const unsigned char byte = *p++;
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

// B-tree page types.
inline constexpr unsigned char kInteriorIndex = 2;
inline constexpr unsigned char kInteriorTable = 5;
inline constexpr unsigned char kLeafIndex = 10;
inline constexpr unsigned char kLeafTable = 13;

// The page size from the database header (offset 16), 0 when it is not a valid one.
inline std::uint32_t pageSizeOf(const unsigned char* header)
{
    std::uint32_t size = u16(header + 16);
    if (size == 1)
        size = 65536;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

inline bool hasMagic(const unsigned char* header)
{
    static constexpr char kMagic[] = "SQLite format 3";
    return std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

// How many bytes of a payload of `payload` bytes a page with `usable` bytes keeps in the cell
// itself; the rest is in its overflow chain.
inline std::uint64_t localPayload(std::uint64_t payload, std::uint64_t usable, bool tableLeaf)
{
    const std::uint64_t maxLocal = tableLeaf ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    if (payload <= maxLocal)
        return payload;
    const std::uint64_t minLocal = (usable - 12) * 32 / 255 - 23;
    const std::uint64_t k = minLocal + (payload - minLocal) % (usable - 4);
    return k <= maxLocal ? k : minLocal;
}

} // namespace sweepora::sqlitepages
