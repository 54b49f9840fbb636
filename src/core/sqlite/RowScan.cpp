#include "core/sqlite/RowScan.h"

#include "core/sqlite/SqlitePages.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <thread>

namespace sweepora {

namespace {

using namespace sqlitepages;

struct Image {
    const unsigned char* data = nullptr;
    std::uint32_t pageSize = 0;
    std::uint32_t usable = 0;
    std::uint32_t pages = 0;

    [[nodiscard]] bool has(std::uint32_t number) const { return number >= 1 && number <= pages; }
    [[nodiscard]] const unsigned char* page(std::uint32_t number) const
    {
        return data + std::size_t{number - 1} * pageSize;
    }
};

// The table's leaf pages, by walking its interior pages; false for anything but a rowid table's
// b-tree whose pages each appear once.
bool collectLeaves(const Image& image, std::uint32_t root, std::vector<std::uint32_t>& leaves)
{
    std::vector<bool> seen(std::size_t{image.pages} + 1, false);
    std::vector<std::uint32_t> pending{root};
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        if (!image.has(number) || seen[number])
            return false;
        seen[number] = true;
        const unsigned char* d = image.page(number);
        const std::uint32_t h = number == 1 ? 100 : 0;
        if (d[h] == kLeafTable) {
            leaves.push_back(number);
            continue;
        }
        if (d[h] != kInteriorTable)
            return false;
        const std::uint32_t cells = u16(d + h + 3);
        if (h + 12 + 2 * cells > image.usable)
            return false;
        for (std::uint32_t i = 0; i < cells; ++i) {
            const std::uint32_t offset = u16(d + h + 12 + 2 * i);
            if (offset + 4 > image.usable)
                return false;
            pending.push_back(u32(d + offset));
        }
        pending.push_back(u32(d + h + 8));
    }
    return true;
}

// The stored size of a value of a serial type; false for the reserved types.
bool valueSize(std::uint64_t type, std::uint64_t& size)
{
    static constexpr std::uint8_t kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type >= 12) {
        size = (type - 12) / 2;
        return true;
    }
    if (type >= 10)
        return false;
    size = kSizes[type];
    return true;
}

// One thread's share of the leaves: the values tested in batches, the rowids of those taken.
class Share {
public:
    Share(const Image& image, std::size_t column, const ValueTest& test, std::atomic<bool>& failed)
        : image_(image), column_(column), test_(test), failed_(failed)
    {
    }

    void run(const std::uint32_t* begin, const std::uint32_t* end)
    {
        for (const std::uint32_t* leaf = begin; leaf != end && !failed_.load(std::memory_order_relaxed); ++leaf)
            if (!scanLeaf(*leaf)) {
                failed_ = true;
                return;
            }
        flush();
    }

    std::vector<std::int64_t> rowids;

private:
    static constexpr std::size_t kBatch = 8;

    bool scanLeaf(std::uint32_t number)
    {
        const unsigned char* d = image_.page(number);
        const std::uint32_t h = number == 1 ? 100 : 0;
        const std::uint32_t cells = u16(d + h + 3);
        if (h + 8 + 2 * cells > image_.usable)
            return false;
        const unsigned char* pageEnd = d + image_.usable;
        for (std::uint32_t i = 0; i < cells; ++i) {
            const std::uint32_t offset = u16(d + h + 8 + 2 * i);
            if (offset >= image_.usable)
                return false;
            const unsigned char* c = d + offset;
            std::uint64_t payload = 0;
            std::uint64_t rowid = 0;
            if (!readVarint(c, pageEnd, payload) || !readVarint(c, pageEnd, rowid))
                return false;
            const std::uint64_t local = localPayload(payload, image_.usable, true);
            const auto room = static_cast<std::uint64_t>(pageEnd - c);
            if (local > room || (local < payload && local + 4 > room))
                return false;
            if (!takeCell(static_cast<std::int64_t>(rowid), c, local, payload, local < payload ? u32(c + local) : 0))
                return false;
        }
        return true;
    }

    // The cell's value of the column, from the page where it lies there, else from the whole
    // payload put together with its overflow chain.
    bool takeCell(std::int64_t rowid, const unsigned char* cell, std::uint64_t local, std::uint64_t payload,
                  std::uint32_t overflow)
    {
        std::string_view value;
        bool isNull = false;
        const int found = locate(cell, local, value, isNull);
        if (found < 0)
            return false;
        if (found == 0) {
            // Part of what is needed lies in the overflow chain.
            if (!assemble(cell, local, payload, overflow))
                return false;
            if (locate(reinterpret_cast<const unsigned char*>(whole_.data()), whole_.size(), value, isNull) != 1)
                return false;
            if (!isNull) {
                flush();  // the batch's other values do not lie in whole_, which is reused
                add(rowid, value);
                flush();
            }
            return true;
        }
        if (!isNull)
            add(rowid, value);
        return true;
    }

    // 1: the value found within the `length` bytes at `record`; 0: it needs more bytes; -1: the
    // record cannot be read this way.
    int locate(const unsigned char* record, std::uint64_t length, std::string_view& value, bool& isNull) const
    {
        const unsigned char* p = record;
        const unsigned char* end = record + length;
        std::uint64_t headerSize = 0;
        if (!readVarint(p, end, headerSize))
            return 0;
        if (headerSize > length)
            return 0;
        const unsigned char* headerEnd = record + headerSize;
        std::uint64_t offset = headerSize;
        for (std::size_t k = 0;; ++k) {
            if (p >= headerEnd)
                return -1;  // a row written before the column was added: SQLite gives its default
            std::uint64_t type = 0;
            std::uint64_t size = 0;
            if (!readVarint(p, headerEnd, type) || !valueSize(type, size))
                return -1;
            // The sizes are checked against what is left before they are added: a damaged
            // header's sizes could otherwise add up past 2^64 and point back into the record.
            if (k < column_) {
                if (size > length - offset)
                    return 0;
                offset += size;
                continue;
            }
            if (type == 0) {
                isNull = true;
                return 1;
            }
            if (type < 12)
                return -1;  // a number: SQLite would test its text
            if (size > length - offset)
                return 0;
            const auto* text = reinterpret_cast<const char*>(record + offset);
            const void* nul = std::memchr(text, 0, size);
            value = std::string_view(text, nul ? static_cast<const char*>(nul) - text : size);
            isNull = false;
            return 1;
        }
    }

    bool assemble(const unsigned char* cell, std::uint64_t local, std::uint64_t payload, std::uint32_t next)
    {
        whole_.assign(reinterpret_cast<const char*>(cell), local);
        std::uint64_t remaining = payload - local;
        for (std::uint32_t hops = 0; remaining > 0; ++hops) {
            if (!image_.has(next) || hops >= image_.pages)
                return false;
            const unsigned char* o = image_.page(next);
            const std::uint64_t take = std::min<std::uint64_t>(remaining, image_.usable - 4);
            whole_.append(reinterpret_cast<const char*>(o + 4), take);
            remaining -= take;
            next = u32(o);
        }
        return true;
    }

    void add(std::int64_t rowid, std::string_view value)
    {
        batchRows_[count_] = rowid;
        batchValues_[count_] = value;
        if (++count_ == kBatch)
            flush();
    }

    void flush()
    {
        if (count_ == 0)
            return;
        bool results[kBatch] = {};
        test_(batchValues_, count_, results);
        for (std::size_t i = 0; i < count_; ++i)
            if (results[i])
                rowids.push_back(batchRows_[i]);
        count_ = 0;
    }

    const Image& image_;
    std::size_t column_;
    const ValueTest& test_;
    std::atomic<bool>& failed_;
    std::string whole_;
    std::int64_t batchRows_[kBatch] = {};
    std::string_view batchValues_[kBatch];
    std::size_t count_ = 0;
};

} // namespace

std::optional<std::vector<std::int64_t>> scanRows(const unsigned char* data, std::size_t size, std::uint32_t root,
                                                  std::size_t column, const ValueTest& test, unsigned threads)
{
    if (size < 512 || !hasMagic(data))
        return std::nullopt;
    Image image;
    image.data = data;
    image.pageSize = pageSizeOf(data);
    if (image.pageSize == 0 || size % image.pageSize != 0 || data[20] >= image.pageSize - 480)
        return std::nullopt;
    image.usable = image.pageSize - data[20];
    image.pages = static_cast<std::uint32_t>(size / image.pageSize);
    std::vector<std::uint32_t> leaves;
    if (!collectLeaves(image, root, leaves))
        return std::nullopt;

    // Contiguous runs of leaves, one a thread, each thread worth its start.
    constexpr std::size_t kLeavesPerThread = 64;
    const std::size_t parts =
        std::max<std::size_t>(1, std::min<std::size_t>(std::max(1u, threads), leaves.size() / kLeavesPerThread));
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    std::vector<Share> shares;
    shares.reserve(parts);
    for (std::size_t i = 0; i < parts; ++i)
        shares.emplace_back(image, column, test, failed);
    // No exception leaves a thread (that would end the process): memory that ran out in one is
    // told to the caller's thread once all have stopped.
    const auto runPart = [&](std::size_t i) {
        const std::size_t from = leaves.size() * i / parts;
        const std::size_t to = leaves.size() * (i + 1) / parts;
        try {
            shares[i].run(leaves.data() + from, leaves.data() + to);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts);
    std::vector<std::size_t> here{0};
    here.reserve(parts);
    for (std::size_t i = 1; i < parts; ++i) {
        try {
            helpers.emplace_back(runPart, i);
        } catch (const std::exception&) {  // a std::system_error or std::bad_alloc
            here.push_back(i);  // no thread to be had: this one does it
        }
    }
    for (const std::size_t i : here)
        runPart(i);
    for (auto& helper : helpers)
        helper.join();
    if (outOfMemory)
        throw std::bad_alloc();
    if (failed)
        return std::nullopt;
    std::vector<std::int64_t> rowids;
    for (auto& share : shares)
        rowids.insert(rowids.end(), share.rowids.begin(), share.rowids.end());
    return rowids;
}

} // namespace sweepora
