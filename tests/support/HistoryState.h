#pragma once
// What a filled test history holds, for tests that fill one with a fixed share of matching
// rows (every tenth id) and compare it after a removal, a kill or a fault.

#include "support/HistoryFixtures.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace sweepora::test {

// The matching and the other rows (count and id sum), the visits, and the integrity check.
struct HistoryState {
    std::int64_t matching = 0;
    std::int64_t others = 0;
    std::int64_t otherIdSum = 0;
    std::int64_t visits = 0;
    std::string integrity;
    bool operator==(const HistoryState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HistoryState& s)
{
    return out << "{matching " << s.matching << ", others " << s.others << ", id sum " << s.otherIdSum << ", visits "
               << s.visits << ", integrity " << s.integrity << "}";
}

// Rows whose id is a multiple of ten are the matching ones. Opened for writing, so that the hot
// journal of a killed removal is rolled back as the browser would on its next start.
inline HistoryState stateOf(const std::string& path, const HistoryTables& t)
{
    const Db db(path, SQLITE_OPEN_READWRITE);
    const std::string table = t.table;
    HistoryState s;
    s.matching = db.ints("SELECT count(*) FROM " + table + " WHERE id % 10 = 0")[0];
    s.others = db.ints("SELECT count(*) FROM " + table + " WHERE id % 10 != 0")[0];
    s.otherIdSum = db.ints("SELECT total(id) FROM " + table + " WHERE id % 10 != 0")[0];
    s.visits = db.ints(std::string("SELECT count(*) FROM ") + t.visitsTable)[0];
    s.integrity = Db::text(db.get(), "PRAGMA integrity_check");
    return s;
}

// A history of `rows` rows with `visitsEach` visits each, as filled.
inline HistoryState untouchedState(int rows, int visitsEach = 1)
{
    const std::int64_t matching = rows / 10;
    const std::int64_t sum = std::int64_t{rows} * (rows + 1) / 2 - 10 * matching * (matching + 1) / 2;
    return {matching, rows - matching, sum, std::int64_t{rows} * visitsEach, "ok"};
}

// The same with only the matching rows, and their visits, gone.
inline HistoryState cleanedState(int rows, int visitsEach = 1)
{
    HistoryState s = untouchedState(rows, visitsEach);
    s.matching = 0;
    s.visits = s.others * visitsEach;
    return s;
}

} // namespace sweepora::test
