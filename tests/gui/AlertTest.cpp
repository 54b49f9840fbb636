// The Yes/No confirmation alert: its texts and buttons, Return for "Yes", Escape for "No".

#include "core/system/NotificationCenter.h"
#include "gui/app/AppDelegate.h"
#include "gui/ui/BrowserView.h"
#include "gui/ui/BrowserWindow.h"
#include "gui/ui/TaskbarEntry.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace sweepora::gui;

class AlertTest : public QObject {
    Q_OBJECT

    // Presses a key in the alert once it is up, then returns what the alert answered.
    static int answerWith(Qt::Key key)
    {
        QTimer::singleShot(0, [key] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QTest::keyClick(QApplication::activeModalWidget(), key);
        });
        QWidget window;
        return AppDelegate::createAlertForInformativeText("Are you sure you want to erase selected privacy data?",
                                                          "Confirm", &window);
    }

private slots:
    void alertHasTheTextsAndTheTwoButtons()
    {
        auto alert = AppDelegate::makeAlert("Are you sure you want to erase selected privacy data?", "Confirm");
        QCOMPARE(alert->text(), QStringLiteral("Confirm"));
        QCOMPARE(alert->windowTitle(), QStringLiteral("Confirm"));
        QCOMPARE(alert->informativeText(), QStringLiteral("Are you sure you want to erase selected privacy data?"));
        const auto buttons = alert->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Yes"));
        QCOMPARE(alert->escapeButton()->text(), QStringLiteral("No"));
        QCOMPARE(alert->windowModality(), Qt::ApplicationModal);
        QVERIFY(!alert->parentWidget());  // never attached to a window
    }

    // Over a window the alert and the running-browsers panel are that window's dialogs: no
    // task-bar entry of their own, no title bar and so no minimise or maximise button.
    void alertsAndPanelsAreDialogsOfTheirWindow()
    {
        QWidget window;
        auto alert = AppDelegate::makeAlert("informative", "Confirm", &window);
        BrowserWindow panel(&window);
        for (QWidget* dialog : {static_cast<QWidget*>(alert.get()), static_cast<QWidget*>(&panel)}) {
            QCOMPARE(dialog->parentWidget(), &window);
            QVERIFY(dialog->isWindow());
            QCOMPARE(dialog->windowType(), Qt::Dialog);
            QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY2(dialog->windowFlags() & Qt::FramelessWindowHint, "no title bar a window manager could add them to");
            QVERIFY(skipsTaskbar(dialog));
        }
        QCOMPARE(alert->windowModality(), Qt::ApplicationModal);
        alert.reset();  // before its window
    }

    // Retry is drawn as the default and Return presses it, wherever the focus is in the panel;
    // the panel shows each browser's icon.
    void theRunningBrowsersPanelsReturnIsRetry()
    {
        QWidget window;
        window.resize(500, 400);
        window.show();
        BrowserWindow panel(&window);
        panel.contentView()->setBrowserList({{"Chromium", ""}, {"Firefox", ""}});
        int retries = 0;
        const auto token = sweepora::NotificationCenter::defaultCenter().addObserver("RefreshBrowser", [&retries] { ++retries; });
        panel.beginSheet();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        BrowserView* view = panel.contentView();
        QVERIFY(view->retry->isDefault());
        QVERIFY(!view->closeWindow->autoDefault());
        for (int row = 0; row < view->browserList->count(); ++row)
            QVERIFY(!view->browserList->item(row)->icon().isNull());
        for (QWidget* focus : std::initializer_list<QWidget*>{view->closeWindow, view->retry}) {
            focus->setFocus();
            const int before = retries;
            QTest::keyClick(focus, Qt::Key_Return);
            QCOMPARE(retries, before + 1);
            QVERIFY2(view->retry->isDefault(), "the button drawn as the default stays it");
        }
        QVERIFY(panel.isVisible());
        // Close is pressed by its own Space, or by Escape.
        view->closeWindow->setFocus();
        QTest::keyClick(view->closeWindow, Qt::Key_Space);
        QVERIFY(!panel.isVisible());
        QCOMPARE(retries, 2);
        sweepora::NotificationCenter::defaultCenter().removeObserver(token);
    }

    void returnAnswersYesAndEscapeAnswersNo()
    {
        QCOMPARE(answerWith(Qt::Key_Return), AppDelegate::kAlertFirstButtonReturn);
        QCOMPARE(answerWith(Qt::Key_Escape), AppDelegate::kAlertSecondButtonReturn);
    }
};

QTEST_MAIN(AlertTest)
#include "AlertTest.moc"
