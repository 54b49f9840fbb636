#pragma once
// One tick of the hourly adult-history sweep: reload the word list, skip the tick while a
// browser runs, else rebuild the "Adult History" category and hand each browser's removal to
// a worker. Held by the application delegate (and by `sweepora sweep`); it never touches the
// main window's list. The FileManager and SystemLog must outlive the removals it submits.

#include "core/history/HistoryRemoval.h"
#include "core/adult/WordList.h"
#include "core/threads/Dispatch.h"
#include "core/files/FileManager.h"
#include "core/system/SystemLog.h"
#include "core/volume/Volume.h"
#include "core/system/Workspace.h"
#include "core/model/ScanRecords.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sweepora {

// One removal a tick handed to a worker, as it ended.
struct SweepRemoval {
    std::size_t order = 0;  // its place among the tick's removals, from 0
    const Browser* browser = nullptr;  // whose history it cleaned
    std::string profile;    // a further profile's name ("Work"); "" for the browser's own history
    std::string path;       // its database
    HistoryOutcome outcome = HistoryOutcome::Done;
    std::size_t rowsRemoved = 0;  // rows of the history table it took
    // Every file the removal could not clean (the database itself first, when it stayed).
    std::vector<StoreNotCleaned> notCleaned = {};
};

class SweepTick {
public:
    using WordListLoader = std::function<std::shared_ptr<const WordList>()>;

    SweepTick(Volume volume, FileManager& fileManager, Workspace& workspace, Dispatch& dispatch, SystemLog& log,
              WordListLoader loader = [] { return loadAdultWords(); });

    // The timer's action, on the main thread.
    void addAdultContents();
    // Submits the removal of every ticked adult-history item of the categories to the worker
    // queue, with the list this tick loaded, and returns without waiting.
    void cleanSelected(const CategoryList& categories);

    // The list the last tick loaded (null: none).
    [[nodiscard]] std::shared_ptr<const WordList> adultWords() const { return adultWords_; }
    [[nodiscard]] const std::string& homeUrl() const { return homeUrl_; }

    // For a front end that tells what a tick did (the desktop's timer tells nothing): the
    // running browsers that skipped the tick, and each removal as it ends, on the worker that
    // ran it (so possibly several at once).
    std::function<void(const std::vector<const Browser*>& running)> tickSkipped;
    std::function<void(const SweepRemoval&)> removalDone;

private:
    Volume volume_;
    std::string homeUrl_;
    FileManager& fileManager_;
    Workspace& workspace_;
    Dispatch& dispatch_;
    SystemLog& log_;
    WordListLoader loader_;
    std::shared_ptr<const WordList> adultWords_;
};

} // namespace sweepora
