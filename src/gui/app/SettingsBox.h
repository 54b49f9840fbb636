#pragma once
// The main view's settings box: three check boxes for the hourly sweep, start at login and
// the task bar entry (the Dock icon), kept in step with the settings controller, in the words
// of the desktop it runs on.

#include "core/volume/Volume.h"
#include "core/selection/WindowWords.h"

#include <QGroupBox>

class QCheckBox;

namespace sweepora::gui {

class SettingsController;

class SettingsBox : public QGroupBox {
    Q_OBJECT
public:
    // Vertical: a titled box of its own; horizontal: one untitled row, for a footer.
    explicit SettingsBox(SettingsController& controller, Qt::Orientation orientation = Qt::Vertical,
                         QWidget* parent = nullptr, Layout layout = Layout::MacVolume);

    // Shows the controller's current settings (reloadSettingsUI's part for the boxes).
    void reloadSettingsUI();

    [[nodiscard]] QCheckBox* checkRealTimeScan() const { return checkRealTimeScan_; }
    [[nodiscard]] QCheckBox* checkRunOnStart() const { return checkRunOnStart_; }
    [[nodiscard]] QCheckBox* checkHideDock() const { return checkHideDock_; }

private:
    SettingsController& controller_;
    SettingsWords words_;
    QCheckBox* checkRealTimeScan_ = nullptr;
    QCheckBox* checkRunOnStart_ = nullptr;
    QCheckBox* checkHideDock_ = nullptr;
};

} // namespace sweepora::gui
