// The window on a Linux home: its subtitle names this computer's home, and the scan shows the
// home's own browsers; on a macOS volume the subtitle names the volume.

#include "gui/app/AppDelegate.h"
#include "gui/ui/ToolsViewController.h"
#include "support/TempLinuxHome.h"
#include "support/TestDoubles.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

using namespace sweepora;
using namespace sweepora::gui;

class LinuxHomeWindowTest : public QObject {
    Q_OBJECT

    // The application on a volume, its window shown and its first scan done.
    static std::unique_ptr<AppDelegate> launch(DesktopOptions options, sweepora::test::RecordingWorkspace& workspace,
                                               CapturingLog& log)
    {
        options.workspace = &workspace;
        options.log = &log;
        options.confirm = [](const std::string&, const std::string&) { return true; };
        auto app = std::make_unique<AppDelegate>(std::move(options));
        app->applicationDidFinishLaunching();
        if (!QTest::qWaitForWindowExposed(app->window()))
            return nullptr;
        auto& driver = app->toolsViewController()->driver();
        if (!QTest::qWaitFor([&] { return driver.scanningDone() && !driver.isScanRunningForDetails(); }, 5000))
            return nullptr;
        return app;
    }

    static QString subtitleOf(AppDelegate& app)
    {
        auto* label = app.toolsViewController()->findChild<QLabel*>(QStringLiteral("subtitle"));
        return label ? label->toolTip() : QString();
    }

private slots:
    void theSubtitleNamesThisComputerAndTheScanItsBrowsers()
    {
        sweepora::test::TempLinuxHome home;
        home.write(".config/chromium/Local State", R"({"profile": {"info_cache": {"Default": {"name": "Me"}}}})");
        home.writeSized(".config/chromium/Default/Cookies", 4096);
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        DesktopOptions options;
        options.volume = home.volume();
        auto app = launch(std::move(options), workspace, log);
        QVERIFY(app);
        QCOMPARE(subtitleOf(*app), QString::fromStdString("This computer (" + home.home() + ")"));
        QStringList names;
        for (const auto& category : app->toolsViewController()->availableApps())
            names << QString::fromStdString(category->name);
        QVERIFY2(names.contains(QStringLiteral("Chromium")), qPrintable(names.join(", ")));
        QVERIFY(!names.contains(QStringLiteral("Safari")));
    }

    void theSubtitleNamesTheMacVolume()
    {
        sweepora::test::TempVolume volume;
        sweepora::test::RecordingWorkspace workspace;
        CapturingLog log;
        DesktopOptions options;
        options.root = volume.root();
        options.user = volume.volume().user();
        auto app = launch(std::move(options), workspace, log);
        QVERIFY(app);
        QCOMPARE(subtitleOf(*app), QString::fromStdString("macOS volume at " + volume.root()));
    }
};

QTEST_MAIN(LinuxHomeWindowTest)
#include "LinuxHomeWindowTest.moc"
