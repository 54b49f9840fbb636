#pragma once
// The three user settings (hourly sweep, start at login, Dock icon): their stored keys, the
// first-start defaults, what each toggle stores, and what the hourly timer does on a switch.

#include "core/system/UserDefaults.h"

#include <chrono>
#include <string>

namespace sweepora {

// Keys of the user defaults the program keeps.
struct SettingsKeys {
    static constexpr const char* RealTimeScanONOFF = "RealTimeScanONOFF";
    static constexpr const char* kIsRunOnStart = "kIsRunOnStart";
    static constexpr const char* IsDockIcon = "IsDockIcon";
    static constexpr const char* SaveDirectory = "SaveDirectory";
    static constexpr const char* SaveDirectoryForHD = "SaveDirectoryForHD";
};

// Posted after every status change so that the main view can refresh its check boxes.
inline constexpr const char* MakeStatusChangesNoti = "MakeStatusChangesNoti";
// The login-item helper's identifier; its autostart entry is named after it.
inline constexpr const char* LoginHelperIdentifier = "co.quillmere.SweeporaHelper";

// What the real-time timer must do after a call of realTimeScanning.
enum class TimerAction {
    Keep,     // nothing changes
    Restart,  // drop any running timer and start a fresh hour
    Stop,     // drop any running timer
};

class SettingsModel {
public:
    static constexpr std::chrono::seconds realTimeInterval{3600};

    explicit SettingsModel(UserDefaults& defaults) : defaults_(defaults) {}

    // The settings application of the main view: reads the three keys with their defaults
    // (sweep on, start at login on, no Dock icon) and writes back the two login/Dock values.
    void applyStoredSettings();

    // The status menu's switch: flips the sweep and stores it. Returns the new value.
    bool toggleRealTimeScan();
    // The real-time check box: the sweep follows the box, and is stored.
    void setRealTimeScan(bool on);
    // The run-at-start check box.
    void setRunOnStart(bool on);
    // The hide-Dock check box: the Dock icon shows when the box is off.
    void setHideDockBox(bool hideBoxOn);

    // realTimeScanning: switching on while the sweep is off does nothing.
    [[nodiscard]] TimerAction realTimeScanning(bool start) const;

    [[nodiscard]] bool isRealTimeProtectionON() const { return isRealTimeProtectionON_; }
    [[nodiscard]] bool runOnStart() const { return runOnStart_; }
    [[nodiscard]] bool dockIcon() const { return dockIcon_; }
    [[nodiscard]] bool hideDockBoxChecked() const { return !dockIcon_; }

    // "Real-time Scan Enabled" / "Real-time Scan Disabled".
    [[nodiscard]] std::string realTimeMenuTitle() const { return realTimeMenuTitle(isRealTimeProtectionON_); }
    [[nodiscard]] static std::string realTimeMenuTitle(bool on);
    // The informative text of the "Error" alert when the login item could not be changed.
    [[nodiscard]] static std::string loginItemErrorText(bool enabling);

private:
    void store(const char* key, bool value);

    UserDefaults& defaults_;
    // All off until the settings application has run.
    bool isRealTimeProtectionON_ = false;
    bool runOnStart_ = false;
    bool dockIcon_ = false;
};

} // namespace sweepora
