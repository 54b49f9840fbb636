// A whole round through the window: remove, confirm, clean, rescan; the running-browsers
// panel with Retry and close.

#include "DesktopFixture.h"

#include "gui/ui/BrowserView.h"
#include "gui/ui/BrowserWindow.h"
#include "gui/ui/ProgressSpinner.h"

#include <QMessageBox>

#include <cstdio>
#include <filesystem>

using namespace sweepora;
using namespace sweepora::gui;
using namespace sweepora::gui::test;
using sweepora::test::exists;

// Each slot builds its own Desktop, waits for the first scan, ticks categories through their check
// boxes and clicks the window's real buttons, then checks both the widgets and the files on the
// temporary volume. The set of running applications is changed through d.workspace.running, and
// d.answer and d.asked stand in for the confirmation dialog. Cleans, rescans and the not-cleaned
// alert finish through the event loop, so their outcomes are polled with a timeout. That nothing
// happened is checked after a short fixed wait, or by comparing the list with a copy taken
// earlier.
class CleanRoundTest : public QObject {
    Q_OBJECT

private slots:
    void declinedConfirmationChangesNothing()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        d.answer = false;
        d.selectOnly({"Safari"});
        Desktop::click(d.view().removeButton);
        QCOMPARE(d.asked, std::vector<std::string>{"Confirm"});
        // Longer than the fixture's cleanDelay of 5 ms, so a clean started despite the refusal
        // would have had time to begin before the checks below.
        QTest::qWait(30);
        QVERIFY(!d.view().scanningIndicator->isAnimating());
        QVERIFY(exists(d.volume.home("Library/Safari/History.db")));
        QVERIFY(d.scanDone());
    }

    void confirmedCleanRemovesTheTickedItemsAndRescans()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        d.selectOnly({"Safari"});
        // Keep the bookmarks: untick them in the details panel.
        Desktop::click(d.cell("Safari")->detailsButton);
        // detailsRowOf() searches the category whose details are open, so the click on Safari's
        // details button has to come first.
        Desktop::click(d.detailsCell(d.detailsRowOf("Bookmarks"))->checkBox);
        Desktop::click(d.view().selectionView->doneButton);
        // One item unticked among ticked ones makes the category's own box mixed; it still takes
        // part in the clean with what is left ticked.
        QCOMPARE(d.list()[static_cast<std::size_t>(d.rowOf("Safari"))]->check, CheckState::Mixed);
        const std::string oldSize = *d.list()[static_cast<std::size_t>(d.rowOf("Safari"))]->size;
        // A copy of the list's first element, not a reference into the list, so it can still be
        // compared once the rescan has replaced the contents.
        const auto before = d.list().front();
        Desktop::click(d.view().removeButton);
        QCOMPARE(d.asked.size(), std::size_t(1));
        // The busy state is checked before the first wait: the spinner runs and the button is off
        // as soon as the click returns, which keeps a second clean from being started.
        QVERIFY(d.view().scanningIndicator->isAnimating());
        QVERIFY(!d.view().removeButton->isEnabled());
        // The vanished file shows that the clean really ran; waitForScan() then covers the rest of
        // it and the rescan.
        QVERIFY(QTest::qWaitFor([&] { return !exists(d.volume.home("Library/Safari/History.db")); }, 5000));
        QVERIFY(d.waitForScan());
        QVERIFY(!exists(d.volume.home("Library/Safari/HistoryIndex.sk")));
        QVERIFY(!exists(d.volume.home("Library/Cookies/Cookies.binarycookies")));
        // The unticked item and the categories not selected stay.
        QVERIFY(exists(d.volume.home("Library/Safari/Bookmarks.plist")));
        QVERIFY(exists(d.volume.home("Library/Safari/Extensions/AdBlock.safariextz")));
        QVERIFY(exists(d.volume.home(".Trash/old.txt")));
        // The list was rebuilt: new records, every category ticked again, a smaller Safari.
        QVERIFY(d.list().front() != before);
        QVERIFY(*d.list()[static_cast<std::size_t>(d.rowOf("Safari"))]->size != oldSize);
        QVERIFY(!d.view().scanningIndicator->isAnimating());
        QVERIFY(d.view().removeButton->isEnabled());
    }

    void whatCouldNotBeRemovedIsSaidAfterTheRescan()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        // Safari's folder becomes a link to a folder outside the home after the scan.
        const std::string outside = d.volume.root() + "/outside-safari";
        // The rename has to come first, because the link takes over the path it frees. The list
        // still holds what was scanned under the real folder, so the clean meets the link only
        // when it goes to erase.
        QVERIFY(std::rename(d.volume.home("Library/Safari").c_str(), outside.c_str()) == 0);
        std::filesystem::create_directory_symlink(outside, d.volume.home("Library/Safari"));
        d.selectOnly({"Safari"});
        Desktop::click(d.view().removeButton);
        QVERIFY(QTest::qWaitFor([&] { return d.app->window()->findChild<QMessageBox*>("notCleanedAlert") != nullptr; }, 5000));
        QVERIFY(d.waitForScan());
        auto* alert = d.app->window()->findChild<QMessageBox*>("notCleanedAlert");
        QVERIFY(alert->isVisible());
        QVERIFY(alert->informativeText().contains(QStringLiteral("History.db — refused as a link")));
        // A refusal covers only what lies behind the link: the history survives at its new place,
        // while the cookies file, stored in another folder, is still removed in the same round.
        QVERIFY(exists(outside + "/History.db"));
        QVERIFY(!exists(d.volume.home("Library/Cookies/Cookies.binarycookies")));
        Desktop::click(alert->button(QMessageBox::Ok));
        // findChild() also finds hidden boxes, so null means that the alert was destroyed, not
        // just closed. Polled, as the deletion may come after the click returns.
        QVERIFY(QTest::qWaitFor([&] { return d.app->window()->findChild<QMessageBox*>("notCleanedAlert") == nullptr; }, 2000));
    }

    void runningBrowserWaitsForRetry()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        // Terminal is there to show the filter: two applications run, but the panel must list one
        // row, Safari.
        d.workspace.running = {"Safari", "Terminal"};
        d.selectOnly({"Safari"});
        Desktop::click(d.view().removeButton);
        // Read straight after the click with no wait, so the panel has to be created within the
        // click's own handling.
        BrowserWindow* panel = d.app->browserWindow();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(panel->parentWidget(), d.app->window());
        BrowserView* view = d.app->browserView();
        QCOMPARE(view->browserList->count(), 1);
        QCOMPARE(view->browserList->item(0)->text(), QStringLiteral("Safari"));
        QVERIFY(!view->browserList->item(0)->icon().isNull());
        QVERIFY(!d.view().scanningIndicator->isAnimating());

        // Retry while Safari still runs: the panel stays, nothing is erased.
        Desktop::click(view->retry);
        // Retry looks at the running applications again on each click; with Safari still among
        // them the panel stays open with the same single row.
        QVERIFY(panel->isVisible());
        QCOMPARE(view->browserList->count(), 1);
        QTest::qWait(20);
        QVERIFY(exists(d.volume.home("Library/Safari/History.db")));

        // Safari has quit: Retry cleans, rescans and ends the panel.
        d.workspace.running = {"Terminal"};
        Desktop::click(view->retry);
        QVERIFY(QTest::qWaitFor([&] { return !exists(d.volume.home("Library/Safari/History.db")); }, 5000));
        QVERIFY(d.waitForScan());
        QVERIFY(QTest::qWaitFor([&] { return !panel->isVisible(); }, 2000));
        QCOMPARE(d.asked.size(), std::size_t(1));  // Retry does not ask again
    }

    void closingThePanelAbandonsTheClean()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        d.workspace.running = {"Safari"};
        d.selectOnly({"Safari"});
        Desktop::click(d.view().removeButton);
        BrowserWindow* panel = d.app->browserWindow();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // A copy of the whole list. A rescan builds new records, as the confirmed clean above
        // checks, so equality after closing shows that no rescan took place.
        const auto listBefore = d.list();
        Desktop::click(d.app->browserView()->closeWindow);
        QVERIFY(!panel->isVisible());
        QTest::qWait(20);
        QVERIFY(exists(d.volume.home("Library/Safari/History.db")));
        QCOMPARE(d.list(), listBefore);
        QVERIFY(d.scanDone());

        // The panel is made once and reused.
        Desktop::click(d.view().removeButton);
        // The same pointer as before: closing hides the panel without destroying it, which is also
        // why it may still be used after isVisible() turned false.
        QCOMPARE(d.app->browserWindow(), panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::keyClick(panel, Qt::Key_Escape);  // Escape acts as close
        QVERIFY(!panel->isVisible());
        QVERIFY(exists(d.volume.home("Library/Safari/History.db")));
    }

    void categoriesThatTouchNoBrowserCleanWhileBrowsersRun()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        // Firefox without a profile is an empty, disabled category that stays ticked, so a
        // running Firefox would be asked about; the two others are not.
        d.workspace.running = {"Safari", "Google Chrome"};
        d.selectOnly({"System"});
        Desktop::click(d.view().removeButton);
        QCOMPARE(d.asked.size(), std::size_t(1));
        QVERIFY(QTest::qWaitFor([&] { return !exists(d.volume.home(".Trash/old.txt")); }, 5000));
        QVERIFY(d.waitForScan());
        // Null is accepted because the panel is made only when first needed; if it does exist, it
        // must not be showing.
        QVERIFY(!d.app->browserWindow() || !d.app->browserWindow()->isVisible());
        QVERIFY(exists(d.volume.home("Library/Safari/History.db")));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order they are declared.
// The .moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CleanRoundTest)
#include "CleanRoundTest.moc"
