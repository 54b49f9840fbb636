#include "core/clean/CleanController.h"

#include "core/files/FileManager.h"

#include <utility>

namespace sweepora {

CleanController::CleanController(ScanDriver& driver, Dispatch& dispatch, GuardFrontEnd& frontEnd,
                                 Workspace& workspace, SystemLog& log, CleanSink& sink)
    : driver_(driver), dispatch_(dispatch), frontEnd_(frontEnd), workspace_(workspace), log_(log), sink_(sink)
{
}

CleanController::~CleanController()
{
    *alive_ = false;
}

void CleanController::cleanAndReloadData()
{
    const CategoryList selected = selectedCategories(driver_.availableApps());
    if (!BrowserGuard::confirmAndStopForRunningBrowsers(selected, frontEnd_, workspace_, driver_.volume(), log_))
        return;
    if (startSpinner)
        startSpinner();
    // The pause lets the spinner show before the main thread is busy with the clean.
    dispatch_.after(cleanDelay, [this, alive = alive_] {
        if (!*alive)
            return;
        cleanThenRescan(
            [this] {
                if (stopSpinner)
                    stopSpinner();
            },
            nullptr);
    });
}

void CleanController::refreshBrowser()
{
    const CategoryList selected = selectedCategories(driver_.availableApps());
    if (!BrowserGuard::tryAgain(selected, frontEnd_, workspace_, driver_.volume(), log_))
        return;
    cleanThenRescan(nullptr, [this] { frontEnd_.dismissPanel(); });
}

void CleanController::cleanThenRescan(std::function<void()> beforeRescan, std::function<void()> after)
{
    // The ticked items are picked here, on the main thread, so that a clean run elsewhere
    // never reads the list, which only the main thread may touch.
    auto items = std::make_shared<const ItemList>(tickedItems(driver_.availableApps()));
    // A fresh start, so that a cancel pressed for an earlier clean does not stop this one.
    progress_->reset();
    progress_->begin(*items);
    auto clean = [this, items, progress = progress_] { cleanItems(*items, sink_, progress.get()); };
    auto finish = [this, alive = alive_, beforeRescan = std::move(beforeRescan), after = std::move(after)] {
        if (!*alive)
            return;
        std::vector<NotCleaned> stayed = sink_.takeNotCleaned();
        lastCleanCancelled_ = progress_->cancelled();
        // What a cancel left is not a failure: the result says it was cancelled.
        if (lastCleanCancelled_)
            std::erase_if(stayed, [](const NotCleaned& n) { return n.reason == describe(RemoveResult::Cancelled); });
        if (cleanFinished)
            cleanFinished(std::move(stayed));
        if (beforeRescan)
            beforeRescan();
        // Clears both scan flags and starts the scan; while one runs, the driver starts the
        // rescan when it has ended rather than beside it.
        driver_.rescanAfterClean();
        if (after)
            after();
    };
    if (!runClean) {
        clean();
        finish();
        return;
    }
    // done() may come from the worker that ran the clean: the rest belongs to the main thread.
    runClean(std::move(clean), [&dispatch = dispatch_, finish = std::move(finish)] {
        if (dispatch.isMainThread())
            finish();
        else
            dispatch.async(finish);
    });
}

} // namespace sweepora
