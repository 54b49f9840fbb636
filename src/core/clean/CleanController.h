#pragma once
// The two ways a clean runs, as a front end drives them:
//  remove:  selected categories -> guard (confirm, running browsers) -> spinner -> after 1 s the
//           clean -> both scan flags cleared -> rescan;
//  retry:   ("RefreshBrowser") -> tryAgain -> the clean at once -> rescan -> panel dismissed.
// A rescan asked for while a scan runs starts when that scan has ended.

#include "core/clean/BrowserGuard.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/CleanProgress.h"
#include "core/threads/Dispatch.h"
#include "core/scan/ScanDriver.h"

#include <chrono>
#include <functional>
#include <memory>

namespace sweepora {

class CleanController {
public:
    CleanController(ScanDriver& driver, Dispatch& dispatch, GuardFrontEnd& frontEnd, Workspace& workspace,
                    SystemLog& log, CleanSink& sink);
    ~CleanController();
    CleanController(const CleanController&) = delete;
    CleanController& operator=(const CleanController&) = delete;

    // The remove button. Returns at once; the clean runs on the main queue after the delay.
    void cleanAndReloadData();
    // The Retry button ("RefreshBrowser").
    void refreshBrowser();

    // The pause before the clean that lets the spinner appear (1 s; tests shorten it).
    std::chrono::milliseconds cleanDelay{1000};
    // Front-end hooks, main thread: the spinner around the clean; runClean, when set, runs
    // the clean (for instance on a worker while the window takes no input) and calls done().
    std::function<void()> startSpinner;
    std::function<void()> stopSpinner;
    std::function<void(std::function<void()> clean, std::function<void()> done)> runClean;
    // After each clean, before its rescan, on the main thread: what the clean could not clean
    // (empty when everything went; a path a cancel left is not among it).
    std::function<void(std::vector<NotCleaned> stayed)> cleanFinished;

    // The progress of the clean under way (or of the last one): read it on a timer, from any
    // thread; a front end shows it and offers Cancel.
    [[nodiscard]] const CleanProgress& progress() const { return *progress_; }
    // The same, to hook its entryRemoved (a test stops a clean after a number of entries).
    [[nodiscard]] CleanProgress& progress() { return *progress_; }
    // Stops the clean under way after the entry being removed; its rescan shows what is left.
    void cancelClean() { progress_->cancel(); }
    // Whether the last clean was stopped by a cancel.
    [[nodiscard]] bool lastCleanCancelled() const { return lastCleanCancelled_; }

private:
    // The clean of the items ticked now, then beforeRescan, the rescan and after, on the main
    // thread.
    void cleanThenRescan(std::function<void()> beforeRescan, std::function<void()> after);

    ScanDriver& driver_;
    Dispatch& dispatch_;
    GuardFrontEnd& frontEnd_;
    Workspace& workspace_;
    SystemLog& log_;
    CleanSink& sink_;
    // Shared with the clean's worker, which may still hold it when the controller goes.
    std::shared_ptr<CleanProgress> progress_ = std::make_shared<CleanProgress>();
    bool lastCleanCancelled_ = false;
    // Shared with the delayed clean, so that it does nothing once the controller has gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sweepora
