#pragma once
// The content of the adult-history pop-up: what the category removes, naming the browsers of
// the layout the window works on; and, with the settings the keep list is kept in, the switch
// that has a clean forget the sites of the addresses it removed as well.

#include "core/system/UserDefaults.h"
#include "core/volume/Volume.h"

#include <QCheckBox>
#include <QWidget>

namespace sweepora::gui {

class AdultHistoryInfoView final : public QWidget {
    Q_OBJECT
public:
    // Without settings there is no switch.
    explicit AdultHistoryInfoView(QWidget* parent = nullptr, Layout layout = Layout::MacVolume,
                                  UserDefaults* settings = nullptr);

    QCheckBox* forgetMatchedSites = nullptr;

protected:
    // The switch shows the stored setting each time the pop-up opens.
    void showEvent(QShowEvent* event) override;

private:
    UserDefaults* settings_;
};

} // namespace sweepora::gui
