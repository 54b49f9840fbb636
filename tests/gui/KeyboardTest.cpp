// The main window with the keyboard alone: Tab reaches every check box and button of the
// table in reading order, Space and Return tick and open, the details panel keeps Tab inside
// itself and closes with Escape as Done; screen readers get each category's name and state.
// And the footer keeps the settings whole whatever the status line says.

#include "DesktopFixture.h"

#include "core/system/LoginItems.h"
#include "core/system/UserDefaults.h"
#include "gui/app/SettingsBox.h"
#include "gui/app/SettingsController.h"
#include "gui/app/StatusMenu.h"

#include <QAccessible>
#include <QCheckBox>
#include <QTemporaryDir>

#include <vector>

using namespace sweepora;
using namespace sweepora::gui;
using namespace sweepora::gui::test;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), key, modifiers);
}

// Every widget Tab stops at, starting after `from`, until the round comes back to it.
std::vector<QWidget*> tabRound(QWidget* from, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    from->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> round;
    for (int i = 0; i < 200; ++i) {
        press(Qt::Key_Tab, modifiers);
        if (focused() == from)
            break;
        round.push_back(focused());
    }
    return round;
}

// The table's controls in reading order: each row's check box, then its buttons as shown.
std::vector<QWidget*> rowControls(Desktop& d)
{
    std::vector<QWidget*> out;
    for (int row = 0; row < static_cast<int>(d.list().size()); ++row) {
        ToolsCell* c = d.cell(row);
        for (QWidget* w : std::initializer_list<QWidget*>{c->checkBox, c->infoButton, c->detailsButton, c->scanButton})
            if (w->isVisible() && w->isEnabled())
                out.push_back(w);
    }
    return out;
}

QString accessibleName(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void tabReachesEveryControlOfTheTableInReadingOrder()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        QVERIFY(QTest::qWaitForWindowActive(d.app->window()));

        std::vector<QWidget*> expected = rowControls(d);
        expected.push_back(v.btnRefresh);
        expected.push_back(v.keepListButton);
        expected.push_back(v.forgetSiteButton);
        expected.push_back(v.removeButton);
        // The header reads Rescan, then Help.
        expected.push_back(v.rescanButton);
        QCOMPARE(tabRound(v.helpButton), expected);

        // Shift+Tab goes the same way back.
        std::vector<QWidget*> back(expected.rbegin(), expected.rend());
        QCOMPARE(tabRound(v.helpButton, Qt::ShiftModifier), back);
    }

    void spaceAndReturnTickAndOpen()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        QVERIFY(QTest::qWaitForWindowActive(d.app->window()));
        ToolsCell* safari = d.cell("Safari");
        QCOMPARE(accessibleName(safari->checkBox), QStringLiteral("Safari"));
        QCOMPARE(accessibleName(safari->detailsButton), QStringLiteral("Details of Safari"));

        safari->checkBox->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(d.list()[d.rowOf("Safari")]->check, CheckState::Unticked);
        QVERIFY(!QAccessible::queryAccessibleInterface(safari->checkBox)->state().checked);
        QCOMPARE(safari->checkBox->accessibleDescription(), QStringLiteral("not ticked, ") + safari->sizeText->text());
        press(Qt::Key_Return);
        QCOMPARE(d.list()[d.rowOf("Safari")]->check, CheckState::Ticked);
        QVERIFY(QAccessible::queryAccessibleInterface(safari->checkBox)->state().checked);

        safari->detailsButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QVERIFY(d.view().selectionView->isVisible());
        QCOMPARE(d.view().toolsSelectedDic()->name, std::string("Safari"));

        // Return on Remove asks, as a click does (answered No here).
        press(Qt::Key_Escape);
        d.answer = false;
        d.view().removeButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_COMPARE(d.asked.size(), std::size_t(1));
    }

    void theDetailsPanelKeepsTabInsideAndClosesWithEscape()
    {
        Desktop d;
        QVERIFY(d.waitForScan());
        QVERIFY(QTest::qWaitForWindowActive(d.app->window()));
        auto& v = d.view();
        ToolsCell* safari = d.cell("Safari");
        safari->detailsButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QVERIFY(v.selectionView->isVisible());

        // The focus starts on the first item; Tab goes round the items and Done only.
        const int items = static_cast<int>(v.toolsSelectedDic()->items.size());
        QCOMPARE(focused(), static_cast<QWidget*>(d.detailsCell(0)->checkBox));
        std::vector<QWidget*> expected;
        for (int row = 1; row < items; ++row)
            if (d.detailsCell(row)->checkBox->isEnabled())
                expected.push_back(d.detailsCell(row)->checkBox);
        expected.push_back(v.selectionView->doneButton);
        QCOMPARE(tabRound(d.detailsCell(0)->checkBox), expected);
        QCOMPARE(accessibleName(d.detailsCell(0)->checkBox),
                 QString::fromStdString(v.toolsSelectedDic()->items[0]->name));

        // Space unticks the first item, Return ticks the second back and forth; Escape is Done.
        d.detailsCell(0)->checkBox->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(v.toolsSelectedDic()->items[0]->check, CheckState::Unticked);
        QVERIFY2(v.selectionView->isVisible(), "Return on a check box toggles it, it does not close the panel");
        d.detailsCell(1)->checkBox->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QCOMPARE(v.toolsSelectedDic()->items[1]->check, CheckState::Ticked);
        QVERIFY(v.selectionView->isVisible());
        QCOMPARE(d.list()[d.rowOf("Safari")]->check, CheckState::Ticked);  // unchanged until Done

        press(Qt::Key_Escape);
        QVERIFY(!v.selectionView->isVisible());
        QCOMPARE(d.list()[d.rowOf("Safari")]->check, CheckState::Mixed);
        QCOMPARE(safari->checkBox->accessibleDescription().left(13), QStringLiteral("partly ticked"));
        QVERIFY(QAccessible::queryAccessibleInterface(safari->checkBox)->state().checkStateMixed);
        QCOMPARE(focused(), static_cast<QWidget*>(safari->detailsButton));

        // Return on Done closes it too.
        press(Qt::Key_Return);
        QVERIFY(v.selectionView->isVisible());
        v.selectionView->doneButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QVERIFY(!v.selectionView->isVisible());
    }

    void theFooterKeepsTheSettingsWholeAtEveryStatusText()
    {
        QTemporaryDir config;
        Desktop d;
        QVERIFY(d.waitForScan());
        auto& v = d.view();
        InMemoryUserDefaults defaults;
        XdgAutostartLoginItems loginItems("/usr/bin/SweeporaHelper", config.filePath("autostart").toStdString());
        StatusMenu menu;
        menu.setupMenu();
        SettingsController controller(defaults, loginItems, menu, {});
        auto* box = new SettingsBox(controller, Qt::Horizontal);
        v.settingsBox->layout()->addWidget(box);
        v.reloadSettingsUI();
        // A further footer button, as a feature of its own would add.
        auto* extra = new QPushButton(QStringLiteral("Keep list…"));
        v.addFooterButton(extra);

        const QString texts[] = {
            QStringLiteral("Scanning for privacy data…"),
            QStringLiteral("Removing the selected data…"),
            QString(300, QLatin1Char('W')),
        };
        for (const QString& text : texts) {
            v.statusText->setText(text);
            QApplication::processEvents();
            v.layout()->activate();
            for (QCheckBox* check : {box->checkRealTimeScan(), box->checkRunOnStart(), box->checkHideDock()}) {
                QVERIFY2(check->isVisible(), qPrintable(check->text()));
                QVERIFY2(check->width() >= check->sizeHint().width(), qPrintable(check->text() + " at " + text.left(40)));
            }
            auto rectOf = [&v](QWidget* w) { return QRect(w->mapTo(&v, QPoint()), w->size()); };
            const QRect status = rectOf(v.statusText);
            QVERIFY2(!status.intersects(rectOf(box)), "the settings keep a row of their own");
            QVERIFY2(status.right() < rectOf(extra).left(), "the status text ends before the buttons");
            QVERIFY(rectOf(extra).right() < rectOf(v.removeButton).left());
            QVERIFY(rectOf(v.removeButton).right() <= v.width());
            QVERIFY(rectOf(box).right() <= v.width());
        }
        // The new button joins Tab's round before Remove, which ends the footer.
        const auto round = tabRound(v.helpButton);
        const auto at = std::find(round.begin(), round.end(), static_cast<QWidget*>(extra));
        QVERIFY(at != round.end());
        const auto remove = std::find(round.begin(), round.end(), static_cast<QWidget*>(v.removeButton));
        QVERIFY(at < remove);
        QCOMPARE(remove + 1, round.end() - 1);  // then only the header's Rescan
        QCOMPARE(round.back(), static_cast<QWidget*>(v.rescanButton));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
