#pragma once
// A one-line label that ends in "…" when its text is wider than the label, so that a long
// description is never cut off mid-letter.

#include <QLabel>

namespace sweepora::gui {

class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sweepora::gui
