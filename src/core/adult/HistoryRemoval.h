#pragma once
// Deletes adult history from one browser's history database: every row whose address
// contains a word of the list (by LIKE's rules), with the visits that point at it, in one
// transaction. Built once with the word list it reads; each call opens its own connection.

#include "core/platform/FileManager.h"
#include "core/platform/SystemLog.h"

#include <memory>
#include <string>
#include <vector>

namespace sweepora {

using WordList = std::vector<std::string>;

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

private:
    std::shared_ptr<const WordList> words_;
    FileManager& fileManager_;
    SystemLog& log_;
};

} // namespace sweepora
