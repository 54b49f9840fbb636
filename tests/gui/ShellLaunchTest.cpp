// The desktop application with its shell plugged in, on empty settings: the first start asks
// for the home folder, the pick opens the main window, the next start goes straight to it;
// the settings are applied and the login item written.

#include "core/system/SystemLog.h"
#include "core/scan/ScanDriver.h"
#include "gui/app/AppDelegate.h"
#include "gui/app/AccessWindow.h"
#include "gui/ui/ToolsViewController.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sweepora;
using namespace sweepora::gui;

namespace {

AccessWindow* accessWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* access = qobject_cast<AccessWindow*>(w); access && access->isVisible())
            return access;
    return nullptr;
}

} // namespace

class ShellLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    test::TempVolume volume_{"alice"};
    test::RecordingWorkspace workspace_;
    CapturingLog log_;

    std::unique_ptr<AppDelegate> launch()
    {
        DesktopOptions options;
        options.root = volume_.root();
        options.user = "alice";
        options.workspace = &workspace_;
        options.log = &log_;
        options.confirm = [](const std::string&, const std::string&) { return false; };
        auto app = std::make_unique<AppDelegate>(std::move(options));
        app->installShell();
        app->applicationDidFinishLaunching();
        return app;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.filePath("config").toLocal8Bit());
        qputenv("XDG_STATE_HOME", config_.filePath("state").toLocal8Bit());
        volume_.install("/Applications/Safari.app");
        volume_.writeSized("Library/Safari/History.db", 4096);
    }

    void firstStartAsksThenTheNextGoesStraightToTheMainWindow()
    {
        {
            auto app = launch();
            AccessWindow* access = accessWindow();
            QVERIFY2(access, "no stored grant: the access window comes first");
            // The program's icon, not a generic one, on its windows and dialogs.
            QVERIFY(!QApplication::windowIcon().isNull());
            QCOMPARE(access->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
            QCOMPARE(AppDelegate::makeAlert("informative", "message", access)->windowIcon().cacheKey(),
                     QApplication::windowIcon().cacheKey());
            QVERIFY(!app->window());
            QVERIFY2(!app->fileManager().isGranted(volume_.home("Library/Safari/History.db")),
                     "without a grant nothing may be removed");

            access->confirmAccessPicked(QString::fromStdString(volume_.volume().homeUrl()));
            QVERIFY(!app->window());  // the swap comes a moment later
            QTRY_VERIFY_WITH_TIMEOUT(app->window() && app->window()->isVisible(), 3000);
            QTRY_VERIFY_WITH_TIMEOUT(!accessWindow(), 3000);
            QCOMPARE(app->window()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
            QVERIFY(app->fileManager().isGranted(volume_.home("Library/Safari/History.db")));
            QTRY_VERIFY_WITH_TIMEOUT(app->toolsViewController()->driver().scanningDone(), 5000);
            QVERIFY(!app->toolsViewController()->availableApps().empty());

            // The settings were applied: first-start values stored, the login item written,
            // the settings box shown in place of the refresh button.
            QTRY_VERIFY_WITH_TIMEOUT(app->toolsViewController()->settingsBox->isVisible(), 3000);
            QVERIFY(!app->toolsViewController()->btnRefresh->isVisible());
            QFile entry(config_.filePath("config/autostart/co.quillmere.SweeporaHelper.desktop"));
            QVERIFY(entry.open(QIODevice::ReadOnly));
            // Started at login, the helper opens this volume for this login.
            const QByteArray exec = entry.readAll();
            QVERIFY2(exec.contains(" --root " + QByteArray::fromStdString(volume_.root()) + " --user alice --layout mac\n"),
                     exec.constData());
        }
        {
            auto app = launch();
            QVERIFY2(app->window() && app->window()->isVisible(), "the stored grant resolves: no question");
            QVERIFY(!accessWindow());
            QVERIFY(app->fileManager().isGranted(volume_.home("Library/Safari/History.db")));
            QTRY_VERIFY_WITH_TIMEOUT(app->toolsViewController()->driver().scanningDone(), 5000);
        }
    }
};

QTEST_MAIN(ShellLaunchTest)
#include "ShellLaunchTest.moc"
