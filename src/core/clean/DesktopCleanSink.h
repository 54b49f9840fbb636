#pragma once
// The clean's real sink of a long-running front end: files through the file layer, adult
// history through the history removal, which is rebuilt when the word list is loaded.

#include "core/adult/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/clean/FileCleanSink.h"

#include <memory>

namespace sweepora {

class DesktopCleanSink final : public CleanSink {
public:
    DesktopCleanSink(FileManager& fileManager, SystemLog& log);

    // The word list the history removal matches against (null: no list, no rows match).
    void setAdultWords(std::shared_ptr<const WordList> words);

    void removePath(const std::string& path) override { sink_->removePath(path); }
    void removeHistory(const std::string& nameText, const std::string& databasePath) override
    {
        sink_->removeHistory(nameText, databasePath);
    }
    [[nodiscard]] std::vector<NotCleaned> takeNotCleaned() override { return sink_->takeNotCleaned(); }

private:
    FileManager& fileManager_;
    SystemLog& log_;
    std::unique_ptr<HistoryRemoval> removal_;
    std::unique_ptr<FileCleanSink> sink_;
};

} // namespace sweepora
