#pragma once
// Decides when a scan may start, empties the category list, runs the scan's steps in their
// fixed order on a scan thread, and hands every finished category to the main thread, which
// appends it and refreshes the table while the scan thread waits. The file scanners' paths are
// all measured in one walk that starts before the first step and runs beside the steps.

#include "core/threads/Dispatch.h"
#include "core/model/ScanEnv.h"
#include "core/model/ScanRecords.h"
#include "core/model/SizeAccounting.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sweepora {

// One step of a scan: builds a category, or returns nothing to append.
struct ScanStep {
    std::string name;
    std::function<ScanCategoryPtr(const ScanEnv&)> run;
    // A file scanner's run in its two parts: the items listed, unsized. The driver lists every
    // such step before the first step runs, measures all their paths in one walk, and then in
    // the steps' order finishes each category from those sizes (run is then not called).
    std::function<std::optional<ListedCategory>(const ScanEnv&)> list = {};
    // Applied by the driver to the step's category once it is sized (the keep list's sizing).
    std::function<void(ScanCategory&, const ScanEnv&)> adjust = {};
};

// The steps and their order are the scan's (core/steps/ScanSteps.h): the registry's browsers,
// Adult History, Browser Extensions, System, Mail, Flash, the promotion row.

class ScanDriver {
public:
    ScanDriver(Volume volume, FileManager& fileManager, Dispatch& dispatch,
               std::vector<ScanStep> steps);
    ~ScanDriver();
    ScanDriver(const ScanDriver&) = delete;
    ScanDriver& operator=(const ScanDriver&) = delete;

    // Main thread. Starts a scan unless one runs or the last one is still current.
    void resetAndAddAvailableApplications();
    // Main thread. The refresh action: clears scanningDone, then asks for a start.
    void refreshBrowserData();
    // Main thread. The clean and retry paths: both flags cleared, then a start; while a scan
    // runs, the new scan starts when it has ended.
    void rescanAfterClean();

    [[nodiscard]] bool isScanRunningForDetails() const { return isScanRunningForDetails_; }
    [[nodiscard]] bool scanningDone() const { return scanningDone_; }

    // The category list. Only the main thread reads or changes it.
    [[nodiscard]] CategoryList& availableApps() { return availableApps_; }
    [[nodiscard]] const CategoryList& availableApps() const { return availableApps_; }
    [[nodiscard]] std::string homeUrl() const { return volume_.homeUrl(); }
    [[nodiscard]] const Volume& volume() const { return volume_; }

    // Front-end hooks, all run on the main thread.
    std::function<void()> setHeightDetails;  // after the list was emptied and after every step
    std::function<void()> startSpinner;
    std::function<void()> stopSpinner;
    std::function<void()> scanFinished;      // after BGscanDone
    // Where the scanners log what they could not read in full; none: not logged. Set before
    // the first scan.
    SystemLog* log = nullptr;

private:
    void scanInBG();
    void BGscanDone();
    // Runs work on the main thread and waits for it; gives up when the driver is going away.
    void handOff(std::function<void()> work);

    Volume volume_;
    FileManager& fileManager_;
    Dispatch& dispatch_;
    std::vector<ScanStep> steps_;

    CategoryList availableApps_;
    bool isScanRunningForDetails_ = false;
    bool scanningDone_ = false;
    bool rescanPending_ = false;

    // A scan thread that has handed over BGscanDone is only returning; it is joined once it
    // has, so that a rescan started from inside BGscanDone never waits for itself.
    struct ScanThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<ScanThread> scanThreads_;
    std::atomic<bool> stopping_{false};
    // Shared with queued main-thread work so that it can tell the driver has gone.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace sweepora
