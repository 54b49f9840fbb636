#pragma once
// Deletes adult history from one browser's history database: every row whose address
// contains a word of the list (by LIKE's rules), with the visits that point at it, in one
// transaction. Built once with the word list it reads; each call opens its own connection.

#include "core/adult/WordList.h"
#include "core/platform/FileManager.h"
#include "core/platform/SystemLog.h"

#include <memory>
#include <string>

namespace sweepora {

// One browser's history layout: the table searched by `url` and deleted from by `id`, and the
// visits table whose column points at that id.
struct HistoryTables {
    const char* table;
    const char* visitsTable;
    const char* visitsColumn;
};

inline constexpr HistoryTables kSafariHistoryTables{"history_items", "history_visits", "history_item"};
inline constexpr HistoryTables kChromeHistoryTables{"urls", "visits", "url"};
inline constexpr HistoryTables kFirefoxHistoryTables{"moz_places", "moz_historyvisits", "place_id"};

class HistoryRemoval {
public:
    // words may be null (no list): then no row matches.
    HistoryRemoval(std::shared_ptr<const WordList> words, FileManager& fileManager, SystemLog& log);

    // Each takes the database location (an adult-history item's "Path") and returns when done.
    void deleteSafariAdultHistory(const std::string& path);
    void deleteChromeAdultHistory(const std::string& path);   // also "Current Session", "Current Tabs"
    void deleteFireFoxAdultHistory(const std::string& path);

    // Hands the path to the removal named by an adult-history item's "NameText"; false for
    // any other name.
    bool deleteForItemName(const std::string& nameText, const std::string& path);

    // How long a statement waits for a locked database before it fails.
    static constexpr int kBusyTimeoutMs = 2000;

private:
    // Opens the database, removes the matching rows and their visits; false when the
    // database will not open (nothing else may happen then).
    [[nodiscard]] bool removeFrom(const std::string& path, const HistoryTables& tables);

    std::shared_ptr<const WordList> words_;
    FileManager& fileManager_;
    SystemLog& log_;
};

} // namespace sweepora
