// The window for long work and for every desktop: the clean's progress and Cancel, the result,
// the footer's total and the confirmation's summary, the window's size and place, the rescan
// when the data changed, elided names, the home that could not be opened, closing without a
// tray, the program's palette under a dark desktop palette, and the names screen readers read.

#include "DesktopFixture.h"

#include "core/system/LoginItems.h"
#include "core/settings/WindowPlacement.h"
#include "gui/app/SettingsBox.h"
#include "gui/app/SettingsController.h"
#include "gui/app/StatusMenu.h"
#include "gui/ui/ConfirmationBox.h"
#include "gui/ui/CustomWindow.h"
#include "gui/ui/ElidedLabel.h"
#include "gui/ui/PopoverWidget.h"
#include "gui/ui/ProgressSpinner.h"
#include "gui/ui/WindowLightView.h"
#include "support/TempLinuxHome.h"

#include <QAccessible>
#include <QCheckBox>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>

using namespace sweepora;
using namespace sweepora::gui;
using namespace sweepora::gui::test;
using sweepora::test::exists;

namespace {

// Counts the regular files at any depth, folders not included. A folder that is missing or cannot
// be opened gives 0, because the iterator then starts with an error set and the loop is never
// entered.
std::size_t filesBelow(const std::string& folder)
{
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
        n += it->is_regular_file() ? 1 : 0;
    return n;
}

// The widget's rectangle in the coordinates of the ancestor, so that widgets with different
// parents can be compared. The ancestor must really be above the widget in the parent chain, as
// mapTo requires.
QRect rectIn(QWidget* widget, QWidget* ancestor)
{
    return {widget->mapTo(ancestor, QPoint()), widget->size()};
}

// Relative luminance contrast of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // Each channel is first turned from its stored sRGB value into linear light, then weighted,
    // green the most. The weights add up to 1, so white has luminance 1 and black 0.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is put on top, so the order of the arguments does not matter. White
    // against black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Tests that need a category list build a Desktop or an AppDelegate on a temporary volume. Work on
// other threads and events of the window system arrive later, so the tests wait for a condition
// with a time limit and not for a fixed time.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // The clean runs on a worker with its progress; Cancel, pressed while it runs (here from
    // the clean's own progress after 5 entries, so no timing is involved), stops it after the
    // entry being removed; the rescan shows what is left and the result says it was cancelled.
    void cancelStopsTheCleanAndTheResultSaysSo()
    {
        Desktop d;
        for (int i = 0; i < 40; ++i)
            d.volume.writeSized("Library/Caches/big/f" + std::to_string(i), 100);
        // The forty files were written after the Desktop was made, so its first scan may have
        // missed them. The second scan, started after the first has ended, is the one that is sure
        // to list them.
        QVERIFY(d.waitForScan());
        d.view().refreshBrowserData();
        QVERIFY(d.waitForScan());
        d.selectOnly({"System"});
        auto& view = d.view();
        QVERIFY(!view.cleanProgressPanel->isVisible());
        // Counted over the whole home and before the clean, because the first five entries removed
        // need not come from the folder made here.
        const std::size_t filesBefore = filesBelow(d.volume.home());

        std::vector<CleanProgress::Snapshot> seen;
        view.cleanController().progress().removal().entryRemoved = [&view, &seen](RemovalProgress& p) {
            // The callback comes for each entry that goes. All but the one that brings the count
            // to five are let through at once.
            if (p.files() != 5)
                return;
            // Back on the main thread, as the user's click is, while the worker waits.
            QMetaObject::invokeMethod(
                view.cancelButton,
                [&view, &seen] {
                    // From here on the main thread runs while the worker is held by the blocking
                    // connection. The clean therefore stands still at five files and the snapshot
                    // below can be compared exactly. The same connection used from the main thread
                    // itself would wait for itself for ever.
                    QVERIFY(view.cleanProgressPanel->isVisible());
                    QVERIFY(view.cancelButton->isEnabled());
                    QVERIFY(!view.removeButton->isEnabled());
                    // Called by hand so that the title and the text are up to date at this very
                    // moment, before they are read.
                    view.showCleanProgress();
                    seen.push_back(view.cleanController().progress().snapshot());
                    QVERIFY(view.window()->windowTitle().startsWith(QStringLiteral("Removing ")));
                    QVERIFY(view.window()->windowTitle().endsWith(QStringLiteral("% — Sweepora")));
                    Desktop::click(view.cancelButton);
                },
                Qt::BlockingQueuedConnection);
        };
        Desktop::click(view.removeButton);
        // The wait also runs the event loop, without which the call queued by the worker would
        // never be carried out and both threads would stand still.
        QVERIFY(QTest::qWaitFor([&] { return !view.lastCleanResult().isEmpty(); }, 10000));
        // The callback refers to local variables of this test, so it is taken away before they go
        // out of scope.
        view.cleanController().progress().removal().entryRemoved = nullptr;

        // Checks inside the lambda leave only the lambda when they fail. The single entry shows
        // that it was reached, once, and got as far as the snapshot.
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(seen[0].files, std::uint64_t(5));
        QVERIFY(view.cleanProgressText->text().contains(QStringLiteral("files")));
        QVERIFY(view.lastCleanResult().startsWith(QStringLiteral("Cancelled")));
        QCOMPARE(view.statusText->text(), view.lastCleanResult());
        QVERIFY(!view.cleanProgressPanel->isVisible());
        QCOMPARE(view.window()->windowTitle(), QStringLiteral("Sweepora"));
        QVERIFY(view.cleanController().lastCleanCancelled());
        // What went is gone; the rest is there.
        QCOMPARE(filesBelow(d.volume.home()), filesBefore - 5);
        // At most five of the forty files made above can be gone, so at least 35 are left,
        // whichever entries went first.
        QVERIFY(filesBelow(d.volume.home("Library/Caches/big")) >= 35);
        // What a cancelled clean leaves behind is not reported as something that could not be
        // removed.
        QVERIFY(!d.app->window()->findChild<QMessageBox*>("notCleanedAlert"));
        QVERIFY(d.scanDone());
    }

    // While the clean runs the window takes input (the old window swallowed every click):
    // the window buttons and the footer's settings work; what would start another clean does not.
    void theWindowStaysUsableDuringTheClean()
    {
        Desktop d;
        for (int i = 0; i < 10; ++i)
            d.volume.writeSized("Library/Caches/big/f" + std::to_string(i), 100);
        QVERIFY(d.waitForScan());
        d.selectOnly({"System"});
        auto& view = d.view();
        bool checked = false;
        view.cleanController().progress().removal().entryRemoved = [&](RemovalProgress& p) {
            // Stops at the first file, so that nearly all of the clean is still ahead while the
            // window is tried out.
            if (p.files() != 1)
                return;
            QMetaObject::invokeMethod(
                view.cancelButton,
                [&] {
                    auto* window = static_cast<CustomWindow*>(d.app->window());
                    QTest::mouseClick(window->windowLights()->yellow(), Qt::LeftButton);
                    // This wait runs an event loop inside the call the worker is waiting for. The
                    // window can minimise while the clean stays where it is.
                    QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
                    window->showNormal();
                    QVERIFY(!view.toolsTable->isEnabled());
                    QVERIFY(!view.rescanButton->isEnabled());
                    QVERIFY(!view.keepListButton->isEnabled());
                    view.refreshBrowser();  // a second Retry
                    // Set last, after all the checks of the lambda. It stays false if one of them
                    // fails or if the callback never comes, and the test looks at it after the
                    // clean.
                    checked = true;
                },
                Qt::BlockingQueuedConnection);
        };
        Desktop::click(view.removeButton);
        QVERIFY(QTest::qWaitFor([&] { return !view.lastCleanResult().isEmpty(); }, 10000));
        view.cleanController().progress().removal().entryRemoved = nullptr;
        QVERIFY(checked);
        // One question was asked, for the click on Remove. The second start during the clean got
        // as far as neither a question nor another clean.
        QCOMPARE(d.asked.size(), std::size_t(1));
        QVERIFY(view.lastCleanResult().startsWith(QStringLiteral("Removed ")));
        QVERIFY(view.toolsTable->isEnabled());
    }

    // The footer must follow a click on a category and a click on a single item alike, with no
    // rescan and no Done in between.
    void theFooterTotalFollowsTheTicks()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& view = d.view();
        d.selectOnly({});
        QCOMPARE(view.selectionTotal->text(), QStringLiteral("Nothing is ticked"));
        d.selectOnly({"System"});
        const auto system = d.list()[static_cast<std::size_t>(d.rowOf("System"))];
        // The expected text is worked out anew from the same list by the core functions, so the
        // footer is compared with the data and not with a size written down here.
        QCOMPARE(view.selectionTotal->text(),
                 QString::fromStdString(selectionTotalText(summarizeSelection(d.list()))));
        QVERIFY(view.selectionTotal->text().endsWith(
            QStringLiteral(" in %1 ticked items").arg(system->items.size())));
        // An item unticked in the details panel counts at once, before Done.
        int row = 0;
        // Looks for the first item that is enabled, since a click on a disabled box changes
        // nothing. If there is none, row ends up equal to the size and the check below stops the
        // test before the row is used.
        while (row < static_cast<int>(system->items.size()) &&
               !system->items[static_cast<std::size_t>(row)]->enabled)
            ++row;
        QVERIFY(row < static_cast<int>(system->items.size()));
        Desktop::click(d.cell("System")->detailsButton);
        Desktop::click(d.detailsCell(row)->checkBox);
        // One less than before: with six items the ending changes from 6 to 5 ticked items.
        QVERIFY(view.selectionTotal->text().endsWith(
            QStringLiteral(" in %1 ticked items").arg(system->items.size() - 1)));
        Desktop::click(view.selectionView->doneButton);
    }

    // The confirmation keeps its question and says what will go.
    void theConfirmationSaysWhatGoes()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        d.selectOnly({"Safari"});
        // The summary is made from the ticks, so with Safari alone ticked it has to name Safari's
        // bookmarks.
        const std::string summary = d.app->confirmationSummary();
        QVERIFY(summary.find("will be erased for good") != std::string::npos);
        QVERIFY(summary.find("the bookmarks of Safari") != std::string::npos);
        QVERIFY(summary.find("This cannot be undone.") != std::string::npos);

        QWidget window;
        auto alert = AppDelegate::makeAlert("Are you sure you want to erase selected privacy data?", "Confirm",
                                            &window, summary);
        QCOMPARE(alert->informativeText(), QStringLiteral("Are you sure you want to erase selected privacy data?"));
        QCOMPARE(alert->text(), QStringLiteral("Confirm"));
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        auto* label = alert->findChild<QLabel*>(QStringLiteral("confirmSummary"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QString::fromStdString(summary));
        // Below the question, above the buttons, over neither.
        auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        // All rectangles are brought into the coordinates of the box before they are compared. The
        // label has to start at or below the end of the question, end at or above the top of the
        // default button, and lie within the box.
        const QRect below = rectIn(label, alert.get());
        QVERIFY(below.top() >= rectIn(informative, alert.get()).bottom());
        QVERIFY(below.bottom() <= rectIn(alert->defaultButton(), alert.get()).top());
        QVERIFY(alert->rect().contains(below));
        alert.reset();
    }

    void theWindowIsResizableAndOpensInsideTheScreen()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        QWidget* window = d.app->window();
        QVERIFY2(window->minimumSize() != window->maximumSize(), "not a fixed size");
        const QRect area = window->screen()->availableGeometry();
        QVERIFY(area.contains(window->geometry()));
        // At its minimum every part of the footer is whole and inside.
        window->resize(window->minimumSize());
        // A resize is a request to the window system and may take effect later. Measuring the
        // footer before the size has arrived would measure the old layout.
        QVERIFY(QTest::qWaitFor([&] { return window->size() == window->minimumSize(); }, 2000));
        QApplication::processEvents();
        auto& view = d.view();
        for (QWidget* w : std::initializer_list<QWidget*>{view.removeButton, view.keepListButton, view.selectionTotal,
                                                           view.helpButton, view.rescanButton}) {
            QVERIFY2(window->rect().contains(rectIn(w, window)), qPrintable(w->objectName()));
            // Being inside the window is not enough: a layout may also squeeze a widget. Its
            // minimum size hint is the least width at which its content fits.
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
        }
        QVERIFY(!rectIn(view.keepListButton, window).intersects(rectIn(view.removeButton, window)));
        // 2 * (65 + 10) = 150, the height the table must keep even in the smallest window.
        QVERIFY(view.toolsTable->height() >= 2 * (65 + 10));
        // Its size and place are kept under their own key and come back with the next window.
        window->setGeometry(area.x() + 10, area.y() + 20, window->minimumWidth() + 30, window->minimumHeight() + 40);
        // The placement is saved some time after the change, so the test waits until there is
        // something to load.
        QVERIFY(QTest::qWaitFor([&] { return WindowPlacement::load(d.app->defaults()).has_value(); }, 3000));
        const WindowRect kept = *WindowPlacement::load(d.app->defaults());
        QCOMPARE(QSize(kept.width, kept.height), window->size());
        // Builds the window anew. After this line the window is asked from the app again each
        // time, and the pointers taken above are no longer used.
        d.app->makeUIForApp();
        QVERIFY(QTest::qWaitForWindowExposed(d.app->window()));
        QCOMPARE(d.app->window()->size(), QSize(kept.width, kept.height));
        QVERIFY(area.contains(d.app->window()->geometry()));
        // A place that no longer fits the screen is moved inside it.
        WindowPlacement::save(d.app->defaults(), {area.right() - 50, area.bottom() - 50, 2000, 2000});
        d.app->makeUIForApp();
        QVERIFY(QTest::qWaitForWindowExposed(d.app->window()));
        QVERIFY(area.contains(d.app->window()->geometry()));
    }

    // The list follows files that another program changed while the window was away; the ticks
    // the user made stay. F5 rescans the same way.
    void aChangedListIsRescannedWhenTheWindowComesBack()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& view = d.view();
        d.selectOnly({"Safari", "System"});
        // An item the user unticked in the details panel.
        Desktop::click(d.cell("Safari")->detailsButton);
        Desktop::click(d.detailsCell(d.detailsRowOf("History"))->checkBox);
        Desktop::click(view.selectionView->doneButton);
        // The first category serves as a mark of the scan. A rescan builds new categories, so
        // another pointer at the front means that the list was made again, even if it looks the
        // same.
        const auto before = d.list().front();
        view.rescanIfDataChanged();
        QCOMPARE(d.list().front(), before);  // nothing changed: no rescan

        // Changes the data the way another program would, past the view. Hiding and showing the
        // window then stands for the user leaving and coming back.
        std::filesystem::remove(d.volume.home(".Trash/old.txt"));
        d.app->window()->hide();
        d.app->window()->show();
        // First wait until the new scan has visibly begun: the list is empty or has a new first
        // category. Without this, waitForScan could be content with the scan that had ended
        // before.
        QVERIFY(QTest::qWaitFor([&] { return d.list().empty() || d.list().front() != before; }, 3000));
        QVERIFY(d.waitForScan());
        // Looks the row up by name on every call, because the categories held from before the
        // rescan are no longer those in the list.
        auto state = [&d](const char* name) { return d.list()[static_cast<std::size_t>(d.rowOf(name))]->check; };
        // An item that is not found gives nullopt, which equals none of the states, so a missing
        // item fails the comparison and is not taken for an unticked one.
        auto itemState = [&d](const char* category, const char* item) -> std::optional<CheckState> {
            for (const auto& i : d.list()[static_cast<std::size_t>(d.rowOf(category))]->items)
                if (i->name == item)
                    return i->check;
            return std::nullopt;
        };
        QCOMPARE(state("Safari"), CheckState::Mixed);
        QCOMPARE(itemState("Safari", "History"), CheckState::Unticked);
        QCOMPARE(itemState("Safari", "Cookies"), CheckState::Ticked);
        // A new scan ticks every category by itself. That this one is unticked shows that the
        // user's choice was put back after the scan.
        QCOMPARE(state("Browser Extensions"), CheckState::Unticked);
        QCOMPARE(state("System"), CheckState::Ticked);

        const auto second = d.list().front();
        QTest::keyClick(d.app->window(), Qt::Key_F5);
        QVERIFY(QTest::qWaitFor([&] { return d.list().empty() || d.list().front() != second; }, 3000));
        QVERIFY(d.waitForScan());
        // The second rescan starts from ticks that were themselves put back, so they must also
        // survive being carried over twice.
        QCOMPARE(itemState("Safari", "History"), CheckState::Unticked);
        QCOMPARE(state("Browser Extensions"), CheckState::Unticked);
        QVERIFY(view.rescanButton->isEnabled());
    }

    // Twelve profiles share one long name and differ only in the number at its end, the very part
    // that eliding cuts off. The tool tip must therefore give the full name, and the size must
    // keep its room beside it.
    void longNamesAreElidedAndTheSizeStays()
    {
        Desktop d;
        d.volume.install("/Applications/Google Chrome.app");
        const std::string chrome = "Library/Application Support/Google/Chrome/";
        // Builds the JSON in which Chrome keeps its profile names, one entry for each folder. The
        // three braces opened here are closed again when the file is written.
        std::string cache = R"({"profile":{"info_cache":{)";
        const std::string longName = "A very long profile name that a family gave to one of its twelve profiles";
        for (int i = 0; i < 12; ++i) {
            const std::string folder = i == 0 ? "Default" : "Profile " + std::to_string(i);
            // Every entry but the first begins with a comma. For i = 1 this adds the folder
            // Profile 1 with the long name followed by 1, while i = 0 stands for the folder
            // Default.
            cache += (i ? "," : "") + ("\"" + folder + "\":{\"name\":\"" + longName + " " + std::to_string(i) + "\"}");
            d.volume.writeSized(chrome + folder + "/Cookies", 4096);
        }
        d.volume.write(chrome + "Local State", cache + "}}}");
        QVERIFY(d.waitForScan());
        d.view().refreshBrowserData();
        // The wait asks for the Chrome row as well as for the end of the scan, because the scan
        // that ran before the refresh could have ended without that row.
        QVERIFY(QTest::qWaitFor([&] { return d.scanDone() && d.rowOf("Chrome") >= 0; }, 5000));
        Desktop::click(d.cell("Chrome")->detailsButton);
        const int row = d.detailsRowOf("Cookies (" + longName + " 7)");
        QVERIFY(row >= 0);
        // Twelve profiles make more rows than the panel shows at once. The row is scrolled into
        // view and the events are handled before anything is measured.
        d.view().selectionView->table->ensureWidgetVisible(d.detailsCell(row));
        QApplication::processEvents();
        ToolsSelectionCell* cell = d.detailsCell(row);
        QVERIFY(cell->nameText->isElided());
        QVERIFY(cell->nameText->shownText().endsWith(QStringLiteral("…")));
        QCOMPARE(cell->nameText->toolTip(), QString::fromStdString("Cookies (" + longName + " 7)"));
        QVERIFY(cell->sizeText->isVisible());
        QVERIFY(!cell->sizeText->text().isEmpty());
        QVERIFY2(cell->rect().contains(rectIn(cell->sizeText, cell)), "the size stays inside the row");
        // The size must have at least the width its text needs in its own font, so it is shown
        // whole. The line below then makes sure that the name ends before the size begins.
        QVERIFY(cell->sizeText->width() >= cell->sizeText->fontMetrics().horizontalAdvance(cell->sizeText->text()));
        QVERIFY(rectIn(cell->nameText, cell).right() < rectIn(cell->sizeText, cell).left());
        Desktop::click(d.view().selectionView->doneButton);
    }

    void aHomeThatCouldNotBeOpenedIsShownWithWhatToDo()
    {
        sweepora::test::TempLinuxHome home;
        // The app is given pointers to the workspace and the log. Both are declared before it and
        // so are destroyed after it.
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        DesktopOptions options;
        // The root exists, but the home folder named below it was never made. The app still has to
        // start and show its window, with the path it looked for and the option that names another
        // home.
        options.volume = Volume::linuxHome(home.root(), home.root() + "/home/gone", "tester");
        options.workspace = &workspace;
        options.log = &log;
        AppDelegate app(std::move(options));
        app.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QLabel* problem = app.toolsViewController()->homeProblem;
        QVERIFY(problem->isVisible());
        QVERIFY(problem->text().contains(QString::fromStdString("no home folder at " + home.root() + "/home/gone")));
        QVERIFY(problem->text().contains(QStringLiteral("--home")));
    }

    void withoutATrayClosingMinimisesAndSaysSoOnce()
    {
        sweepora::test::TempVolume volume;
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        bool tray = false;
        DesktopOptions options;
        options.root = volume.root();
        options.user = volume.volume().user();
        options.workspace = &workspace;
        options.log = &log;
        // The answer is read from the local variable at each call, so the test can give the
        // running app a tray later by changing that variable.
        options.trayAvailable = [&tray] { return tray; };
        AppDelegate app(std::move(options));
        app.applicationDidFinishLaunching();
        QWidget* window = app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QTest::mouseClick(static_cast<CustomWindow*>(window)->windowLights()->red(), Qt::LeftButton);
        auto* told = window->findChild<QMessageBox*>(QStringLiteral("closeMinimisesAlert"));
        QVERIFY2(told, "said the first time");
        QVERIFY(told->informativeText().contains(QStringLiteral("task bar")));
        QVERIFY(window->isVisible());
        told->accept();
        QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
        // For Qt a minimised window still counts as visible. This is what tells minimising apart
        // from hiding, which the last check of this test expects once there is a tray.
        QVERIFY(window->isVisible());

        // The first message must really be gone before the window is closed again. Otherwise the
        // search below could find the old box and take it for a second one.
        QVERIFY(QTest::qWaitFor([&] { return !window->findChild<QMessageBox*>(QStringLiteral("closeMinimisesAlert")); }, 2000));
        window->showNormal();
        QVERIFY(QTest::qWaitFor([&] { return !window->isMinimized(); }, 2000));
        window->close();  // the window manager's close
        QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
        QVERIFY2(!window->findChild<QMessageBox*>(QStringLiteral("closeMinimisesAlert")), "said once");
        // That the user has been told is kept in the defaults under its own key, and not only in
        // the window.
        QCOMPARE(app.defaults().boolForKey(AppDelegate::kToldCloseMinimisesKey), std::optional<bool>(true));

        // With a tray the window is hidden, as before.
        tray = true;
        window->showNormal();
        window->close();
        QVERIFY(!window->isVisible());
    }

    // Under a dark desktop palette the window keeps its light theme whole: text stays dark on
    // its light background, in the footer and in the keep list's window alike.
    void aDarkDesktopPaletteLeavesEveryTextReadable()
    {
        QPalette dark;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            dark.setColor(group, QPalette::Window, QColor(40, 40, 44));
            dark.setColor(group, QPalette::WindowText, QColor(235, 235, 235));
            dark.setColor(group, QPalette::Base, QColor(30, 30, 34));
            dark.setColor(group, QPalette::Text, QColor(235, 235, 235));
            dark.setColor(group, QPalette::Button, QColor(55, 55, 60));
            dark.setColor(group, QPalette::ButtonText, QColor(235, 235, 235));
        }
        // Set before the Desktop is made, so that the window is built while the dark palette is in
        // force. A program that took its text colour from it would draw near-white on near-white:
        // 235 grey on the background below has a contrast of only about 1.15, where 4.5 is asked
        // for.
        QApplication::setPalette(dark);
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& view = d.view();
        // The window's own background is a light grey; every text drawn on it must stand out.
        const QColor background(250, 251, 252);
        for (QWidget* w : std::initializer_list<QWidget*>{view.statusText, view.selectionTotal, view.keepListButton}) {
            // A widget may draw its text in a role of its own choosing, so the role is asked from
            // the widget and not assumed to be WindowText.
            QVERIFY2(contrast(w->palette().color(w->foregroundRole()), background) >= 4.5, qPrintable(w->objectName()));
        }
        // A check box made here takes its palette from its parent, so it shows what any box placed
        // in the settings would get.
        QCheckBox box(QStringLiteral("Start at login"), view.settingsBox);
        QVERIFY(contrast(box.palette().color(QPalette::WindowText), background) >= 4.5);
        Desktop::click(view.keepListButton);
        auto* panel = d.app->window()->findChild<QDialog*>(QStringLiteral("keepListPanel"));
        QVERIFY(panel);
        // The keep list is a window of its own and could fall back to the application's dark
        // palette. It must have the main window's background, and its two pairs of text and
        // background must each be readable together.
        QCOMPARE(panel->palette().color(QPalette::Window), view.palette().color(QPalette::Window));
        QVERIFY(contrast(panel->palette().color(QPalette::WindowText), panel->palette().color(QPalette::Window)) >= 4.5);
        QVERIFY(contrast(panel->palette().color(QPalette::Text), panel->palette().color(QPalette::Base)) >= 4.5);
        panel->close();
    }

    // Every control a screen reader meets has a name; the window is a window; a check box the
    // keyboard reaches from the footer is scrolled into view; the focus on Remove shows.
    void accessibleNamesRolesAndVisibleFocus()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        QWidget* window = d.app->window();
        QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window);
        QCOMPARE(top->role(), QAccessible::Window);
        QCOMPARE(top->text(QAccessible::Name), QStringLiteral("Sweepora"));
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            // Buttons in parts that are hidden at the moment, such as closed panels, are passed
            // over, since a screen reader does not meet them.
            if (!b->isVisibleTo(window))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            // A name made only of spaces would be read out as nothing, so it is trimmed before it
            // is tested.
            QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(b->objectName() + " " + b->metaObject()->className()));
        }
        auto* lights = static_cast<CustomWindow*>(window)->windowLights();
        QCOMPARE(QAccessible::queryAccessibleInterface(lights->red())->text(QAccessible::Name), QStringLiteral("Close"));

        // Shift+Tab from the footer lands on the last row's control, which scrolls into view.
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto& view = d.view();
        // Starts from the top of the list, so that a last row below the visible part can only come
        // into view by being scrolled there.
        view.toolsTable->verticalScrollBar()->setValue(0);
        view.btnRefresh->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.btnRefresh, Qt::Key_Tab, Qt::ShiftModifier);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && view.toolsTable->widget()->isAncestorOf(focus));
        // The viewport is the part of the table that can be seen. The control's place is mapped
        // into it, so a control scrolled out above or below lies outside this rectangle.
        const QRect shown = view.toolsTable->viewport()->rect();
        QVERIFY2(shown.contains(QRect(focus->mapTo(view.toolsTable->viewport(), QPoint()), focus->size())),
                 "the focused control is in view");

        QVERIFY(view.removeButton->styleSheet().contains(QStringLiteral(":focus")));
    }

    // "Show in the task bar" is the Dock setting said the Linux way: ticked, the entry shows.
    void theSettingsSpeakEachDesktopsWords()
    {
        // The autostart entry goes to a temporary folder and the settings stay in memory, so the
        // test leaves the login items and settings of the person running it alone.
        QTemporaryDir config;
        InMemoryUserDefaults defaults;
        XdgAutostartLoginItems loginItems("/usr/bin/SweeporaHelper", config.filePath("autostart").toStdString());
        StatusMenu menu;
        menu.setupMenu();
        SettingsController controller(defaults, loginItems, menu, {.trayAvailable = [] { return true; }});
        controller.applySettings();  // first start: no Dock icon, start at login on
        // Two boxes on one controller, one for each layout, show the same setting with opposite
        // meanings. With no Dock icon the Mac box, which says hide, is ticked, and the Linux box,
        // which says show, is not.
        SettingsBox mac(controller, Qt::Horizontal, nullptr, Layout::MacVolume);
        SettingsBox linux(controller, Qt::Horizontal, nullptr, Layout::LinuxHome);
        QCOMPARE(mac.checkRunOnStart()->text(), QStringLiteral("Run at start"));
        QCOMPARE(mac.checkHideDock()->text(), QStringLiteral("Hide Dock icon"));
        QCOMPARE(linux.checkRunOnStart()->text(), QStringLiteral("Start at login"));
        QCOMPARE(linux.checkHideDock()->text(), QStringLiteral("Show in the task bar"));
        QVERIFY(mac.checkHideDock()->isChecked());
        QVERIFY(!linux.checkHideDock()->isChecked());
        QVERIFY(!controller.model().dockIcon());

        Desktop::click(linux.checkHideDock());  // show it
        QVERIFY(controller.model().dockIcon());
        QCOMPARE(defaults.boolForKey("IsDockIcon"), std::optional<bool>(true));
        QVERIFY(linux.checkHideDock()->isChecked());
        // The setting was changed through the other box, so this one is told to read it again
        // before it is looked at.
        mac.reloadSettingsUI();
        QVERIFY(!mac.checkHideDock()->isChecked());
        Desktop::click(mac.checkHideDock());  // hide it again, the Mac way
        QVERIFY(!controller.model().dockIcon());
        linux.reloadSettingsUI();
        QVERIFY(!linux.checkHideDock()->isChecked());
    }

    // The same program on a Linux home: the pop-up must name the browsers found there, and Safari
    // must not be among them.
    void linuxWordsOnALinuxHome()
    {
        sweepora::test::TempLinuxHome home;
        home.writeSized(".local/share/Trash/files/old.txt", 100);
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        DesktopOptions options;
        options.volume = home.volume();
        options.workspace = &workspace;
        options.log = &log;
        AppDelegate app(std::move(options));
        app.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        auto* view = app.toolsViewController();
        QVERIFY(QTest::qWaitFor([&] { return view->driver().scanningDone(); }, 5000));
        // Calls the handler directly with the help button as the place to open at. Only the text
        // matters here, so the adult row need not be looked up or scrolled to.
        view->adultHistoryInfoClick(view->helpButton);
        auto* text = view->popOverControllerAdult->findChild<QLabel*>(QStringLiteral("adultInfoText"));
        QVERIFY(text->text().contains(QStringLiteral("Google Chrome, Chromium, ")));
        QVERIFY(text->text().contains(QStringLiteral("Firefox")));
        QVERIFY(text->text().contains(QStringLiteral("Falkon and qutebrowser")));
        QVERIFY(!text->text().contains(QStringLiteral("Safari")));
        view->popOverControllerAdult->hide();
        // The System row shows no Finder face.
        for (int row = 0; row < static_cast<int>(view->availableApps().size()); ++row)
            if (view->availableApps()[static_cast<std::size_t>(row)]->name == "System")
                QVERIFY(!view->categoryCell(row)->imageIcon->pixmap().isNull());
    }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
