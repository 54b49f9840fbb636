#pragma once
// The clean: every ticked item's files removed path by path, and each ticked history item's
// database handed to the history removal. The same loop serves the preview, with a
// sink that only reports.

#include "core/model/ScanRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace sweepora {

class CleanProgress;

// A path or a database that the clean could not clean, and why.
struct NotCleaned {
    std::string path;
    std::string reason;  // "refused as a link", "locked by another program", ...
    bool operator==(const NotCleaned&) const = default;
};

// Where the clean's effects go.
class CleanSink {
public:
    virtual ~CleanSink() = default;
    // One path of a ticked item of files.
    virtual void removePath(const std::string& path) = 0;
    // A ticked item's paths, in its order, until `stopped` says a cancel came; false when
    // the cancel left paths unreached. This one goes path by path; the file sink removes the
    // paths that lie apart side by side.
    virtual bool removePaths(const std::vector<std::string>& paths, const std::function<bool()>& stopped)
    {
        for (const auto& path : paths) {
            if (stopped())
                return false;
            removePath(path);
        }
        return true;
    }
    // A ticked history item: the item's browser says whose rows go, the history which rows of
    // which database.
    virtual void removeHistory(const ScanItem& item, const HistoryItem& history) = 0;
    // What stayed since the last call, in clean order, handed over (a sink that removes
    // nothing has nothing to say).
    [[nodiscard]] virtual std::vector<NotCleaned> takeNotCleaned() { return {}; }
};

// What the window says after a clean that left something: one line a path with its reason,
// at most maxLines of them, then "and N more". A path below the home folder is shown from it
// ("~/Library/…").
[[nodiscard]] std::string notCleanedText(const std::vector<NotCleaned>& stayed, const std::string& homeFolder,
                                         std::size_t maxLines = 8);

// Every category ticked or partly ticked, in list order.
[[nodiscard]] CategoryList selectedCategories(const CategoryList& categories);
// The ticked items, category by category, in order.
[[nodiscard]] ItemList tickedItems(const CategoryList& categories);
// The clean itself over the whole category list.
void cleanSelected(const CategoryList& categories, CleanSink& sink);
// The clean's loop over items already picked (tickedItems), for a clean that runs away from
// the list, on a worker for instance. With a progress, it is advanced item by item (and by
// the file layer entry by entry), and a cancel stops the loop after the entry being removed.
void cleanItems(const ItemList& items, CleanSink& sink, CleanProgress* progress = nullptr);

} // namespace sweepora
