#include "core/settings/SettingsModel.h"

namespace sweepora {

void SettingsModel::store(const char* key, bool value)
{
    defaults_.setBool(key, value);
    defaults_.synchronize();
}

void SettingsModel::applyStoredSettings()
{
    isRealTimeProtectionON_ = defaults_.boolForKey(SettingsKeys::RealTimeScanONOFF).value_or(true);
    runOnStart_ = defaults_.boolForKey(SettingsKeys::kIsRunOnStart).value_or(true);
    store(SettingsKeys::kIsRunOnStart, runOnStart_);
    dockIcon_ = defaults_.boolForKey(SettingsKeys::IsDockIcon).value_or(false);
    store(SettingsKeys::IsDockIcon, dockIcon_);
    // The sweep's key stays absent until the user switches it: an absent key means "on".
}

bool SettingsModel::toggleRealTimeScan()
{
    setRealTimeScan(!isRealTimeProtectionON_);
    return isRealTimeProtectionON_;
}

void SettingsModel::setRealTimeScan(bool on)
{
    isRealTimeProtectionON_ = on;
    store(SettingsKeys::RealTimeScanONOFF, on);
}

void SettingsModel::setRunOnStart(bool on)
{
    runOnStart_ = on;
    store(SettingsKeys::kIsRunOnStart, on);
}

void SettingsModel::setHideDockBox(bool hideBoxOn)
{
    dockIcon_ = !hideBoxOn;
    store(SettingsKeys::IsDockIcon, dockIcon_);
}

TimerAction SettingsModel::realTimeScanning(bool start) const
{
    if (!start)
        return TimerAction::Stop;
    return isRealTimeProtectionON_ ? TimerAction::Restart : TimerAction::Keep;
}

std::string SettingsModel::realTimeMenuTitle(bool on)
{
    return std::string("Real-time Scan ") + (on ? "Enabled" : "Disabled");
}

std::string SettingsModel::loginItemErrorText(bool enabling)
{
    return enabling ? "Error in setting at start at login" : "Error in removing from start at login";
}

} // namespace sweepora
