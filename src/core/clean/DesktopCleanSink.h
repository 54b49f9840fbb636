#pragma once
// The clean's real sink of a long-running front end: files through the file layer (the site
// stores filtered by the keep list in use when the clean begins), adult history through the
// history removal, which is rebuilt when the word list is loaded.

#include "core/history/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/clean/FileCleanSink.h"
#include "core/clean/KeepListCleanSink.h"
#include "core/keep/KeepListScan.h"

#include <functional>
#include <memory>
#include <string_view>

namespace sweepora {

class DesktopCleanSink final : public CleanSink {
public:
    DesktopCleanSink(FileManager& fileManager, SystemLog& log);

    // The word list the history removal matches against (null: no list, no rows match).
    void setAdultWords(std::shared_ptr<const WordList> words);

    // The volume cleaned, which places the stores some browsers keep beside their caches.
    void setVolume(const Volume& volume);

    // The words the history removal matches against now (null: none).
    [[nodiscard]] std::shared_ptr<const WordList> adultWords() const { return words_; }
    // The history removal of the clean under way or beginning next tells each address its words
    // match (HistoryRemoval::matchedAddress), until the clean ends.
    void tellMatchesOfThisClean(std::function<void(const Browser&, std::string_view)> listener);
    // The keep list the clean reads when it begins (null: none).
    void setKeepList(const SharedKeepList* keepList) { keepList_ = keepList; }

    void removePath(const std::string& path) override { clean().removePath(path); }
    bool removePaths(const std::vector<std::string>& paths, const std::function<bool()>& stopped) override
    {
        return clean().removePaths(paths, stopped);
    }
    void removeHistory(const ScanItem& item, const HistoryItem& history) override
    {
        clean().removeHistory(item, history);
    }
    // Ends the clean: the next call begins another, with the keep list then in use.
    [[nodiscard]] std::vector<NotCleaned> takeNotCleaned() override;

private:
    KeepListCleanSink& clean();

    FileManager& fileManager_;
    SystemLog& log_;
    std::shared_ptr<const WordList> words_;
    std::unique_ptr<HistoryRemoval> removal_;
    std::optional<Volume> volume_;
    std::unique_ptr<FileCleanSink> sink_;
    const SharedKeepList* keepList_ = nullptr;
    std::unique_ptr<KeepListCleanSink> keepLayer_;  // for the clean under way
};

} // namespace sweepora
