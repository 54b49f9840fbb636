/*
 * Clears leftover bytes in an SQLite image held in memory, after a full walk of its pages. The
 * header check comes first, because every later step needs the page size and count it sets.
 * Pointer-map pages, the free list and the trees then claim their pages in one shared map, so a
 * page used by two structures is caught. Ranges to clear are only queued during the walk and are
 * wiped after the last check, which is why a refusal leaves the image unchanged.
 */
#include "core/sqlite/FreeSpace.h"

#include "core/sqlite/SqlitePages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sweepora {

namespace {

using namespace sqlitepages;

// Borrows the image and serves a single run: the queued ranges are not emptied between runs.
class Scrub {
public:
    Scrub(unsigned char* image, std::size_t size) : image_(image), size_(size) {}

    bool run(const std::vector<std::uint32_t>& roots)
    {
        if (!readHeader())
            return false;
        // Slot 0 stays unused so that page numbers, which start at 1, index the map directly.
        seen_.assign(pages_ + 1, false);
        if (!claimFixedPages() || !walkFreeList())
            return false;
        std::vector<std::uint32_t> trees = roots;
        trees.push_back(1);
        std::sort(trees.begin(), trees.end());
        // A repeated root would fail its second claim and refuse the whole image; roots 5, 2, 5
        // become 1, 2, 5.
        trees.erase(std::unique(trees.begin(), trees.end()), trees.end());
        for (const std::uint32_t root : trees)
            if (!walkTree(root))
                return false;
        if (std::find(seen_.begin() + 1, seen_.end(), false) != seen_.end())
            return false;  // a page that is in no tree, no chain and not free
        for (const auto& [offset, length] : zeroes_)
            std::memset(image_ + offset, 0, length);
        return true;
    }

private:
    bool readHeader()
    {
        // The size test comes first, so that the header fields can be read without passing the end
        // of the image.
        if (size_ < 512 || !hasMagic(image_))
            return false;
        pageSize_ = pageSizeOf(image_);
        if (pageSize_ == 0)
            return false;
        // Reserved bytes belong to an extension (checksums, encryption) whose data would no
        // longer match the zeroed pages; the payload fractions are fixed by the format.
        if (image_[20] != 0 || image_[21] != 64 || image_[22] != 32 || image_[23] != 32)
            return false;
        if (size_ % pageSize_ != 0)
            return false;
        usable_ = pageSize_;
        pages_ = static_cast<std::uint32_t>(size_ / pageSize_);
        return true;
    }

    // Pages count from 1: with 4096-byte pages, page 3 starts at byte 8192. Claim the number
    // first, since 0 or one past the end would point outside the image.
    unsigned char* page(std::uint32_t number) const { return image_ + std::size_t{number - 1} * pageSize_; }

    // Marks a page as accounted for; false when it is out of range or was already.
    bool claim(std::uint32_t number)
    {
        // Refusing a second claim also ends any walk over a looping chain or tree.
        if (number < 1 || number > pages_ || seen_[number])
            return false;
        seen_[number] = true;
        return true;
    }

    // Queues the half-open range from `from` to `to` within the page; an empty or reversed one is
    // ignored.
    void zero(std::uint32_t number, std::uint32_t from, std::uint32_t to)
    {
        if (to > from)
            zeroes_.emplace_back(std::size_t{number - 1} * pageSize_ + from, to - from);
    }

    // The pointer-map pages of an auto-vacuum database hold page numbers only.
    bool claimFixedPages()
    {
        if (u32(image_ + 52) != 0) {
            // A map page holds 5-byte entries, one for each page that follows it. With 4096-byte
            // pages that is 819 entries, so map pages fall at 2, 822, 1642 and so on.
            const std::uint32_t perMap = usable_ / 5;
            for (std::uint64_t number = 2; number <= pages_; number += perMap + 1)
                if (!claim(static_cast<std::uint32_t>(number)))
                    return false;
        }
        // A database that reaches the page holding the byte range its file locks are taken on
        // (1 GiB) is larger than a copy in memory is made for.
        return pages_ < 1073741824ull / pageSize_ + 1;
    }

    // Trunk pages keep their lists; the leaves they list hold nothing.
    bool walkFreeList()
    {
        std::uint64_t counted = 0;
        for (std::uint32_t trunk = u32(image_ + 32); trunk != 0;) {
            if (!claim(trunk))
                return false;
            const unsigned char* t = page(trunk);
            const std::uint32_t leaves = u32(t + 4);
            // A trunk has 8 bytes of link and count, then 4 bytes per leaf: at most 1022 leaves in
            // 4096 bytes. Without this bound the loop below could read past the page.
            if (leaves > usable_ / 4 - 2)
                return false;
            for (std::uint32_t i = 0; i < leaves; ++i) {
                const std::uint32_t leaf = u32(t + 8 + 4 * i);
                if (!claim(leaf))
                    return false;
                zero(leaf, 0, pageSize_);
            }
            // With 3 leaves the list ends at byte 20, and clearing starts there.
            zero(trunk, 8 + 4 * leaves, usable_);
            counted += 1 + leaves;
            trunk = u32(t);
        }
        // The header's total counts trunks as well as leaves.
        return counted == u32(image_ + 36);
    }

    // Walks one tree with an explicit stack: walkCell pushes the child pages it finds, and each is
    // claimed when popped.
    bool walkTree(std::uint32_t root)
    {
        std::vector<std::uint32_t> pending{root};
        bool kindKnown = false;
        bool tableTree = false;
        while (!pending.empty()) {
            const std::uint32_t number = pending.back();
            pending.pop_back();
            if (!claim(number))
                return false;
            unsigned char* d = page(number);
            // On page 1 the b-tree header follows the 100-byte file header, yet cell and block
            // offsets still count from the start of the page.
            const std::uint32_t h = number == 1 ? 100 : 0;
            const unsigned char type = d[h];
            if (type != kInteriorIndex && type != kInteriorTable && type != kLeafIndex && type != kLeafTable)
                return false;
            const bool table = type == kInteriorTable || type == kLeafTable;
            const bool leaf = type == kLeafIndex || type == kLeafTable;
            if (kindKnown && table != tableTree)
                return false;
            kindKnown = true;
            tableTree = table;
            const std::uint32_t headerSize = leaf ? 8 : 12;
            const std::uint32_t cells = u16(d + h + 3);
            std::uint32_t contentStart = u16(d + h + 5);
            // Two bytes cannot hold 65536, so the format stores it as 0; the range check below
            // then accepts it only for pages of that size.
            if (contentStart == 0)
                contentStart = 65536;
            // A leaf on page 1 with 5 cells ends its pointers at 100 + 8 + 10 = 118.
            const std::uint32_t pointersEnd = h + headerSize + 2 * cells;
            if (pointersEnd > contentStart || contentStart > usable_)
                return false;
            zero(number, pointersEnd, contentStart);
            // Free blocks: a chain in ascending order inside the cell content area; each keeps
            // its 4-byte link and size.
            blocks_.clear();
            std::uint32_t after = contentStart;
            for (std::uint32_t block = u16(d + h + 1); block != 0;) {
                // Starting at or after the previous block's end keeps the chain moving forward, so
                // it must finish.
                if (block < after || block + 4 > usable_)
                    return false;
                const std::uint32_t length = u16(d + block + 2);
                if (length < 4 || block + length > usable_)
                    return false;
                zero(number, block + 4, block + length);
                blocks_.emplace_back(block, block + length);
                after = block + length;
                block = u16(d + block);
            }
            // Every cell lies in the content area, clear of the free blocks.
            for (std::uint32_t i = 0; i < cells; ++i) {
                const std::uint32_t offset = u16(d + h + headerSize + 2 * i);
                if (offset < contentStart || offset >= usable_)
                    return false;
                const unsigned char* cellEnd = nullptr;
                if (!walkCell(d + offset, d + usable_, table, leaf, pending, cellEnd))
                    return false;
                const auto end = static_cast<std::uint32_t>(cellEnd - d);
                // Ranges that merely touch are allowed: a cell ending at 3020 may sit before a
                // block starting there.
                for (const auto& [start, stop] : blocks_)
                    if (offset < stop && start < end)
                        return false;
            }
            // The rightmost child is stored in the page header, not in a cell.
            if (!leaf)
                pending.push_back(u32(d + h + 8));
        }
        return true;
    }

    // One cell: its child page queued, its overflow chain walked; `cellEnd` is where it ends.
    bool walkCell(const unsigned char* c, const unsigned char* end, bool table, bool leaf,
                  std::vector<std::uint32_t>& pending, const unsigned char*& cellEnd)
    {
        if (!leaf) {
            if (c + 4 > end)
                return false;
            pending.push_back(u32(c));
            c += 4;
        }
        std::uint64_t payload = 0;
        std::uint64_t rowid = 0;
        // Interior table cells hold just a child and a key, with no payload to follow.
        if (table && !leaf) {
            cellEnd = c;
            return readVarint(cellEnd, end, rowid);
        }
        if (!readVarint(c, end, payload) || (table && !readVarint(c, end, rowid)))
            return false;
        const std::uint64_t u = usable_;
        const std::uint64_t local = localPayload(payload, u, table);
        if (local == payload) {
            // Compared with the room left rather than added to the pointer, so a huge length
            // cannot overflow it.
            if (payload > static_cast<std::uint64_t>(end - c))
                return false;
            cellEnd = c + payload;
            return true;
        }
        if (local + 4 > static_cast<std::uint64_t>(end - c))
            return false;
        cellEnd = c + local + 4;
        std::uint64_t remaining = payload - local;
        std::uint32_t next = u32(c + local);
        while (remaining > 0) {
            // A chain that ends too early gives page 0 here, which cannot be claimed.
            if (!claim(next))
                return false;
            const unsigned char* o = page(next);
            if (remaining <= u - 4) {
                // With 4096 usable bytes and 5000 remaining, the first page takes 4092 and the
                // second 908, so clearing starts at byte 912.
                zero(next, 4 + static_cast<std::uint32_t>(remaining), usable_);
                remaining = 0;
            } else {
                remaining -= u - 4;
            }
            next = u32(o);
        }
        // A chain that goes on after the payload is complete is refused.
        return next == 0;
    }

    unsigned char* image_;
    std::size_t size_;
    std::uint32_t pageSize_ = 0;
    std::uint32_t usable_ = 0;
    std::uint32_t pages_ = 0;
    std::vector<bool> seen_;
    // Byte offset in the image and length of each range to clear.
    std::vector<std::pair<std::size_t, std::size_t>> zeroes_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks_;  // the current page's free blocks
};

} // namespace

bool zeroFreeSpace(unsigned char* image, std::size_t size, const std::vector<std::uint32_t>& roots)
{
    return Scrub(image, size).run(roots);
}

} // namespace sweepora
