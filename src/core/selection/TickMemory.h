#pragma once
// The user's ticks across a rescan the user did not ask to start from afresh (one that finds
// changed data when the window comes back, or F5): what was ticked per category and item is
// written back into the new records where the same names come back, and each such category's
// state is recounted as Done recounts it. New items keep the scan's own tick.

#include "core/model/ScanRecords.h"

#include <map>
#include <string>

namespace sweepora {

class TickMemory {
public:
    // The ticks of the list as it stands.
    [[nodiscard]] static TickMemory of(const CategoryList& categories);

    // Writes the remembered ticks into one category of a new scan; false when it was unknown.
    bool restore(ScanCategory& category) const;
    [[nodiscard]] bool empty() const { return categories_.empty(); }

private:
    struct Category {
        CheckState state = CheckState::Ticked;
        std::map<std::string, CheckState> items;
    };
    std::map<std::string, Category> categories_;
};

} // namespace sweepora
