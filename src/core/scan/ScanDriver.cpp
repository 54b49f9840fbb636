#include "core/scan/ScanDriver.h"

#include "core/model/ScanSizes.h"

#include <condition_variable>
#include <mutex>

namespace sweepora {

ScanDriver::ScanDriver(Volume volume, FileManager& fileManager, Dispatch& dispatch, std::vector<ScanStep> steps)
    : volume_(std::move(volume)), fileManager_(fileManager), dispatch_(dispatch), steps_(std::move(steps))
{
}

ScanDriver::~ScanDriver()
{
    stopping_ = true;
    *alive_ = false;
    for (auto& t : scanThreads_)
        t.thread.join();
}

void ScanDriver::resetAndAddAvailableApplications()
{
    if (scanningDone_ || isScanRunningForDetails_)
        return;
    if (startSpinner)
        startSpinner();
    availableApps_.clear();  // emptied in place: holders of the list keep a valid reference
    isScanRunningForDetails_ = true;
    scanningDone_ = false;
    std::erase_if(scanThreads_, [](ScanThread& t) {
        if (!*t.finished)
            return false;
        t.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    scanThreads_.push_back({std::thread([this, finished] {
                                scanInBG();
                                *finished = true;
                            }),
                            finished});
    if (setHeightDetails)
        setHeightDetails();
}

void ScanDriver::refreshBrowserData()
{
    scanningDone_ = false;
    resetAndAddAvailableApplications();
}

void ScanDriver::rescanAfterClean()
{
    if (isScanRunningForDetails_) {
        rescanPending_ = true;
        return;
    }
    isScanRunningForDetails_ = false;
    scanningDone_ = false;
    resetAndAddAvailableApplications();
}

void ScanDriver::handOff(std::function<void()> work)
{
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto alive = alive_;
    dispatch_.async([state, alive, work = std::move(work)] {
        if (*alive)
            work();
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->cv.notify_all();
    });
    std::unique_lock lock(state->mutex);
    // Polls the stop flag so that a driver going away is not held by a main loop that stopped.
    while (!state->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return state->done; }))
        if (stopping_)
            return;
}

void ScanDriver::scanInBG()
{
    // The file scanners' items first, so that the walk of all their paths runs while the steps
    // go on in order; each step then waits only for its own paths.
    const ScanEnv listing{volume_, fileManager_, log};
    std::vector<std::optional<ListedCategory>> listed(steps_.size());
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (stopping_)
            return;
        if (!steps_[i].list || !(listed[i] = steps_[i].list(listing)))
            continue;
        for (const auto& item : listed[i]->items)
            for (const auto& path : sizedPathsOf(*item))
                paths.push_back(path);
    }
    ScanSizes sizes(fileManager_, paths);
    const ScanEnv env{volume_, fileManager_, log, &sizes};
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (stopping_)
            return;
        const ScanStep& step = steps_[i];
        ScanCategoryPtr category;
        if (step.list)
            category = listed[i] ? finishCategory(env, *std::move(listed[i])) : nullptr;
        else if (step.run)
            category = step.run(env);
        if (category && step.adjust)
            step.adjust(*category, env);
        // The category is complete here; only the main thread appends it.
        handOff([this, category = std::move(category)] {
            if (category)
                availableApps_.push_back(category);
            if (setHeightDetails)
                setHeightDetails();
        });
    }
    handOff([this] { BGscanDone(); });
}

void ScanDriver::BGscanDone()
{
    if (stopSpinner)
        stopSpinner();
    isScanRunningForDetails_ = false;
    scanningDone_ = true;
    if (scanFinished)
        scanFinished();
    if (rescanPending_) {
        rescanPending_ = false;
        // The scan thread is still inside this hand-off; the new scan starts on the next turn.
        dispatch_.async([this, alive = alive_] {
            if (*alive)
                rescanAfterClean();
        });
    }
}

} // namespace sweepora
