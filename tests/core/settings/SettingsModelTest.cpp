#include "core/settings/SettingsModel.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(SettingsModel, AllOffUntilApplied)
{
    InMemoryUserDefaults defaults;
    SettingsModel model(defaults);
    EXPECT_FALSE(model.isRealTimeProtectionON());
    EXPECT_FALSE(model.runOnStart());
    EXPECT_FALSE(model.dockIcon());
}

TEST(SettingsModel, FirstStartDefaultsAndWhatTheyStore)
{
    InMemoryUserDefaults defaults;
    SettingsModel model(defaults);
    model.applyStoredSettings();
    EXPECT_TRUE(model.isRealTimeProtectionON());
    EXPECT_TRUE(model.runOnStart());
    EXPECT_FALSE(model.dockIcon());
    EXPECT_TRUE(model.hideDockBoxChecked());
    EXPECT_EQ(defaults.boolForKey("kIsRunOnStart"), true);
    EXPECT_EQ(defaults.boolForKey("IsDockIcon"), false);
    EXPECT_EQ(defaults.boolForKey("RealTimeScanONOFF"), std::nullopt) << "the sweep's key is not written back";
    EXPECT_EQ(defaults.synchronizations, 2);
}

TEST(SettingsModel, StoredValuesWin)
{
    struct Case {
        bool realTime, runOnStart, dock;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, true}}) {
        InMemoryUserDefaults defaults;
        defaults.setBool("RealTimeScanONOFF", c.realTime);
        defaults.setBool("kIsRunOnStart", c.runOnStart);
        defaults.setBool("IsDockIcon", c.dock);
        SettingsModel model(defaults);
        model.applyStoredSettings();
        EXPECT_EQ(model.isRealTimeProtectionON(), c.realTime);
        EXPECT_EQ(model.runOnStart(), c.runOnStart);
        EXPECT_EQ(model.dockIcon(), c.dock);
        EXPECT_EQ(model.hideDockBoxChecked(), !c.dock);
    }
}

TEST(SettingsModel, EachToggleStoresItsKeyAndSynchronises)
{
    InMemoryUserDefaults defaults;
    SettingsModel model(defaults);
    model.applyStoredSettings();
    const int before = defaults.synchronizations;

    EXPECT_FALSE(model.toggleRealTimeScan());
    EXPECT_EQ(defaults.boolForKey("RealTimeScanONOFF"), false);
    EXPECT_TRUE(model.toggleRealTimeScan()) << "two flips return to the first state";
    EXPECT_EQ(defaults.boolForKey("RealTimeScanONOFF"), true);

    model.setRealTimeScan(false);
    EXPECT_EQ(defaults.boolForKey("RealTimeScanONOFF"), false);

    model.setRunOnStart(false);
    EXPECT_EQ(defaults.boolForKey("kIsRunOnStart"), false);
    EXPECT_FALSE(model.runOnStart());

    model.setHideDockBox(false);
    EXPECT_EQ(defaults.boolForKey("IsDockIcon"), true) << "the hide box off shows the Dock icon";
    EXPECT_TRUE(model.dockIcon());
    model.setHideDockBox(true);
    EXPECT_EQ(defaults.boolForKey("IsDockIcon"), false);

    EXPECT_EQ(defaults.synchronizations - before, 6);
}

TEST(SettingsModel, TimerSchedule)
{
    InMemoryUserDefaults defaults;
    SettingsModel model(defaults);
    EXPECT_EQ(SettingsModel::realTimeInterval.count(), 3600);
    EXPECT_EQ(model.realTimeScanning(true), TimerAction::Keep) << "switching on while the setting is off";
    EXPECT_EQ(model.realTimeScanning(false), TimerAction::Stop);
    model.applyStoredSettings();
    EXPECT_EQ(model.realTimeScanning(true), TimerAction::Restart);
    model.setRealTimeScan(false);
    EXPECT_EQ(model.realTimeScanning(true), TimerAction::Keep);
    EXPECT_EQ(model.realTimeScanning(false), TimerAction::Stop);
}

TEST(SettingsModel, Texts)
{
    EXPECT_EQ(SettingsModel::realTimeMenuTitle(true), "Real-time Scan Enabled");
    EXPECT_EQ(SettingsModel::realTimeMenuTitle(false), "Real-time Scan Disabled");
    EXPECT_EQ(SettingsModel::loginItemErrorText(true), "Error in setting at start at login");
    EXPECT_EQ(SettingsModel::loginItemErrorText(false), "Error in removing from start at login");
}

} // namespace
} // namespace sweepora
