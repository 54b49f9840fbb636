// The main view on a real scan: the category table, the reused cells, the check boxes, the
// details panel with its heights and rules, the remove button, the pop-up and the buttons
// that open addresses.

#include "DesktopFixture.h"

#include "core/extensions/AdwareSection.h"
#include "core/view/TableHeights.h"
#include "gui/ui/PopoverWidget.h"
#include "gui/ui/ProgressSpinner.h"

#include <QScrollBar>
#include <QWindow>

#include <algorithm>

using namespace sweepora;
using namespace sweepora::gui;
using namespace sweepora::gui::test;

class ToolsViewTest : public QObject {
    Q_OBJECT

private slots:
    void scanFillsTheTableAndEndsWithThePromotionRow()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        const int n = static_cast<int>(d.list().size());
        QVERIFY(n >= 5);
        QCOMPARE(v.numberOfRowsInTableView(v.toolsTable), n);
        QCOMPARE(v.toolsTable->visibleRowCount(), n);
        QCOMPARE(v.tableAreaHeight(), categoryTableHeight(static_cast<std::size_t>(n)));
        QVERIFY(v.toolsTable->isVisible());
        QCOMPARE(d.promotionRow(), n - 1);
        QVERIFY(!v.scanningIndicator->isAnimating());
        QVERIFY(v.removeButton->isEnabled());
        QVERIFY(!v.selectionView->isVisible());
        QVERIFY(!v.settingsBox->isVisible());
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        ToolsCell* safari = d.cell("Safari");
        QVERIFY(safari);
        QCOMPARE(safari->nameText->text(), QStringLiteral("Safari"));
        QVERIFY(!safari->imageIcon->pixmap().isNull());
        QVERIFY(safari->checkBox->isVisible());
        QVERIFY(safari->detailsButton->isVisible());
        QVERIFY(!safari->detailsButton->icon().isNull());
        QVERIFY(safari->detailsText->text().startsWith(QStringLiteral("Cookies, Browser Caches, History")));
        QCOMPARE(safari->toolTip(), safari->detailsText->text());
    }

    void aNewScanEmptiesTheTableAndGrowsItAgain()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        const std::size_t before = d.list().size();
        v.refreshBrowserData();
        // Emptied in place: the table is hidden, the spinner turns, nothing can be removed.
        QVERIFY(d.list().size() < before);
        QVERIFY(v.scanningIndicator->isAnimating());
        QVERIFY(!v.removeButton->isEnabled());
        QVERIFY(d.waitForScan());
        QCOMPARE(d.list().size(), before);
        QCOMPARE(v.toolsTable->visibleRowCount(), static_cast<int>(before));
        QVERIFY(v.removeButton->isEnabled());
    }

    void reusedCellsShowOnlyWhatTheirRowHas()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        // Move the promotion row to the top and the adult row to the end, then reload: the
        // cells that showed ordinary categories now show them, and the reverse.
        auto& list = d.list();
        std::rotate(list.begin(), list.end() - 1, list.end());
        const int adult = d.rowOf("Adult History");
        QVERIFY(adult > 0);
        std::swap(list[static_cast<std::size_t>(adult)], list.back());
        v.reloadTableAndUI();

        ToolsCell* promotion = d.cell(0);
        QVERIFY(!promotion->checkBox->isVisible());
        QVERIFY(!promotion->sizeText->isVisible());
        QVERIFY(!promotion->detailsButton->isVisible());
        QVERIFY(!promotion->infoButton->isVisible());
        QVERIFY(promotion->scanButton->isVisible());
        QCOMPARE(promotion->nameText->text(), QStringLiteral("Pestbane"));
        QCOMPARE(promotion->detailsText->text(), QStringLiteral("Detects and Removes Adware"));

        for (int row = 1; row < static_cast<int>(list.size()); ++row) {
            ToolsCell* cell = d.cell(row);
            const bool isAdult = list[static_cast<std::size_t>(row)]->name == "Adult History";
            QCOMPARE(cell->infoButton->isVisible(), isAdult);
            QVERIFY(!cell->scanButton->isVisible());
            QVERIFY(cell->checkBox->isVisible());
            QVERIFY(cell->detailsButton->isVisible());
            QVERIFY(cell->sizeText->isVisible());
            if (isAdult) {
                QCOMPARE(cell->sizeText->text(), QString());
                QCOMPARE(cell->detailsText->text(), QStringLiteral("All Adult Browser history"));
            }
        }
    }

    void categoryCheckBoxesTickTheCategoryAndItsItems()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        auto safari = d.list()[static_cast<std::size_t>(d.rowOf("Safari"))];
        // A new scan ticks every category, whatever its items start with.
        QCOMPARE(safari->check, CheckState::Ticked);
        safari->check = CheckState::Mixed;
        d.view().reloadTableAndUI();
        QCOMPARE(d.cell("Safari")->checkBox->checkState(), Qt::PartiallyChecked);

        // A click on a mixed box ticks the category and every item, disabled ones included.
        safari->items.back()->enabled = false;
        safari->items.back()->check = CheckState::Unticked;
        Desktop::click(d.cell("Safari")->checkBox);
        QCOMPARE(safari->check, CheckState::Ticked);
        for (const auto& item : safari->items)
            QCOMPARE(item->check, CheckState::Ticked);
        QCOMPARE(d.cell("Safari")->checkBox->checkState(), Qt::Checked);

        Desktop::click(d.cell("Safari")->checkBox);
        QCOMPARE(safari->check, CheckState::Unticked);
        for (const auto& item : safari->items)
            QCOMPARE(item->check, CheckState::Unticked);

        // With every category unticked the remove button is off, the promotion row aside.
        // Firefox has no profile: its category is empty and disabled, so its box cannot be clicked.
        d.list()[static_cast<std::size_t>(d.rowOf("Firefox"))]->check = CheckState::Unticked;
        d.selectOnly({});
        QVERIFY(!v.removeButton->isEnabled());
        Desktop::click(d.cell("System")->checkBox);
        QVERIFY(v.removeButton->isEnabled());
    }

    void disabledCategoryShowsItsControlsDisabled()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto firefox = d.list()[static_cast<std::size_t>(d.rowOf("Firefox"))];
        firefox->enabled = false;
        d.view().reloadTableAndUI();
        QVERIFY(!d.cell("Firefox")->checkBox->isEnabled());
        QVERIFY(!d.cell("Firefox")->detailsButton->isEnabled());
        QVERIFY(d.cell("Safari")->checkBox->isEnabled());
    }

    void detailsPanelOnAFlatCategory()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        const int row = d.rowOf("Safari");
        auto safari = d.list()[static_cast<std::size_t>(row)];
        Desktop::click(d.cell(row)->detailsButton);
        QVERIFY(v.selectionView->isVisible());
        QCOMPARE(v.toolsSelectedDic(), safari);
        QCOMPARE(v.selectionView->table->rowHeight(), 50);
        QVERIFY(v.selectionView->table->usesAlternatingRowBackgroundColors());
        QCOMPARE(v.heightSelectionTable(), 202);  // fourteen items: four rows show
        QCOMPARE(v.selectionView->table->height(), 202);
        QCOMPARE(v.selectionView->table->visibleRowCount(), static_cast<int>(safari->items.size()));

        const int history = d.detailsRowOf("History");
        ToolsSelectionCell* cell = d.detailsCell(history);
        QVERIFY(!cell->backBox->isVisible());
        QVERIFY(!cell->nameText->font().bold());
        QVERIFY(cell->sizeText->isVisible());
        QCOMPARE(cell->nameText->toolTip(), QStringLiteral("History"));

        // Unticking an item leaves the category alone until Done; Done makes it mixed.
        Desktop::click(v.selectionView->doneButton);
        // Done found Bookmarks and Downloads unticked: mixed; a click on the mixed box ticks all.
        QCOMPARE(safari->check, CheckState::Mixed);
        Desktop::click(d.cell(row)->checkBox);
        for (const auto& item : safari->items)
            QCOMPARE(item->check, CheckState::Ticked);
        Desktop::click(d.cell(row)->detailsButton);
        Desktop::click(cell->checkBox);
        QCOMPARE(safari->items[static_cast<std::size_t>(history)]->check, CheckState::Unticked);
        QCOMPARE(d.detailsCell(history)->checkBox->checkState(), Qt::Unchecked);
        QCOMPARE(safari->check, CheckState::Ticked);  // as it was
        Desktop::click(v.selectionView->doneButton);
        QVERIFY(!v.selectionView->isVisible());
        QCOMPARE(safari->check, CheckState::Mixed);
        QCOMPARE(d.cell(row)->checkBox->checkState(), Qt::PartiallyChecked);

        // All ticked again: Done sets the category ticked.
        Desktop::click(d.cell(row)->detailsButton);
        Desktop::click(d.detailsCell(history)->checkBox);
        Desktop::click(v.selectionView->doneButton);
        QCOMPARE(safari->check, CheckState::Ticked);
        QVERIFY(v.removeButton->isEnabled());
    }

    void detailsPanelOnTheGroupedList()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        const int row = d.rowOf("Browser Extensions");
        auto ext = d.list()[static_cast<std::size_t>(row)];
        Desktop::click(d.cell(row)->detailsButton);
        QCOMPARE(v.selectionView->table->rowHeight(), 36);
        QVERIFY(!v.selectionView->table->usesAlternatingRowBackgroundColors());
        const int rows = static_cast<int>(ext->items.size());
        QCOMPARE(rows, 4);  // header, two extensions, the reset row
        QCOMPARE(v.heightSelectionTable(), 36 * rows + 2);

        const int header = d.detailsRowOf("Safari Extensions");
        const int adBlock = d.detailsRowOf("AdBlock");
        const int ghostery = d.detailsRowOf("Ghostery");
        const int reset = d.detailsRowOf("Reset Browsers Preferences to Defaults");
        QVERIFY(d.detailsCell(header)->backBox->isVisible());
        QVERIFY(d.detailsCell(header)->nameText->font().bold());
        QVERIFY(!d.detailsCell(adBlock)->backBox->isVisible());
        auto state = [&](int r) { return ext->items[static_cast<std::size_t>(r)]->check; };

        Desktop::click(d.detailsCell(adBlock)->checkBox);
        QCOMPARE(state(adBlock), CheckState::Unticked);
        QCOMPARE(state(header), CheckState::Mixed);
        QCOMPARE(d.detailsCell(header)->checkBox->checkState(), Qt::PartiallyChecked);
        Desktop::click(d.detailsCell(ghostery)->checkBox);
        QCOMPARE(state(header), CheckState::Unticked);
        Desktop::click(d.detailsCell(ghostery)->checkBox);
        QCOMPARE(state(header), CheckState::Mixed);
        // A mixed header ticks itself and its group.
        Desktop::click(d.detailsCell(header)->checkBox);
        QCOMPARE(state(header), CheckState::Ticked);
        QCOMPARE(state(adBlock), CheckState::Ticked);
        QCOMPARE(state(ghostery), CheckState::Ticked);
        // The reset row changes only itself.
        Desktop::click(d.detailsCell(reset)->checkBox);
        QCOMPARE(state(reset), CheckState::Unticked);
        QCOMPARE(state(header), CheckState::Ticked);
        Desktop::click(v.selectionView->doneButton);
        QCOMPARE(ext->check, CheckState::Mixed);
    }

    void overlaySwallowsClicksMeantForTheTable()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        auto system = d.list()[static_cast<std::size_t>(d.rowOf("System"))];
        Desktop::click(d.cell("Safari")->detailsButton);
        QVERIFY(v.selectionView->isVisible());
        // A click through the window at the System check box lands on the overlay.
        QWidget* box = d.cell("System")->checkBox;
        const QPoint at = box->mapTo(d.app->window(), box->rect().center());
        QTest::mouseClick(d.app->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(system->check, CheckState::Ticked);
        Desktop::click(v.selectionView->doneButton);
        QTest::mouseClick(d.app->window()->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(system->check, CheckState::Unticked);
    }

    void adultHistoryInfoOpensAPopupBelowTheButton()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        ToolsCell* adult = d.cell("Adult History");
        QVERIFY(adult->infoButton->isVisible());
        Desktop::click(adult->infoButton);
        PopoverWidget* popover = v.popOverControllerAdult;
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QVERIFY(popover->windowFlags() & Qt::Popup);
        const QPoint buttonBottom = adult->infoButton->mapToGlobal(
            QPoint(adult->infoButton->width() / 2, adult->infoButton->height()));
        QCOMPARE(popover->geometry().top(), buttonBottom.y());
        QCOMPARE(popover->mapToGlobal(popover->arrowTip()).x(), buttonBottom.x());
        auto* text = popover->findChild<QLabel*>(QStringLiteral("adultInfoText"));
        QVERIFY(text && text->text().contains(QStringLiteral("adult")));
        popover->close();
    }

    void promotionAndHelpButtonsOpenTheirAddresses()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        const auto states = [&] {
            std::vector<CheckState> s;
            for (const auto& c : d.list())
                s.push_back(c->check);
            return s;
        };
        const auto before = states();
        Desktop::click(d.cell(d.promotionRow())->scanButton);
        QCOMPARE(d.workspace.opened, std::vector<std::string>{adwareStorePageAddress});
        QCOMPARE(states(), before);
        QVERIFY(d.scanDone());
        Desktop::click(v.helpButton);
        QCOMPARE(d.workspace.opened.size(), std::size_t(2));
        QCOMPARE(d.workspace.opened.back(), std::string(SWEEPORA_HELP_PAGE_ADDRESS));
    }
};

QTEST_MAIN(ToolsViewTest)
#include "ToolsViewTest.moc"
