#pragma once
// The main view: the category table, the details panel, the remove button and the spinner.
// It owns the scan driver and the clean controller and shows what they and the selection
// rules decide; every click is forwarded to them.

#include "core/clean/CleanController.h"
#include "core/clean/CleanEngine.h"
#include "core/clean/CleanSummary.h"
#include "core/keep/KeepListScan.h"
#include "core/system/NotificationCenter.h"
#include "core/files/PathStamps.h"
#include "core/selection/TickMemory.h"
#include "core/steps/ScanSteps.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace sweepora {
class MatchedSites;
struct MatchedForget;
} // namespace sweepora

namespace sweepora::gui {

class AdultHistoryInfoView;
class CellTable;
class ElidedLabel;
class PopoverWidget;
class ProgressSpinner;
class SelectionView;
class ToolsCell;
class ToolsSelectionCell;

// What the main view works with; the application delegate provides it.
struct ToolsEnvironment {
    Volume volume;
    FileManager& fileManager;
    Dispatch& dispatch;
    Workspace& workspace;
    SystemLog& log;
    GuardFrontEnd& guardFrontEnd;
    CleanSink& cleanSink;
    std::vector<ScanStep> steps = defaultScanSteps();
    // Loads the adult word list (view set-up); may be empty.
    std::function<void()> loadAdultWords;
    std::function<void()> getHelp;
    // Runs the clean on a worker, with its progress and Cancel, while the window, the tray and
    // the instance channel stay responsive.
    bool cleanOnWorker = true;
    // Applies the stored settings (queued by the settings' owner); may be empty.
    std::function<void()> makeAppChanges;
    // The keep list the scan and the clean use, and the settings it is stored in; without
    // either, the "Keep list…" button is disabled.
    SharedKeepList* keepList = nullptr;
    UserDefaults* keepListDefaults = nullptr;
    // The sites the next clean's adult-history removal will match, told as it matches them, for
    // the clean to forget them too when the setting beside the keep list says so; empty (or
    // null) where the clean's removal tells nothing.
    std::function<std::shared_ptr<MatchedSites>()> matchedSitesOfNextClean;
};

class ToolsViewController final : public QWidget {
    Q_OBJECT
public:
    explicit ToolsViewController(ToolsEnvironment environment, QWidget* parent = nullptr);
    ~ToolsViewController() override;

    // The view's set-up: hides the settings box, prepares the pop-up and the details panel,
    // loads the word list, observes "RefreshBrowser" and starts the first scan.
    void setUpView();

    // Table data source, by tag: 1 the category table, 2 the details table.
    [[nodiscard]] int numberOfRowsInTableView(const CellTable* table) const;

    // Actions.
    void checkBoxAction(int row);
    void showDetailsFor(int row);
    void selectionCheckBoxAction(int row);
    void doneActionFromSelectionView();
    void adultHistoryInfoClick(QWidget* button);
    void RedirectToAdwarePath();
    void cleanAndReloadData();
    void refreshBrowser();
    void refreshBrowserData();
    // F5 and the Rescan button: a new scan that keeps the user's ticks where the same items
    // come back.
    void rescanKeepingTicks();
    // Cancel (and Escape) while a clean runs: it stops after the entry being removed.
    void cancelClean();
    // The window came back to the front: when the listed files changed meanwhile (another
    // program, a clean from the command line), a rescan that keeps the ticks.
    void rescanIfDataChanged();
    // The "Keep list…" button: the keep list's panel over the main window.
    void showKeepList();
    // The "Forget a site…" button: the forget panel over the main window, on the last scan.
    void showForgetSite();

    // Called by the scan after every appended category and at scan start.
    void setHeightDetails();
    void reloadTableAndUI();
    // The settings have been applied: the settings box shows, the refresh button goes.
    void reloadSettingsUI();
    // A button of the footer, placed before Rescan and Remove (which stays the last one).
    void addFooterButton(QPushButton* button);

    [[nodiscard]] ScanDriver& driver() { return driver_; }
    [[nodiscard]] CleanController& cleanController() { return cleanController_; }
    [[nodiscard]] CategoryList& availableApps() { return driver_.availableApps(); }
    [[nodiscard]] ScanCategoryPtr toolsSelectedDic() const { return toolsSelectedDic_; }
    // The height constraint of the category table area ("height").
    [[nodiscard]] int tableAreaHeight() const { return height_; }
    [[nodiscard]] int heightSelectionTable() const { return heightSelectionTable_; }
    [[nodiscard]] bool isCleaning() const { return cleaning_ || cleanPending_; }
    // The short result of the last clean ("Removed 14.6 MB"), until the next scan or clean.
    [[nodiscard]] const QString& lastCleanResult() const { return lastResult_; }
    // Shows the clean's progress now (a timer does it while the clean runs).
    void showCleanProgress();
    [[nodiscard]] ToolsCell* categoryCell(int row) const;
    [[nodiscard]] ToolsSelectionCell* detailsCell(int row) const;

    CellTable* toolsTable;
    SelectionView* selectionView;
    QPushButton* removeButton;
    ProgressSpinner* scanningIndicator;
    QLabel* statusText;  // one line, elided when the text is longer
    QFrame* settingsBox;
    QPushButton* btnRefresh;
    QPushButton* keepListButton;
    QPushButton* forgetSiteButton;
    QToolButton* helpButton;
    QToolButton* rescanButton;
    QLabel* selectionTotal;  // the size of what is ticked
    QLabel* homeProblem;     // why the home folder could not be opened, and what to do
    // The clean under way: the bar, what it has done, the item it is on, and Cancel.
    QFrame* cleanProgressPanel;
    QProgressBar* cleanProgressBar;
    QLabel* cleanProgressText;
    ElidedLabel* cleanCurrentItem;
    QPushButton* cancelButton;
    AdultHistoryInfoView* adultInfoView = nullptr;
    PopoverWidget* popOverControllerAdult = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The constructor's steps, in this order.
    void layOutViews();
    void applyStyleSheets();
    void nameWorkingFolder();
    void wireTables();
    void wireDriverAndClean();

    void fillCategoryCell(ToolsCell* cell, int row);
    void fillDetailsCell(ToolsSelectionCell* cell, int row);
    void runCleanOnWorker(std::function<void()> clean, std::function<void()> done);
    // While a clean runs on its worker the list and what would start another clean are off;
    // everything else (the window's buttons, moving it, the settings) works.
    void setCleaning(bool cleaning);
    void updateStatus();
    void updateSelectionTotal();
    void sayWhyHomeIsMissing();
    // After every appended category of a rescan that keeps the ticks.
    void restoreTicks();
    // Reads the stored keep list (the command line may have changed it) into the one in use;
    // false, the reason kept and the list in use emptied, when it is there but cannot be read.
    bool reloadKeepList();
    // The alert that a clean did not start because the keep list cannot be read.
    void sayKeepListUnreadable();
    // The clean, and after it, when the setting is on, the forget of the sites its adult-history
    // removal matched (before the rescan, which then shows what is left).
    std::function<void()> withMatchedSitesForgotten(std::function<void()> clean);
    // The forget panel's guard: true when none of the browsers runs; otherwise the
    // running-browsers panel, whose Retry then goes on with the forget once they have quit.
    bool forgetWhenBrowsersQuit(const CategoryList& browsers, std::function<void()> goOn);

    ToolsEnvironment env_;
    ScanDriver driver_;
    CleanController cleanController_;
    ScanCategoryPtr toolsSelectedDic_;
    QWidget* tableArea_;
    QHBoxLayout* footerButtons_ = nullptr;
    QLabel* emptyText_;
    QLabel* title_;
    QLabel* subtitle_;
    QFrame* separator_;
    int height_ = 91;
    int heightSelectionTable_ = 2;
    int detailsOpenedFrom_ = -1;  // the row whose details button opened the panel
    bool cleaning_ = false;       // the clean runs on a worker
    // What the last clean could not clean, said once its rescan has ended.
    std::vector<NotCleaned> notCleaned_;
    QPointer<QWidget> notCleanedAlert_;
    std::string keepListError_;  // why the stored keep list cannot be read; empty when it can
    void sayWhatStayed();
    bool cleanPending_ = false;   // confirmed, waiting for the clean's delay or running it
    // The ticked items' sizes when the last clean began, to say what it removed.
    std::optional<std::vector<TickedSize>> sizesBeforeClean_;
    QString lastResult_;
    QTimer progressTimer_;
    // The clean's worker, waited for when the view goes (after a cancel).
    std::shared_future<void> cleanDone_;
    // The files the last scan listed, to see whether they changed while the window was away.
    PathStamps stamps_;
    std::optional<TickMemory> ticksToRestore_;
    std::size_t ticksRestoredUpTo_ = 0;
    NotificationCenter::Token refreshObserver_ = 0;
    NotificationCenter::Token settingsObserver_ = 0;
    NotificationCenter::Token dismissObserver_ = 0;
    // While the running-browsers panel holds up a forget, its Retry is the forget's.
    std::function<void()> retryForget_;
    // What the forget of the matched sites did in the clean under way.
    std::shared_ptr<MatchedForget> matchedForget_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace sweepora::gui
