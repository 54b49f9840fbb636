#pragma once
// A three-state check box that a click turns on when it was off or mixed, and off when it
// was on; the mixed state is only ever set from the records.

#include "core/model/ScanRecords.h"

#include <QCheckBox>

namespace sweepora::gui {

// "ticked", "partly ticked" or "not ticked".
[[nodiscard]] QString checkStateText(CheckState state);

class TriStateCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit TriStateCheckBox(QWidget* parent = nullptr);

    void setState(CheckState state);
    [[nodiscard]] CheckState state() const;

protected:
    void nextCheckState() override;
};

} // namespace sweepora::gui
