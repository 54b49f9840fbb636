/*
 * Parses a binary cookie file into pages of cookies and builds the file's bytes again. Reading
 * runs from the header through the page sizes, pages, checksum and footer, and the first failed
 * check refuses the whole file. Each cookie carries its raw record beside the decoded fields, and
 * the writer copies only that record. A changed field therefore reaches the file only when the
 * record is rebuilt with binaryCookieRecord. The file level and the page magic are big-endian, the
 * rest of a page little-endian.
 */
#include "core/keep/formats/BinaryCookies.h"

#include <cstring>

namespace sweepora {

namespace {

constexpr std::string_view kFileMagic = "cook";
constexpr std::uint32_t kPageMagic = 0x00000100;  // big-endian on disk: 00 00 01 00
constexpr std::string_view kFooter{"\x07\x17\x20\x05\x00\x00\x00\x4b", 8};
// Ten 4-byte fields and two 8-byte doubles: 40 + 16 = 56. The strings follow.
constexpr std::size_t kRecordHeader = 56;
constexpr std::size_t kPageHeader = 8;  // magic and record count

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits. The
    // four bytes must exist, as nothing is checked here; callers test the length first.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t littleEndian32(std::string_view bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

double littleEndianDouble(std::string_view bytes, std::size_t at)
{
    std::uint64_t bits = 0;
    // Starts at the last byte, the most significant one, so each shift makes room for the next
    // lower byte. The bytes 00 00 00 00 00 00 f0 3f give 1.0.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putBigEndian32(std::string& out, std::uint32_t v)
{
    // The counter has to be signed, since the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void putLittleEndian32(std::string& out, std::uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void putLittleEndianDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int shift = 0; shift <= 56; shift += 8)
        out.push_back(static_cast<char>((bits >> shift) & 0xff));
}

// Adds up every fourth byte, starting with the first, and wraps at 32 bits. A page that begins 00
// 00 01 00 02 00 00 00 contributes 0 + 2 from those eight bytes. Reader and writer share it, so
// both sides agree on the sum.
std::uint32_t pageChecksum(std::string_view page)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < page.size(); i += 4)
        sum += static_cast<unsigned char>(page[i]);
    return sum;
}

// Reads one record's bytes; false (with the problem) when a string lies outside it or has no end.
class RecordReader {
public:
    explicit RecordReader(std::string_view record) : record_(record) {}

    bool string(std::size_t offsetField, std::string& out, std::string& problem) const
    {
        const std::uint32_t offset = littleEndian32(record_, offsetField);
        // An offset counts from the start of the record, and one below 56 would point into the
        // fixed fields.
        if (offset < kRecordHeader || offset >= record_.size()) {
            problem = "a string offset outside its record";
            return false;
        }
        // The search sees only this record's view, so a zero byte in the next record cannot end
        // the string.
        const std::size_t end = record_.find('\0', offset);
        if (end == std::string_view::npos) {
            problem = "a string without an end";
            return false;
        }
        out.assign(record_.substr(offset, end - offset));
        return true;
    }

private:
    std::string_view record_;
};

bool readRecord(std::string_view page, std::size_t offset, BinaryCookie& cookie, std::string& problem)
{
    // The offset is compared first because the unsigned subtraction would wrap for one beyond the
    // page. Only then is it certain that the size field and the other fixed fields can be read.
    if (offset > page.size() || page.size() - offset < kRecordHeader) {
        problem = "a record beyond its page";
        return false;
    }
    const std::uint32_t size = littleEndian32(page, offset);
    if (size < kRecordHeader || size > page.size() - offset) {
        problem = "a truncated record";
        return false;
    }
    const std::string_view record = page.substr(offset, size);
    const RecordReader reader(record);
    cookie.flags = littleEndian32(record, 8);
    cookie.expiry = littleEndianDouble(record, 40);
    cookie.creation = littleEndianDouble(record, 48);
    // Keeps the full record, including the fields that are not decoded, so an untouched cookie is
    // written back byte for byte.
    cookie.record.assign(record);
    return reader.string(16, cookie.domain, problem) && reader.string(20, cookie.name, problem) &&
           reader.string(24, cookie.path, problem) && reader.string(28, cookie.value, problem);
}

bool readPage(std::string_view page, std::vector<BinaryCookie>& cookies, std::string& problem)
{
    if (page.size() < kPageHeader || bigEndian32(page, 0) != kPageMagic) {
        problem = "a page with a wrong magic";
        return false;
    }
    const std::uint32_t count = littleEndian32(page, 4);
    // Dividing the space left avoids an overflow that multiplying the count could cause. A 28-byte
    // page has room for (28 - 8) / 4 = 5 offsets, so a count of 6 is refused.
    if (count > (page.size() - kPageHeader) / 4) {
        problem = "a record count beyond its page";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        BinaryCookie cookie;
        if (!readRecord(page, littleEndian32(page, kPageHeader + 4 * std::size_t{i}), cookie, problem))
            return false;
        cookies.push_back(std::move(cookie));
    }
    return true;
}

std::string writePage(const std::vector<BinaryCookie>& cookies)
{
    std::string page;
    putBigEndian32(page, kPageMagic);
    putLittleEndian32(page, static_cast<std::uint32_t>(cookies.size()));
    // The first record follows the header, the offset table and a 4-byte zero. With two cookies
    // that is 8 + 8 + 4 = 20, and if the first record has 70 bytes, the second starts at 90.
    std::size_t offset = kPageHeader + 4 * cookies.size() + 4;
    for (const auto& cookie : cookies) {
        putLittleEndian32(page, static_cast<std::uint32_t>(offset));
        offset += cookie.record.size();
    }
    putLittleEndian32(page, 0);
    for (const auto& cookie : cookies)
        page += cookie.record;
    return page;
}

} // namespace

std::optional<BinaryCookiesFile> readBinaryCookies(std::string_view bytes, std::string* problem)
{
    std::string why;
    auto refuse = [&](const char* reason) -> std::optional<BinaryCookiesFile> {
        if (problem)
            *problem = reason;
        return std::nullopt;
    };
    if (bytes.size() < 8 || bytes.substr(0, 4) != kFileMagic)
        return refuse("not a binary cookie file (wrong magic)");
    const std::uint32_t pageCount = bigEndian32(bytes, 4);
    // Besides bounding the size table, this keeps the first page's offset within the file, which
    // the subtraction in the loop relies on.
    if (pageCount > (bytes.size() - 8) / 4)
        return refuse("a page count beyond the file");
    std::size_t offset = 8 + 4 * std::size_t{pageCount};
    BinaryCookiesFile file;
    std::uint32_t checksum = 0;
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        const std::uint32_t size = bigEndian32(bytes, 8 + 4 * std::size_t{i});
        // Holds the offset at or below the file's length after each page, so the remaining length
        // never wraps.
        if (size > bytes.size() - offset)
            return refuse("a page beyond the file");
        const std::string_view page = bytes.substr(offset, size);
        std::vector<BinaryCookie> cookies;
        if (!readPage(page, cookies, why)) {
            if (problem)
                *problem = why;
            return std::nullopt;
        }
        checksum += pageChecksum(page);
        file.pages.push_back(std::move(cookies));
        offset += size;
    }
    // After the last page there must be 12 more bytes, 4 of checksum and 8 of footer.
    if (bytes.size() - offset < 4 + kFooter.size())
        return refuse("a file that ends before its footer");
    if (bigEndian32(bytes, offset) != checksum)
        return refuse("a wrong checksum");
    if (bytes.substr(offset + 4, kFooter.size()) != kFooter)
        return refuse("a wrong footer");
    // Bytes after the footer are not interpreted, only carried along for the writer; there may be
    // none.
    file.trailer.assign(bytes.substr(offset + 4 + kFooter.size()));
    return file;
}

std::string writeBinaryCookies(const BinaryCookiesFile& file)
{
    std::vector<std::string> pages;
    // A page whose cookies were all removed is left out, so the page count, size table and
    // checksum come from the pages actually written. With no cookies left, the count and the
    // checksum are both 0.
    for (const auto& cookies : file.pages)
        if (!cookies.empty())
            pages.push_back(writePage(cookies));
    std::string out(kFileMagic);
    putBigEndian32(out, static_cast<std::uint32_t>(pages.size()));
    for (const auto& page : pages)
        putBigEndian32(out, static_cast<std::uint32_t>(page.size()));
    std::uint32_t checksum = 0;
    for (const auto& page : pages) {
        out += page;
        checksum += pageChecksum(page);
    }
    putBigEndian32(out, checksum);
    out += kFooter;
    out += file.trailer;
    return out;
}

// Builds a record from the decoded fields alone and ignores the one the cookie holds; the caller
// has to store the result there for writeBinaryCookies to use it.
std::string binaryCookieRecord(const BinaryCookie& cookie)
{
    std::string strings;
    std::uint32_t offsets[4] = {};
    const std::string* parts[4] = {&cookie.domain, &cookie.name, &cookie.path, &cookie.value};
    for (int i = 0; i < 4; ++i) {
        // Taken before the string is appended, so it marks the string's start: with the domain
        // "a.com" at 56, the name starts at 56 + 5 + 1 = 62.
        offsets[i] = static_cast<std::uint32_t>(kRecordHeader + strings.size());
        strings += *parts[i];
        strings.push_back('\0');
    }
    std::string record;
    // The order of these writes is the layout readRecord expects: flags at 8, string offsets from
    // 16 to 28, expiry at 40 and creation at 48.
    putLittleEndian32(record, static_cast<std::uint32_t>(kRecordHeader + strings.size()));
    putLittleEndian32(record, 1);  // version
    putLittleEndian32(record, cookie.flags);
    putLittleEndian32(record, 0);  // no port
    for (const std::uint32_t offset : offsets)
        putLittleEndian32(record, offset);
    putLittleEndian32(record, 0);  // no comment
    putLittleEndian32(record, 0);  // no comment address
    putLittleEndianDouble(record, cookie.expiry);
    putLittleEndianDouble(record, cookie.creation);
    return record + strings;
}

} // namespace sweepora
