#include "core/clean/CleanProgress.h"

#include "core/model/ByteCountFormatter.h"

#include <algorithm>

namespace sweepora {

namespace {

std::uint64_t sizeOf(const ScanItem& item)
{
    return item.bytes && *item.bytes > 0 ? static_cast<std::uint64_t>(*item.bytes) : 0;
}

} // namespace

double CleanProgress::Snapshot::fraction() const
{
    if (finished)
        return 1.0;
    if (bytesTotal > 0)
        return std::min(1.0, static_cast<double>(bytesDone) / static_cast<double>(bytesTotal));
    if (itemsTotal > 0)
        return std::min(1.0, static_cast<double>(itemsDone) / static_cast<double>(itemsTotal));
    return 0.0;
}

void CleanProgress::reset()
{
    begin({});
    removal_.reset();
}

void CleanProgress::begin(const ItemList& items)
{
    removal_.resetCounts();
    std::uint64_t total = 0;
    std::size_t count = 0;
    for (const auto& item : items) {
        if (!item)
            continue;
        total += sizeOf(*item);
        ++count;
    }
    itemsDone_ = 0;
    itemsTotal_ = count;
    bytesTotal_ = total;
    bytesOfItemsDone_ = 0;
    currentItemBytes_ = 0;
    removedAtItemStart_ = 0;
    finished_ = false;
    std::lock_guard lock(nameMutex_);
    currentItem_.clear();
}

void CleanProgress::beginItem(const ScanItem& item)
{
    currentItemBytes_ = sizeOf(item);
    removedAtItemStart_ = removal_.bytes();
    std::lock_guard lock(nameMutex_);
    currentItem_ = item.name;
}

void CleanProgress::endItem(const ScanItem& item)
{
    bytesOfItemsDone_ += sizeOf(item);
    currentItemBytes_ = 0;
    ++itemsDone_;
    std::lock_guard lock(nameMutex_);
    currentItem_.clear();
}

void CleanProgress::finish()
{
    finished_ = true;
    std::lock_guard lock(nameMutex_);
    currentItem_.clear();
}

CleanProgress::Snapshot CleanProgress::snapshot() const
{
    Snapshot s;
    s.itemsDone = itemsDone_;
    s.itemsTotal = itemsTotal_;
    s.files = removal_.files();
    s.bytesTotal = bytesTotal_;
    const std::uint64_t removed = removal_.bytes();
    const std::uint64_t start = removedAtItemStart_;
    const std::uint64_t underWay = std::min<std::uint64_t>(removed > start ? removed - start : 0, currentItemBytes_);
    s.bytesDone = std::min<std::uint64_t>(bytesOfItemsDone_ + underWay, s.bytesTotal);
    s.cancelled = removal_.cancelled();
    s.finished = finished_;
    std::lock_guard lock(nameMutex_);
    s.currentItem = currentItem_;
    return s;
}

std::string groupedCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string progressLine(const CleanProgress::Snapshot& s)
{
    std::string line = std::to_string(s.itemsDone) + " of " + std::to_string(s.itemsTotal) +
                       (s.itemsTotal == 1 ? " item" : " items");
    line += " \u00b7 " + groupedCount(s.files) + (s.files == 1 ? " file" : " files");
    if (s.bytesTotal > 0)
        line += " \u00b7 " + ByteCountFormatter::stringFromByteCount(static_cast<std::int64_t>(s.bytesDone)) + " of " +
                ByteCountFormatter::stringFromByteCount(static_cast<std::int64_t>(s.bytesTotal));
    return line;
}

} // namespace sweepora
