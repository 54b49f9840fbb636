#pragma once
// A three-state check box that a click turns on when it was off or mixed, and off when it
// was on; the mixed state is only ever set from the records.

#include <QCheckBox>

namespace sweepora::gui {

// "ticked", "partly ticked" or "not ticked", for 1, -1 and 0.
[[nodiscard]] QString checkStateText(int state);

class TriStateCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit TriStateCheckBox(QWidget* parent = nullptr);

    // 1 on, 0 off, -1 mixed.
    void setState(int state);
    [[nodiscard]] int state() const;

protected:
    void nextCheckState() override;
};

} // namespace sweepora::gui
