#pragma once
// An anchored pop-up with an arrow: a frameless white panel that opens below a control with
// its arrow pointing up at it, and closes by the pop-up rules (a click outside, Escape).

#include <QWidget>

namespace sweepora::gui {

class PopoverWidget final : public QWidget {
    Q_OBJECT
public:
    explicit PopoverWidget(QWidget* content, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    // Shows the pop-up below the anchor's bounds, the arrow's tip at the anchor's bottom centre.
    void showRelativeTo(QWidget* anchor);
    [[nodiscard]] QPoint arrowTip() const;  // in the pop-up's own coordinates

    static constexpr int kArrowHeight = 9;
    static constexpr int kArrowHalfWidth = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor color_ = Qt::white;
    int arrowX_ = 0;
};

} // namespace sweepora::gui
