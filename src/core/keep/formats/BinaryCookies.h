#pragma once
// Safari's cookie file ("Cookies.binarycookies"): read with every bound checked, and written
// anew holding only some of its records.
//
// The file: "cook", the number of pages and each page's size (big-endian 32-bit), the pages,
// then a footer: the checksum (big-endian 32-bit: over each page, the sum of every 4th byte
// from its first), the 8 bytes 07 17 20 05 00 00 00 4b, and an optional property list.
// A page: 00 00 01 00, the number of records and each record's offset in the page
// (little-endian 32-bit), 4 zero bytes, the records. A record (little-endian): its size, a
// version, flags, whether a port follows, the offsets in the record of the domain, name, path,
// value and comment strings (each ended by a NUL), the address of the comment, and the expiry
// and creation times as doubles (seconds since 2001-01-01).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sweepora {

struct BinaryCookie {
    std::string domain;  // as written: ".example.com"
    std::string name;
    std::string path;
    std::string value;
    std::uint32_t flags = 0;
    double expiry = 0;
    double creation = 0;
    std::string record;  // the record's bytes, written back as they were read
};

struct BinaryCookiesFile {
    std::vector<std::vector<BinaryCookie>> pages;
    std::string trailer;  // what follows the footer (a property list), kept as it is
};

// The file's cookies; nullopt, with the reason in `problem`, when any bound, magic, string end
// or the checksum is wrong.
[[nodiscard]] std::optional<BinaryCookiesFile> readBinaryCookies(std::string_view bytes, std::string* problem = nullptr);

// The file's bytes: its pages with their records as they are (empty pages left out), a
// correct checksum and footer, and the trailer.
[[nodiscard]] std::string writeBinaryCookies(const BinaryCookiesFile& file);

// A record for one cookie, in the layout above (for tests and for writing new files).
[[nodiscard]] std::string binaryCookieRecord(const BinaryCookie& cookie);

} // namespace sweepora
