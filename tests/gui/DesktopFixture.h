/*
 * Runs the real application delegate against a temporary volume and gives tests short ways to
 * reach its widgets. The constructor fills the volume, passes the fakes in through DesktopOptions,
 * launches the application and returns once the window is exposed, which may be before the first
 * scan has ended. Tests therefore call waitForScan() first, then look up rows by name and click.
 * Rows and cells are looked up afresh on each call, because a rescan rebuilds the list.
 */
#pragma once
// The desktop application on a small volume in a temporary folder, with a fake list of
// running applications and an injectable answer to the confirmation.

#include "core/system/SystemLog.h"
#include "core/scan/ScanDriver.h"
#include "gui/app/AppDelegate.h"
#include "gui/ui/CellTable.h"
#include "gui/ui/ElidedLabel.h"
#include "gui/ui/SelectionView.h"
#include "gui/ui/ToolsCell.h"
#include "gui/ui/ToolsSelectionCell.h"
#include "gui/ui/ToolsViewController.h"
#include "gui/ui/TriStateCheckBox.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace sweepora::gui::test {

// The confirm callback captures this, so a Desktop must stay where it was constructed.
struct Desktop {
    sweepora::test::TempVolume volume;
    sweepora::test::RecordingWorkspace workspace;
    CapturingLog log;
    // Read each time a confirmation is asked, so a test may change it at any point before the
    // click.
    bool answer = true;
    std::vector<std::string> asked;  // the message text of every confirmation
    // Declared last so that it is destroyed first: its options point at workspace and log above.
    std::unique_ptr<AppDelegate> app;

    Desktop()
    {
        // Everything is written before launch, so the first scan already finds it.
        volume.install("/Applications/Safari.app");
        volume.install("/Applications/Firefox.app");
        volume.writeSized("Library/Safari/History.db", 8192);
        volume.writeSized("Library/Safari/HistoryIndex.sk", 2048);
        volume.writeSized("Library/Safari/Bookmarks.plist", 1024);
        volume.writeSized("Library/Cookies/Cookies.binarycookies", 4096);
        volume.writeSized("Library/Caches/com.apple.Safari/Cache.db", 16384);
        volume.writeSized("Library/Safari/Extensions/AdBlock.safariextz", 3000);
        volume.writeSized("Library/Safari/Extensions/Ghostery.safariextz", 3000);
        volume.writeSized("Library/Logs/system.log", 2000);
        volume.writeSized(".Trash/old.txt", 1000);

        DesktopOptions options;
        options.root = volume.root();
        options.user = volume.volume().user();
        options.workspace = &workspace;
        options.log = &log;
        options.confirm = [this](const std::string&, const std::string& message) {
            asked.push_back(message);
            return answer;
        };
        // Kept short so that the tests' fixed waits of 20 ms or more outlast it.
        options.cleanDelay = std::chrono::milliseconds(5);
        app = std::make_unique<AppDelegate>(std::move(options));
        app->applicationDidFinishLaunching();
        // qFatal() aborts the run; a failed QVERIFY would merely return from the constructor and
        // let the test go on without a window.
        if (!QTest::qWaitForWindowExposed(app->window()))
            qFatal("the main window was never shown");
    }

    ToolsViewController& view() { return *app->toolsViewController(); }
    CategoryList& list() { return view().availableApps(); }

    [[nodiscard]] bool scanDone()
    {
        // All three must hold: the main scan has ended, no scan for details is running and no
        // clean is in progress.
        return view().driver().scanningDone() && !view().driver().isScanRunningForDetails() && !view().isCleaning();
    }
    [[nodiscard]] bool waitForScan(int timeoutMs = 5000)
    {
        // Returns at once if the window is already idle, so after starting work a test should
        // first wait for a sign of it.
        return QTest::qWaitFor([this] { return scanDone(); }, timeoutMs);
    }

    [[nodiscard]] int rowOf(const std::string& name)
    {
        for (std::size_t i = 0; i < list().size(); ++i)
            if (list()[i]->name == name)
                return static_cast<int>(i);
        // Callers index the list with the result, so the name must be present.
        return -1;
    }
    [[nodiscard]] int promotionRow()
    {
        for (std::size_t i = 0; i < list().size(); ++i)
            if (list()[i]->isPromotionRow())
                return static_cast<int>(i);
        return -1;
    }
    ToolsCell* cell(int row) { return view().categoryCell(row); }
    ToolsCell* cell(const std::string& name) { return cell(rowOf(name)); }
    ToolsSelectionCell* detailsCell(int row) { return view().detailsCell(row); }
    [[nodiscard]] int detailsRowOf(const std::string& itemName)
    {
        // Needs a category whose details have been opened; the pointer is dereferenced unchecked.
        const auto& items = view().toolsSelectedDic()->items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->name == itemName)
                return static_cast<int>(i);
        return -1;
    }

    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Unticks every category through its check box, then ticks the named ones.
    void selectOnly(const std::vector<std::string>& names)
    {
        for (std::size_t i = 0; i < list().size(); ++i) {
            if (list()[i]->isPromotionRow())
                continue;
            auto* box = cell(static_cast<int>(i))->checkBox;
            // A ticked box needs one click; a mixed one needs two, mixed to ticked to unticked. A
            // disabled box ignores both and keeps its state.
            if (box->state() != CheckState::Unticked)
                click(box);
            if (box->state() != CheckState::Unticked)
                click(box);  // a mixed box is ticked by the first click
        }
        // One click ticks a box left unticked above, so a name given twice would end up unticked
        // again.
        for (const auto& name : names)
            click(cell(name)->checkBox);
    }
};

} // namespace sweepora::gui::test
