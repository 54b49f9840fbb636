#pragma once
// The spinner of the main view (scanningIndicator): a ring of fading bars that turns while
// animating and is hidden when stopped.

#include <QTimer>
#include <QWidget>

namespace sweepora::gui {

class ProgressSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    [[nodiscard]] bool isAnimating() const { return timer_.isActive(); }
    [[nodiscard]] QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace sweepora::gui
