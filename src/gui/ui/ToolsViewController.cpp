#include "gui/ui/ToolsViewController.h"

#include <QMessageBox>

#include "core/selection/ListedPaths.h"
#include "core/selection/WindowWords.h"
#include "core/settings/SettingsModel.h"

#include "core/extensions/AdwareSection.h"
#include "core/forget/MatchedSites.h"
#include "core/forget/SiteMatch.h"
#include "core/selection/RowContents.h"
#include "core/view/TableHeights.h"
#include "core/selection/TickRules.h"
#include "gui/ui/AdultHistoryInfoView.h"
#include "gui/ui/CellTable.h"
#include "gui/ui/DialogWindow.h"
#include "gui/ui/ElidedLabel.h"
#include "gui/ui/ForgetSitePanel.h"
#include "gui/ui/Images.h"
#include "gui/ui/KeepListPanel.h"
#include "gui/ui/KeyboardUse.h"
#include "gui/ui/PopoverWidget.h"
#include "gui/ui/ProgressSpinner.h"
#include "gui/ui/SelectionView.h"
#include "gui/ui/ToolsCell.h"
#include "gui/ui/ToolsSelectionCell.h"
#include "gui/ui/TriStateCheckBox.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace sweepora::gui {

namespace {

// The category table area: it takes the height the window gives it, at least two rows (it
// scrolls), and asks for the height of a full table (setHeightDetails's 389) so that the window
// opens with room for it.
class TableArea final : public QWidget {
public:
    static constexpr int kMinimumHeight = 2 * (kCategoryRowHeight + kCategoryRowSpacing) + 15;
    [[nodiscard]] QSize sizeHint() const override
    {
        return {QWidget::sizeHint().width(), categoryTableHeight(6)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), kMinimumHeight}; }
};

} // namespace

ToolsViewController::ToolsViewController(ToolsEnvironment environment, QWidget* parent)
    : QWidget(parent),
      toolsTable(new CellTable(1)),
      selectionView(nullptr),
      removeButton(new QPushButton(QStringLiteral("Remove"))),
      scanningIndicator(new ProgressSpinner),
      statusText(new ElidedLabel),
      settingsBox(new QFrame),
      btnRefresh(new QPushButton(QStringLiteral("Rescan"))),
      keepListButton(new QPushButton(QStringLiteral("Keep list…"))),
      forgetSiteButton(new QPushButton(QStringLiteral("Forget a site…"))),
      helpButton(new QToolButton),
      rescanButton(new QToolButton),
      selectionTotal(new QLabel),
      homeProblem(new QLabel),
      cleanProgressPanel(new QFrame),
      cleanProgressBar(new QProgressBar),
      cleanProgressText(new QLabel),
      cleanCurrentItem(new ElidedLabel),
      cancelButton(new QPushButton(QStringLiteral("Cancel"))),
      env_(std::move(environment)),
      driver_(env_.volume, env_.fileManager, env_.dispatch, env_.steps),
      cleanController_(driver_, env_.dispatch, env_.guardFrontEnd, env_.workspace, env_.log, env_.cleanSink),
      tableArea_(new TableArea),
      emptyText_(new QLabel),
      title_(new QLabel(QStringLiteral("Sweepora"))),
      subtitle_(new QLabel(QStringLiteral("Privacy Cleaner — tick what to erase, then press Remove."))),
      separator_(new QFrame)
{
    layOutViews();
    applyStyleSheets();
    nameWorkingFolder();
    sayWhyHomeIsMissing();
    wireTables();
    wireDriverAndClean();
}



void ToolsViewController::layOutViews()
{
    setObjectName(QStringLiteral("ToolsViewController"));
    toolsTable->setObjectName(QStringLiteral("toolsTable"));
    removeButton->setObjectName(QStringLiteral("removeButton"));
    scanningIndicator->setObjectName(QStringLiteral("scanningIndicator"));
    settingsBox->setObjectName(QStringLiteral("settingsBox"));
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    keepListButton->setObjectName(QStringLiteral("keepListButton"));
    forgetSiteButton->setObjectName(QStringLiteral("forgetSiteButton"));
    forgetSiteButton->setToolTip(QStringLiteral("Every trace of one site in every browser, the rest left"));
    helpButton->setObjectName(QStringLiteral("helpButton"));
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    rescanButton->setObjectName(QStringLiteral("rescanButton"));
    selectionTotal->setObjectName(QStringLiteral("selectionTotal"));
    homeProblem->setObjectName(QStringLiteral("homeProblem"));
    cleanProgressPanel->setObjectName(QStringLiteral("cleanProgressPanel"));
    cleanProgressBar->setObjectName(QStringLiteral("cleanProgressBar"));
    cleanProgressText->setObjectName(QStringLiteral("cleanProgressText"));
    cleanCurrentItem->setObjectName(QStringLiteral("cleanCurrentItem"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));

    // Header: the program's name, what it does, rescan and help.
    helpButton->setIcon(imageNamed("help"));
    helpButton->setIconSize({22, 22});
    helpButton->setAutoRaise(true);
    helpButton->setToolTip(QStringLiteral("Help (F1)"));
    helpButton->setAccessibleName(QStringLiteral("Help"));
    helpButton->setCursor(Qt::PointingHandCursor);
    rescanButton->setIcon(imageNamed("rescan"));
    rescanButton->setIconSize({22, 22});
    rescanButton->setAutoRaise(true);
    rescanButton->setToolTip(QStringLiteral("Rescan (F5)"));
    rescanButton->setAccessibleName(QStringLiteral("Rescan"));
    rescanButton->setCursor(Qt::PointingHandCursor);
    for (QToolButton* b : {helpButton, rescanButton})
        b->setFocusPolicy(Qt::StrongFocus);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    auto* header = new QHBoxLayout;
    // The top band is left to the window-button strip.
    header->setContentsMargins(24, 30, 18, 8);
    header->setSpacing(4);
    header->addLayout(titles, 1);
    header->addWidget(rescanButton, 0, Qt::AlignTop);
    header->addWidget(helpButton, 0, Qt::AlignTop);

    // Why nothing is listed when the home folder could not be opened.
    homeProblem->setWordWrap(true);
    homeProblem->setTextFormat(Qt::PlainText);
    homeProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    homeProblem->hide();
    auto* problemRow = new QHBoxLayout;
    problemRow->setContentsMargins(18, 0, 18, 8);
    problemRow->addWidget(homeProblem);

    // The category table area, sized by setHeightDetails.
    toolsTable->setRowHeight(kCategoryRowHeight);
    toolsTable->setRowSpacing(kCategoryRowSpacing);
    toolsTable->setContentsMargins(0, 10, 6, 5);
    emptyText_->setAlignment(Qt::AlignCenter);
    auto* areaLayout = new QVBoxLayout(tableArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(toolsTable);
    areaLayout->addWidget(emptyText_);
    tableArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* areaRow = new QHBoxLayout;
    areaRow->setContentsMargins(18, 0, 12, 0);
    areaRow->addWidget(tableArea_);

    // The clean under way, between the list and the footer.
    cleanProgressBar->setRange(0, 1000);
    cleanProgressBar->setTextVisible(false);
    cleanProgressBar->setFixedHeight(10);
    cleanProgressBar->setAccessibleName(QStringLiteral("Clean progress"));
    cleanProgressText->setTextFormat(Qt::PlainText);
    cleanCurrentItem->setTextFormat(Qt::PlainText);
    cancelButton->setCursor(Qt::PointingHandCursor);
    cancelButton->setMinimumSize(96, 30);
    cancelButton->setToolTip(QStringLiteral("Stop after the file being removed (Escape)"));
    activateOnReturn(cancelButton);
    auto* progressTexts = new QHBoxLayout;
    progressTexts->setSpacing(12);
    progressTexts->addWidget(cleanProgressText);
    progressTexts->addWidget(cleanCurrentItem, 1);
    auto* progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(6);
    progressColumn->addWidget(cleanProgressBar);
    progressColumn->addLayout(progressTexts);
    auto* progressRow = new QHBoxLayout(cleanProgressPanel);
    progressRow->setContentsMargins(24, 8, 24, 8);
    progressRow->setSpacing(16);
    progressRow->addLayout(progressColumn, 1);
    progressRow->addWidget(cancelButton, 0, Qt::AlignVCenter);
    cleanProgressPanel->hide();

    // Footer: the settings on a row of their own, so that neither the status text nor more
    // buttons squeeze them; below them the progress, its text cut to the room left, and the
    // buttons, Remove last.
    statusText->setObjectName(QStringLiteral("statusText"));
    settingsBox->setFrameShape(QFrame::NoFrame);
    settingsBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    new QHBoxLayout(settingsBox);
    settingsBox->layout()->setContentsMargins(0, 0, 0, 0);
    btnRefresh->setCursor(Qt::PointingHandCursor);
    btnRefresh->setMinimumWidth(90);
    removeButton->setCursor(Qt::PointingHandCursor);
    removeButton->setMinimumSize(120, 34);
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{helpButton, rescanButton, btnRefresh, keepListButton,
                                                 forgetSiteButton, removeButton})
        activateOnReturn(b);
    footerButtons_ = new QHBoxLayout;
    footerButtons_->setSpacing(10);
    footerButtons_->addWidget(btnRefresh);
    footerButtons_->addWidget(keepListButton);
    footerButtons_->addWidget(forgetSiteButton);
    footerButtons_->addWidget(removeButton);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(settingsBox);
    settingsRow->addStretch(1);
    selectionTotal->setTextFormat(Qt::PlainText);
    selectionTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    settingsRow->addWidget(selectionTotal);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addWidget(scanningIndicator);
    actions->addWidget(statusText, 1);
    actions->addLayout(footerButtons_);
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(24, 8, 24, 16);
    footer->setSpacing(8);
    footer->addLayout(settingsRow);
    footer->addLayout(actions);

    separator_->setFrameShape(QFrame::HLine);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(problemRow);
    layout->addLayout(areaRow, 1);
    layout->addWidget(cleanProgressPanel);
    layout->addWidget(separator_);
    layout->addLayout(footer);

    // The details panel, an overlay over the whole view: made last, so it lies above the rest.
    selectionView = new SelectionView(this);
    selectionView->setGeometry(rect());
}

void ToolsViewController::addFooterButton(QPushButton* button)
{
    button->setCursor(Qt::PointingHandCursor);
    activateOnReturn(button);
    footerButtons_->insertWidget(footerButtons_->indexOf(btnRefresh), button);
    setTabOrderInReadingOrder(this);
}

void ToolsViewController::applyStyleSheets()
{
    QFont titleFont = title_->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("color: #1d2230;"));
    subtitle_->setStyleSheet(QStringLiteral("color: #5f6675; font-size: 12px;"));
    toolsTable->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                             "#cellTableContent { background: transparent; }"));
    emptyText_->setStyleSheet(QStringLiteral("color: #5f6675; font-size: 14px;"));
    statusText->setStyleSheet(QStringLiteral("color: #4a5160; font-size: 12px;"));
    // The keyboard focus is a dark ring around the red, which the red alone would hide.
    removeButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #e5484d; color: white; border: 2px solid #e5484d; border-radius: 7px;"
        " padding: 5px 20px; font-weight: 600; font-size: 14px; }"
        " QPushButton:hover { background: #d63a40; border-color: #d63a40; }"
        " QPushButton:pressed { background: #b92f34; border-color: #b92f34; }"
        " QPushButton:focus { border: 3px solid #1d2230; padding: 4px 19px; }"
        " QPushButton:disabled { background: #e6e8ec; border-color: #e6e8ec; color: #6b7280; }"));
    separator_->setStyleSheet(QStringLiteral("color: #e1e4e9;"));
    selectionTotal->setStyleSheet(QStringLiteral("color: #2b3140; font-size: 12px; font-weight: 600;"));
    homeProblem->setStyleSheet(QStringLiteral("QLabel { background: #fdecea; color: #7a1c14; border: 1px solid #f3b8b2;"
                                              " border-radius: 6px; padding: 8px 10px; font-size: 12px; }"));
    cleanProgressText->setStyleSheet(QStringLiteral("color: #2b3140; font-size: 12px; font-weight: 600;"));
    cleanCurrentItem->setStyleSheet(QStringLiteral("color: #4a5160; font-size: 12px;"));
    cleanProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #e3e6eb; border: none; border-radius: 5px; }"
        " QProgressBar::chunk { background: #2f7cf6; border-radius: 5px; }"));
}

void ToolsViewController::nameWorkingFolder()
{
    // Which volume this is: this computer's home, or a macOS volume below a root.
    const QString where = QString::fromStdString(env_.volume.description());
    subtitle_->setText(subtitle_->fontMetrics().elidedText(where, Qt::ElideMiddle, 560));
    subtitle_->setToolTip(where);
    // A home reached through a link is named by the folder really worked on.
    const auto home = env_.volume.homeFolder();
    if (!home || !home->reachedThroughLink())
        return;
    const QString real = QString::fromStdString(home->path());
    const QString text = QStringLiteral("Working on %1 (%2 is a link)")
                             .arg(real, QString::fromStdString(lastPathComponent(home->namedPath())));
    subtitle_->setText(subtitle_->fontMetrics().elidedText(text, Qt::ElideMiddle, 560));
    subtitle_->setToolTip(real);
}

void ToolsViewController::wireTables()
{
    toolsTable->numberOfRows = [this] { return numberOfRowsInTableView(toolsTable); };
    toolsTable->makeCell = [this]() -> QWidget* {
        auto* cell = new ToolsCell;
        connect(cell->checkBox, &QCheckBox::clicked, this,
                [this, cell] { checkBoxAction(cell->checkBox->property("tag").toInt()); });
        connect(cell->detailsButton, &QToolButton::clicked, this,
                [this, cell] { showDetailsFor(cell->detailsButton->property("tag").toInt()); });
        connect(cell->infoButton, &QToolButton::clicked, this, [this, cell] { adultHistoryInfoClick(cell->infoButton); });
        connect(cell->scanButton, &QPushButton::clicked, this, &ToolsViewController::RedirectToAdwarePath);
        return cell;
    };
    toolsTable->fillCell = [this](QWidget* cell, int row) { fillCategoryCell(static_cast<ToolsCell*>(cell), row); };

    connect(removeButton, &QPushButton::clicked, this, &ToolsViewController::cleanAndReloadData);
    connect(btnRefresh, &QPushButton::clicked, this, &ToolsViewController::refreshBrowserData);
    connect(rescanButton, &QToolButton::clicked, this, &ToolsViewController::rescanKeepingTicks);
    connect(cancelButton, &QPushButton::clicked, this, &ToolsViewController::cancelClean);
    auto* rescanKey = new QShortcut(QKeySequence::Refresh, this);
    rescanKey->setContext(Qt::WindowShortcut);
    connect(rescanKey, &QShortcut::activated, this, &ToolsViewController::rescanKeepingTicks);
    // Escape cancels a clean; while none runs it is the details panel's (it closes it).
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelKey->setContext(Qt::WindowShortcut);
    connect(cancelKey, &QShortcut::activated, this, [this] {
        if (cleaning_)
            cancelClean();
        else if (selectionView->isVisible())
            selectionView->doneButton->click();
    });
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, &ToolsViewController::showCleanProgress);
    connect(keepListButton, &QPushButton::clicked, this, &ToolsViewController::showKeepList);
    connect(forgetSiteButton, &QPushButton::clicked, this, &ToolsViewController::showForgetSite);
    connect(helpButton, &QToolButton::clicked, this, [this] {
        if (env_.getHelp)
            env_.getHelp();
    });

    CellTable* details = selectionView->table;
    details->numberOfRows = [this, details] { return numberOfRowsInTableView(details); };
    details->makeCell = [this]() -> QWidget* {
        auto* cell = new ToolsSelectionCell;
        connect(cell->checkBox, &QCheckBox::clicked, this,
                [this, cell] { selectionCheckBoxAction(cell->checkBox->property("tag").toInt()); });
        return cell;
    };
    details->fillCell = [this](QWidget* cell, int row) { fillDetailsCell(static_cast<ToolsSelectionCell*>(cell), row); };
    connect(selectionView->doneButton, &QPushButton::clicked, this, &ToolsViewController::doneActionFromSelectionView);
}

void ToolsViewController::wireDriverAndClean()
{
    driver_.setHeightDetails = [this] {
        restoreTicks();
        setHeightDetails();
    };
    driver_.startSpinner = [this] {
        scanningIndicator->startAnimation();
        updateStatus();
    };
    driver_.stopSpinner = [this] {
        scanningIndicator->stopAnimation();
        updateStatus();
    };
    driver_.log = &env_.log;
    driver_.scanFinished = [this] {
        ticksToRestore_.reset();
        // What the list names now, to notice when another program changes it.
        stamps_ = PathStamps::of(listedPaths(driver_.availableApps()));
        reloadTableAndUI();
        sayWhatStayed();
    };
    cleanController_.cleanFinished = [this](std::vector<NotCleaned> stayed) {
        if (const auto forget = std::exchange(matchedForget_, nullptr))
            stayed.insert(stayed.end(), forget->report.notCleaned.begin(), forget->report.notCleaned.end());
        notCleaned_ = std::move(stayed);
        showCleanProgress();
    };
    // From the confirmed remove until the rescan starts, a second press must not queue a
    // second clean over the same records.
    cleanController_.startSpinner = [this] {
        cleanPending_ = true;
        sizesBeforeClean_ = tickedSizes(driver_.availableApps());
        lastResult_.clear();
        scanningIndicator->startAnimation();
        reloadTableAndUI();
    };
    cleanController_.stopSpinner = [this] {
        cleanPending_ = false;
        scanningIndicator->stopAnimation();
    };
    cleanController_.runClean = [this](std::function<void()> clean, std::function<void()> done) {
        clean = withMatchedSitesForgotten(std::move(clean));
        if (env_.cleanOnWorker) {
            runCleanOnWorker(std::move(clean), std::move(done));
        } else {
            clean();
            done();
        }
    };
}

ToolsViewController::~ToolsViewController()
{
    *alive_ = false;
    if (refreshObserver_)
        NotificationCenter::defaultCenter().removeObserver(refreshObserver_);
    if (settingsObserver_)
        NotificationCenter::defaultCenter().removeObserver(settingsObserver_);
    if (dismissObserver_)
        NotificationCenter::defaultCenter().removeObserver(dismissObserver_);
    // A clean still running uses the sink and the file layer of the program, which go after
    // the view: stop it after its entry and wait for it.
    if (cleanDone_.valid()) {
        cleanController_.cancelClean();
        cleanDone_.wait();
    }
}

void ToolsViewController::setUpView()
{
    // The settings box appears once the settings have been applied.
    settingsBox->hide();
    settingsObserver_ = NotificationCenter::defaultCenter().addObserver(MakeStatusChangesNoti, [this] { reloadSettingsUI(); });

    adultInfoView = new AdultHistoryInfoView(nullptr, env_.volume.layout(), env_.keepListDefaults);
    popOverControllerAdult = new PopoverWidget(adultInfoView, this);

    // The settings application is queued; it runs after this set-up.
    if (env_.makeAppChanges)
        env_.makeAppChanges();

    if (env_.loadAdultWords)
        env_.loadAdultWords();

    selectionView->hide();

    refreshObserver_ = NotificationCenter::defaultCenter().addObserver("RefreshBrowser", [this] { refreshBrowser(); });
    // The running-browsers panel closed without its Retry: a forget it held up is given up.
    dismissObserver_ = NotificationCenter::defaultCenter().addObserver("DismissPanel", [this] { retryForget_ = nullptr; });

    reloadKeepList();
    driver_.resetAndAddAvailableApplications();
    updateStatus();
}

void ToolsViewController::reloadSettingsUI()
{
    settingsBox->show();
    btnRefresh->hide();
    reloadTableAndUI();
}

int ToolsViewController::numberOfRowsInTableView(const CellTable* table) const
{
    if (table == toolsTable)
        return static_cast<int>(driver_.availableApps().size());
    if (selectionView && table == selectionView->table)
        return toolsSelectedDic_ ? static_cast<int>(toolsSelectedDic_->items.size()) : 0;
    return 0;
}

void ToolsViewController::fillCategoryCell(ToolsCell* cell, int row)
{
    const auto& list = driver_.availableApps();
    const ScanCategory* category = row < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(row)].get() : nullptr;
    cell->apply(categoryRowContents(category, env_.volume.layout()));
    cell->checkBox->setProperty("tag", row);
    cell->detailsButton->setProperty("tag", row);
}

void ToolsViewController::fillDetailsCell(ToolsSelectionCell* cell, int row)
{
    const ScanItem* item = nullptr;
    if (toolsSelectedDic_ && row < static_cast<int>(toolsSelectedDic_->items.size()))
        item = toolsSelectedDic_->items[static_cast<std::size_t>(row)].get();
    cell->apply(detailsRowContents(item));
    cell->checkBox->setProperty("tag", row);
}

ToolsCell* ToolsViewController::categoryCell(int row) const
{
    return static_cast<ToolsCell*>(toolsTable->cellAt(row));
}

ToolsSelectionCell* ToolsViewController::detailsCell(int row) const
{
    return static_cast<ToolsSelectionCell*>(selectionView->table->cellAt(row));
}

void ToolsViewController::checkBoxAction(int row)
{
    auto& list = driver_.availableApps();
    ToolsCell* cell = categoryCell(row);
    if (!cell || row < 0 || row >= static_cast<int>(list.size()))
        return;
    sweepora::checkBoxAction(*list[static_cast<std::size_t>(row)], cell->checkBox->state());
    reloadTableAndUI();
}

void ToolsViewController::showDetailsFor(int row)
{
    auto& list = driver_.availableApps();
    if (row < 0 || row >= static_cast<int>(list.size()))
        return;
    toolsSelectedDic_ = list[static_cast<std::size_t>(row)];
    selectionView->setGeometry(rect());
    selectionView->titleText->setText(QString::fromStdString(toolsSelectedDic_->name));
    selectionView->show();
    selectionView->raise();
    toolsTable->verticalScrollBar()->setValue(8);
    const DetailsTableLayout layout = detailsTableLayout(*toolsSelectedDic_);
    selectionView->table->setRowHeight(layout.rowHeight);
    selectionView->table->setUsesAlternatingRowBackgroundColors(layout.alternatingRowBackgrounds);
    selectionView->table->reloadData();
    heightSelectionTable_ = layout.tableHeight;
    selectionView->table->setFixedHeight(heightSelectionTable_);
    selectionView->table->verticalScrollBar()->setValue(0);
    detailsOpenedFrom_ = row;
    selectionView->focusFirstControl();
}

void ToolsViewController::selectionCheckBoxAction(int row)
{
    ToolsSelectionCell* cell = detailsCell(row);
    if (!toolsSelectedDic_ || !cell || row < 0 || row >= static_cast<int>(toolsSelectedDic_->items.size()))
        return;
    sweepora::selectionCheckBoxAction(*toolsSelectedDic_, static_cast<std::size_t>(row), cell->checkBox->state());
    selectionView->table->reloadData();
    updateSelectionTotal();
}

void ToolsViewController::doneActionFromSelectionView()
{
    selectionView->hide();
    if (toolsSelectedDic_)
        sweepora::doneActionFromSelectionView(*toolsSelectedDic_);
    reloadTableAndUI();
    // The keyboard goes on where it left the table.
    if (ToolsCell* cell = categoryCell(detailsOpenedFrom_); cell && cell->detailsButton->isEnabled())
        cell->detailsButton->setFocus(Qt::OtherFocusReason);
}

void ToolsViewController::adultHistoryInfoClick(QWidget* button)
{
    popOverControllerAdult->setColor(Qt::white);
    popOverControllerAdult->showRelativeTo(button);
}

void ToolsViewController::RedirectToAdwarePath()
{
    sweepora::RedirectToAdwarePath(env_.workspace);
}

void ToolsViewController::cleanAndReloadData()
{
    // A clean and a running scan never work on the list at the same time.
    if (driver_.isScanRunningForDetails() || cleaning_ || cleanPending_)
        return;
    // A list that cannot be read is no empty list: the clean would remove the kept sites' data.
    if (!reloadKeepList()) {
        sayKeepListUnreadable();
        return;
    }
    cleanController_.cleanAndReloadData();
}

void ToolsViewController::refreshBrowser()
{
    // The panel's Retry while it holds up a forget goes on with the forget, never with a clean.
    if (retryForget_) {
        const auto retry = retryForget_;
        retry();
        return;
    }
    // A second Retry while the first one's clean runs must not start another.
    if (cleaning_ || cleanPending_)
        return;
    cleanController_.refreshBrowser();
}

void ToolsViewController::refreshBrowserData()
{
    reloadKeepList();
    lastResult_.clear();
    driver_.refreshBrowserData();
    reloadTableAndUI();
}

void ToolsViewController::rescanKeepingTicks()
{
    if (driver_.isScanRunningForDetails() || cleaning_ || cleanPending_)
        return;
    ticksToRestore_ = TickMemory::of(driver_.availableApps());
    ticksRestoredUpTo_ = 0;
    refreshBrowserData();
}

void ToolsViewController::restoreTicks()
{
    if (!ticksToRestore_)
        return;
    auto& list = driver_.availableApps();
    // The list is emptied at the rescan's start and grows one category at a time.
    if (list.size() < ticksRestoredUpTo_)
        ticksRestoredUpTo_ = 0;
    for (; ticksRestoredUpTo_ < list.size(); ++ticksRestoredUpTo_)
        if (list[ticksRestoredUpTo_])
            ticksToRestore_->restore(*list[ticksRestoredUpTo_]);
}

void ToolsViewController::rescanIfDataChanged()
{
    // Only when nothing is under way and nothing of the list is open: a rescan would change
    // the records the details panel shows.
    if (!driver_.scanningDone() || driver_.isScanRunningForDetails() || cleaning_ || cleanPending_ ||
        selectionView->isVisible() || QApplication::activeModalWidget())
        return;
    if (PathStamps::of(listedPaths(driver_.availableApps())) == stamps_)
        return;
    rescanKeepingTicks();
}

void ToolsViewController::cancelClean()
{
    if (!cleaning_)
        return;
    cleanController_.cancelClean();
    cancelButton->setEnabled(false);
    cancelButton->setText(QStringLiteral("Cancelling…"));
    showCleanProgress();
}

void ToolsViewController::setHeightDetails()
{
    const std::size_t n = driver_.availableApps().size();
    toolsTable->setVisible(!isCategoryTableHidden(n));
    emptyText_->setVisible(isCategoryTableHidden(n));
    // The height the rows need; the area itself follows the window and scrolls when shorter.
    height_ = categoryTableHeight(n);
    reloadTableAndUI();
}

void ToolsViewController::reloadTableAndUI()
{
    toolsTable->reloadData();
    // New rows join Tab's round where they stand: after the rows above, before the footer.
    setTabOrderInReadingOrder(this);
    removeButton->setEnabled(isRemoveButtonEnabled(driver_.availableApps()) && !driver_.isScanRunningForDetails() &&
                             !cleaning_ && !cleanPending_);
    updateSelectionTotal();
    updateStatus();
}

void ToolsViewController::updateSelectionTotal()
{
    const CleanSummary summary = summarizeSelection(driver_.availableApps());
    selectionTotal->setText(driver_.isScanRunningForDetails() && summary.items == 0
                                ? QString()
                                : QString::fromStdString(selectionTotalText(summary)));
    selectionTotal->setAccessibleName(selectionTotal->text());
}

void ToolsViewController::sayWhyHomeIsMissing()
{
    const auto problem = homeProblemText(env_.volume);
    homeProblem->setVisible(problem.has_value());
    homeProblem->setText(problem ? QString::fromStdString(*problem) : QString());
    homeProblem->setAccessibleName(homeProblem->text());
}

void ToolsViewController::sayWhatStayed()
{
    // What the clean removed is what its rescan no longer finds.
    if (sizesBeforeClean_) {
        const auto before = std::exchange(sizesBeforeClean_, std::nullopt);
        lastResult_ = QString::fromStdString(cleanResultText(removedBytes(*before, driver_.availableApps()),
                                                             notCleaned_.size(), cleanController_.lastCleanCancelled()));
        updateStatus();
    }
    if (notCleaned_.empty())
        return;
    const auto stayed = std::exchange(notCleaned_, {});
    delete notCleanedAlert_.data();
    // Not modal: the user reads it beside the rescanned list.
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Sweepora"),
                                  stayed.size() == 1 ? QStringLiteral("One item could not be removed.")
                                                     : QStringLiteral("%1 items could not be removed.").arg(stayed.size()),
                                  QMessageBox::Ok, window());
    alert->setObjectName(QStringLiteral("notCleanedAlert"));
    alert->setInformativeText(QString::fromStdString(notCleanedText(stayed, env_.volume.homeUrl())));
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 460px; }"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::NonModal);
    notCleanedAlert_ = alert;
    makeDialogOf(alert, window());
    alert->show();
}

bool ToolsViewController::reloadKeepList()
{
    if (!env_.keepList || !env_.keepListDefaults)
        return true;
    env_.keepListDefaults->synchronize();
    StoredKeepList stored = KeepList::load(*env_.keepListDefaults);
    keepListError_ = stored.error;
    env_.keepList->set(std::move(stored.list));
    return stored.ok();
}

void ToolsViewController::sayKeepListUnreadable()
{
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Sweepora"),
                                  QStringLiteral("The keep list cannot be read, so nothing was removed."),
                                  QMessageBox::Ok, window());
    alert->setObjectName(QStringLiteral("keepListAlert"));
    alert->setInformativeText(QString::fromStdString(keepListError_) +
                              QStringLiteral("\n\nPut the file right and press Remove again."));
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 460px; }"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    makeDialogOf(alert, window());
    alert->open();
}

void ToolsViewController::showKeepList()
{
    if (!env_.keepList || !env_.keepListDefaults)
        return;
    auto* panel = new KeepListPanel(*env_.keepListDefaults, cookieSitesOfScan(driver_.availableApps(), driver_.homeUrl()),
                                    window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto changed = std::make_shared<bool>(false);
    panel->keepListChanged = [this, changed](const KeepList& list) {
        env_.keepList->set(list);
        *changed = true;
    };
    // The sizes follow the list: what an item will remove changes with it.
    connect(panel, &QDialog::finished, this, [this, changed] {
        if (*changed)
            refreshBrowserData();
    });
    panel->open();
}

void ToolsViewController::showForgetSite()
{
    if (driver_.isScanRunningForDetails() || cleaning_ || cleanPending_)
        return;
    reloadKeepList();
    // What the forget reads is copied here, where the scan's list may be read; the preview and
    // the forget run on a worker.
    auto sources = std::make_shared<const ForgetSources>(forgetSourcesOf(driver_.availableApps()));
    ForgetSiteWork work;
    work.run = [sources, &files = env_.fileManager, &log = env_.log,
                home = driver_.homeUrl()](const KeepList& sites, ForgetOptions options, bool write) {
        HistoryRemoval history(nullptr, files, log);
        const SiteMatch match(sites);
        SiteForget forget(match, files, history, home, options);
        return write ? forget.forget(*sources) : forget.preview(*sources);
    };
    work.browsersQuit = [this, browsers = SiteForget::browserCategories(driver_.availableApps())](
                            std::function<void()> goOn) { return forgetWhenBrowsersQuit(browsers, std::move(goOn)); };
    work.keepList = env_.keepList ? env_.keepList->get() : KeepList();
    work.homeFolder = driver_.homeUrl();
    auto* panel = new ForgetSitePanel(std::move(work), cookieSitesOfScan(driver_.availableApps(), driver_.homeUrl()),
                                      env_.dispatch, window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto changed = std::make_shared<bool>(false);
    panel->forgotten = [changed] { *changed = true; };
    connect(panel, &QDialog::finished, this, [this, changed] {
        // A running-browsers panel still up for the forget goes with it: its Retry would
        // otherwise be a clean's.
        if (std::exchange(retryForget_, nullptr))
            env_.guardFrontEnd.dismissPanel();
        // The list shows what the forget left.
        if (*changed)
            refreshBrowserData();
    });
    panel->open();
}

bool ToolsViewController::forgetWhenBrowsersQuit(const CategoryList& browsers, std::function<void()> goOn)
{
    auto running = [this, browsers] {
        return BrowserGuard::runningBrowsersFor(browsers, env_.workspace.launchedApplicationNames(), false,
                                                env_.volume, env_.log);
    };
    const auto entries = running();
    if (entries.empty())
        return true;
    retryForget_ = [this, running, goOn = std::move(goOn)] {
        if (const auto still = running(); !still.empty()) {
            env_.guardFrontEnd.reloadPanel(still);
            return;
        }
        const auto next = goOn;
        retryForget_ = nullptr;
        env_.guardFrontEnd.dismissPanel();
        next();
    };
    env_.guardFrontEnd.displayPanel(entries);
    return false;
}

std::function<void()> ToolsViewController::withMatchedSitesForgotten(std::function<void()> clean)
{
    matchedForget_.reset();
    if (!env_.matchedSitesOfNextClean || !env_.keepListDefaults ||
        !env_.keepListDefaults->boolForKey(kForgetMatchedSitesKey).value_or(false))
        return clean;
    std::shared_ptr<MatchedSites> matched = env_.matchedSitesOfNextClean();
    if (!matched)
        return clean;
    auto result = std::make_shared<MatchedForget>();
    matchedForget_ = result;
    return [clean = std::move(clean), matched, result, sources = forgetSourcesOf(driver_.availableApps()),
            keep = env_.keepList ? env_.keepList->get() : KeepList(), &progress = cleanController_.progress(),
            &files = env_.fileManager, &log = env_.log, home = driver_.homeUrl()] {
        clean();
        // A cancelled clean goes no further.
        if (!progress.cancelled())
            *result = forgetMatchedSites(*matched, sources, keep, files, log, home, true);
    };
}

void ToolsViewController::updateStatus()
{
    const bool scanning = driver_.isScanRunningForDetails();
    btnRefresh->setEnabled(!scanning && !cleaning_ && !cleanPending_);
    // The panel lists the sites of a whole scan.
    keepListButton->setEnabled(env_.keepList && env_.keepListDefaults && !scanning && !cleaning_ && !cleanPending_);
    forgetSiteButton->setEnabled(!scanning && !cleaning_ && !cleanPending_);
    rescanButton->setEnabled(!scanning && !cleaning_ && !cleanPending_);
    if (cleaning_ || cleanPending_)
        statusText->setText(QStringLiteral("Removing the selected data…"));
    else if (scanning)
        statusText->setText(QStringLiteral("Scanning for privacy data…"));
    else
        statusText->setText(lastResult_);
    statusText->setToolTip(statusText->text());
    emptyText_->setText(scanning ? QStringLiteral("Looking for privacy data…")
                        : homeProblem->isVisible() ? QStringLiteral("Nothing can be listed without the home folder.")
                                                   : QStringLiteral("Nothing found."));
}

void ToolsViewController::showCleanProgress()
{
    const CleanProgress::Snapshot s = cleanController_.progress().snapshot();
    cleanProgressBar->setValue(static_cast<int>(s.fraction() * 1000));
    cleanProgressText->setText(QString::fromStdString(progressLine(s)));
    cleanCurrentItem->setText(s.cancelled && !s.finished ? QStringLiteral("Stopping after the file being removed…")
                                                         : QString::fromStdString(s.currentItem));
    cleanCurrentItem->setToolTip(cleanCurrentItem->text());
    cleanProgressBar->setAccessibleDescription(cleanProgressText->text());
    // The task bar shows how far it is while the window is out of sight.
    if (cleaning_ && window() != this)
        window()->setWindowTitle(QStringLiteral("Removing %1% — Sweepora").arg(static_cast<int>(s.fraction() * 100)));
}

void ToolsViewController::runCleanOnWorker(std::function<void()> clean, std::function<void()> done)
{
    setCleaning(true);
    auto alive = alive_;
    auto finished = std::make_shared<std::promise<void>>();
    cleanDone_ = finished->get_future().share();
    Dispatch& dispatch = env_.dispatch;
    dispatch.global([&dispatch, alive, finished, this, clean = std::move(clean), done = std::move(done)]() mutable {
        clean();
        finished->set_value();
        dispatch.async([alive, this, done = std::move(done)] {
            if (!*alive)
                return;
            cleanDone_ = {};
            setCleaning(false);
            done();
        });
    });
}

void ToolsViewController::setCleaning(bool cleaning)
{
    if (cleaning == cleaning_)
        return;
    cleaning_ = cleaning;
    // The records the clean picked its items from stay as they are until its rescan.
    toolsTable->setEnabled(!cleaning);
    cancelButton->setEnabled(true);
    cancelButton->setText(QStringLiteral("Cancel"));
    cleanProgressPanel->setVisible(cleaning);
    if (cleaning) {
        showCleanProgress();
        progressTimer_.start();
        // The keyboard goes where the one thing to do now is.
        if (QWidget* focus = QApplication::focusWidget(); !focus || !focus->isEnabled() || focus == removeButton)
            cancelButton->setFocus(Qt::OtherFocusReason);
    } else {
        progressTimer_.stop();
        if (window() != this)
            window()->setWindowTitle(QStringLiteral("Sweepora"));
    }
    reloadTableAndUI();
}

void ToolsViewController::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, QColor(250, 251, 252));
}

} // namespace sweepora::gui
