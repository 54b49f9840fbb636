#pragma once
// The records a scan produces and the tables, the details panel and the clean consume.
// Members carry the record keys letter for letter; a key that may be absent is optional.
// Records are shared by reference between the list, the details panel and the clean.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sweepora {

struct Browser;  // an entry of the browser registry (core/browsers/BrowserModel.h)

// A category icon: an application bundle's icon (by the bundle's path) or a named image.
struct ImageRef {
    enum class Kind { BundleIcon, Resource };
    Kind kind = Kind::Resource;
    std::string name;  // the bundle path, or the resource name ("Browser_ext", "adult")
    // A bundle's stand-in: the image resource drawn for the application, shown when the bundle
    // carries no image the window can read ("" : a generic application icon).
    std::string drawn = {};

    static ImageRef bundleIcon(std::string path, std::string drawn = {})
    {
        return {Kind::BundleIcon, std::move(path), std::move(drawn)};
    }
    static ImageRef resource(std::string name) { return {Kind::Resource, std::move(name)}; }
};

// Which rows of a history database a history item removes.
enum class HistoryRows {
    Adult,  // those whose address holds a word of the adult word list, with the session files
    All,    // every one (bookmarked places keep their row), the session files left alone
};

// Which item it is, which tells the clean what to do with it.
enum class ItemKind {
    Files,            // its paths ("AllList") are removed
    AdultHistory,     // the adult rows of its history database ("Path")
    EveryHistoryRow,  // every row of its history database
};

// Check states: 1 ticked, 0 unticked, -1 mixed.
inline constexpr int kChecked = 1;
inline constexpr int kUnchecked = 0;
inline constexpr int kMixed = -1;

struct ScanItem {
    std::string NameText;
    ItemKind kind = ItemKind::Files;
    // The browser whose data the item holds; null for an item of no browser (System, Mail...).
    const Browser* browser = nullptr;
    // A history item of a further profile (Safari's "Work"): the profile's name; "" for the
    // browser's own history.
    std::string historyProfile;
    std::optional<std::vector<std::string>> AllList;  // file items
    std::optional<std::string> sizeText;
    int isChecked = kChecked;
    bool isEnabled = true;
    std::optional<bool> isHeader;  // true: ordinary row; false or absent: header row
    std::optional<std::string> Path;  // adult-history and history-rows items: the history database
    // History-rows items: the files whose rows the item removes (the database and its
    // companions); the item's size is theirs.
    std::vector<std::string> rewrittenFiles;

    // The 64-bit total behind sizeText, when the item was sized.
    std::optional<std::int64_t> bytes;
    // True when part of the item could not be read: bytes is what could be.
    bool incomplete = false;
    // With a keep list: the number of sites whose data the item keeps (its bytes are then what
    // the clean will remove); absent when it keeps none.
    std::optional<std::size_t> keptSites;

    [[nodiscard]] bool isHeaderRow() const { return !isHeader.value_or(false); }
};

// The rows a history item removes; nothing for an item of files.
[[nodiscard]] inline std::optional<HistoryRows> historyRowsOf(const ScanItem& item)
{
    switch (item.kind) {
    case ItemKind::AdultHistory:
        return HistoryRows::Adult;
    case ItemKind::EveryHistoryRow:
        return HistoryRows::All;
    case ItemKind::Files:
        break;
    }
    return std::nullopt;
}

using ScanItemPtr = std::shared_ptr<ScanItem>;
using ItemList = std::vector<ScanItemPtr>;

struct ScanCategory {
    std::optional<std::string> Name;
    // The registry entry whose category this is (a browser's, Thunderbird's Mail); null for any
    // other.
    const Browser* browser = nullptr;
    std::optional<ItemList> List;
    std::optional<std::string> Size;
    std::optional<ImageRef> Img;
    std::optional<int> isChecked;
    std::optional<bool> isEnabled;
    std::optional<bool> isFromAdware;
    std::optional<std::string> Type;  // "Scan" on the promotion row only

    // The 64-bit total behind Size, when the category was sized.
    std::optional<std::int64_t> bytes;

    [[nodiscard]] bool isPromotionRow() const { return Type.has_value(); }
    [[nodiscard]] const std::string& name() const
    {
        static const std::string none;
        return Name ? *Name : none;
    }
    [[nodiscard]] const ItemList& items() const
    {
        static const ItemList none;
        return List ? *List : none;
    }
};

using ScanCategoryPtr = std::shared_ptr<ScanCategory>;
// The category list, availbleApp: emptied in place by a rescan, never replaced.
using CategoryList = std::vector<ScanCategoryPtr>;

} // namespace sweepora
