#include "core/adult/SweepTick.h"

#include "core/adult/AdultHistoryCategory.h"
#include "core/history/HistoryRemoval.h"
#include "core/browsers/BrowserRegistry.h"
#include "core/model/ScanEnv.h"

#include <algorithm>

namespace sweepora {

SweepTick::SweepTick(Volume volume, FileManager& fileManager, Workspace& workspace, Dispatch& dispatch,
                     SystemLog& log, WordListLoader loader)
    : volume_(std::move(volume)), homeUrl_(volume_.homeUrl()), fileManager_(fileManager), workspace_(workspace),
      dispatch_(dispatch), log_(log), loader_(std::move(loader))
{
}

void SweepTick::addAdultContents()
{
    adultWords_ = loader_ ? loader_() : nullptr;

    // By running name only: a running browser skips the tick whether it is installed or not.
    const auto running = workspace_.launchedApplicationNames();
    std::vector<const Browser*> runningBrowsers;
    for (const Browser* browser : registeredBrowsers())
        if (existsIn(*browser, volume_.layout()) &&
            std::find(running.begin(), running.end(), browser->runningName) != running.end())
            runningBrowsers.push_back(browser);
    if (!runningBrowsers.empty()) {
        log_.log("App Opens");
        if (tickSkipped)
            tickSkipped(runningBrowsers);
        return;
    }

    log_.log("Data Collection");
    const ScanEnv env{volume_, fileManager_};
    cleanSelected({addAdultContent(env)});
}

void SweepTick::cleanSelected(const CategoryList& categories)
{
    log_.log("Remove Start");
    // One removal per tick, sharing this tick's list; a later reload makes a new list.
    const auto removal = std::make_shared<HistoryRemoval>(adultWords_, fileManager_, log_);
    removal->volume = volume_;
    std::size_t order = 0;
    for (const auto& category : categories) {
        if (!category)
            continue;
        for (const auto& item : category->items) {
            if (!item || item->check != CheckState::Ticked || !item->isAdultHistory() || !item->browser)
                continue;
            const HistoryItem& history = *item->history();
            // The removal logs every file it could not clean ("History not cleaned: PATH (why)").
            SweepRemoval report{order++, item->browser, history.profile, history.database};
            dispatch_.global([removal, done = removalDone, report = std::move(report)]() mutable {
                HistoryResult result = removal->deleteHistory(*report.browser, HistoryRows::Adult, report.path);
                report.outcome = result.outcome;
                report.rowsRemoved = result.rowsRemoved;
                report.notCleaned = std::move(result.notCleaned);
                if (done)
                    done(report);
            });
        }
    }
}

} // namespace sweepora
