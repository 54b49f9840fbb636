#pragma once
// The records a scan produces and the tables, the details panel and the clean consume: a
// category and its items, each item either files or a history database. Records are shared by
// reference between the list, the details panel and the clean. The command line prints them
// with the record keys of `scan --json` (cli/ScanOutput.cpp); the members here say what they
// mean.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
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

// The state of a check box, a category's or an item's.
enum class CheckState { Unticked, Ticked, Mixed };

// Which rows of a history database a history item removes.
enum class HistoryRows {
    Adult,  // those whose address holds a word of the adult word list, with the session files
    All,    // every one (bookmarked places keep their row), the session files left alone
};

// An item of files: the clean removes its paths, in order.
struct FileItem {
    std::vector<std::string> paths;
};

// An item of a history database: the clean hands the database to the history removal, which
// removes the rows the item names.
struct HistoryItem {
    HistoryRows rows = HistoryRows::Adult;
    std::string database;
    // A further profile's history (Safari's "Work"): the profile's name; "" for the browser's own.
    std::string profile = {};
    // All rows: the files whose rows the item removes (the database and its companions); the
    // item's size is theirs.
    std::vector<std::string> rewrittenFiles = {};
};

struct ScanItem {
    std::string name;
    std::variant<FileItem, HistoryItem> content;
    // The browser whose data the item holds; null for an item of no browser (System, Mail...).
    const Browser* browser = nullptr;
    CheckState check = CheckState::Ticked;
    bool enabled = true;
    // A header row of the details list: drawn bold on a band, and in a grouped category the
    // head of the rows below it.
    bool header = false;
    std::optional<std::string> sizeText;

    // The 64-bit total behind sizeText, when the item was sized.
    std::optional<std::int64_t> bytes;
    // True when part of the item could not be read: bytes is what could be.
    bool incomplete = false;
    // With a keep list: the number of sites whose data the item keeps (its bytes are then what
    // the clean will remove); absent when it keeps none.
    std::optional<std::size_t> keptSites;

    [[nodiscard]] const FileItem* files() const { return std::get_if<FileItem>(&content); }
    [[nodiscard]] FileItem* files() { return std::get_if<FileItem>(&content); }
    [[nodiscard]] const HistoryItem* history() const { return std::get_if<HistoryItem>(&content); }
    [[nodiscard]] HistoryItem* history() { return std::get_if<HistoryItem>(&content); }
    // A history item that removes the adult rows of its database.
    [[nodiscard]] bool isAdultHistory() const
    {
        const HistoryItem* h = history();
        return h && h->rows == HistoryRows::Adult;
    }
};

using ScanItemPtr = std::shared_ptr<ScanItem>;
using ItemList = std::vector<ScanItemPtr>;

// What a category is, which says how its rows are drawn, ticked and sized.
enum class CategoryKind {
    Files,         // a scanner's category: sized items of files (and a browser's history rows)
    Extensions,    // the extensions: rows grouped under a header per browser, not sized
    AdultHistory,  // one item per history database, not sized
    Promotion,     // the promotion row at the end of the list: none of the members below
};

struct ScanCategory {
    CategoryKind kind = CategoryKind::Files;
    std::string name;
    // The registry entry whose category this is (a browser's, Thunderbird's Mail); null for any
    // other.
    const Browser* browser = nullptr;
    ItemList items;
    std::optional<std::string> size;  // none where the category is not sized (Adult History)
    std::optional<ImageRef> image;
    CheckState check = CheckState::Ticked;
    bool enabled = true;

    // The 64-bit total behind size, when the category was sized.
    std::optional<std::int64_t> bytes;

    [[nodiscard]] bool isPromotionRow() const { return kind == CategoryKind::Promotion; }
    // The rows are grouped: a header row ticks and unticks the rows below it.
    [[nodiscard]] bool grouped() const { return kind == CategoryKind::Extensions; }
};

using ScanCategoryPtr = std::shared_ptr<ScanCategory>;
// The category list, availableApps: emptied in place by a rescan, never replaced.
using CategoryList = std::vector<ScanCategoryPtr>;

} // namespace sweepora
