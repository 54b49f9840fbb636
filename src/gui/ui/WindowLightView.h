#pragma once
// The strip with the red, yellow and green window buttons of a borderless window. Entering
// and leaving it posts "MouseEnter" and "MouseExit"; red closes the window, which hides it
// (the program keeps running), yellow minimises it, green is disabled.

#include "gui/ui/WindowButton.h"

#include <QWidget>

namespace sweepora::gui {

class WindowLightView : public QWidget {
    Q_OBJECT
public:
    explicit WindowLightView(QWidget* parent = nullptr);

    [[nodiscard]] WindowButton* red() const { return red_; }
    [[nodiscard]] WindowButton* yellow() const { return yellow_; }
    [[nodiscard]] WindowButton* green() const { return green_; }

    void quitApp();
    void minimizeApp();
    void zoomApp();

    // A button's frame given with the origin at the strip's lower-left corner, as the
    // buttons' frames are, in this widget's (top-left) coordinates.
    [[nodiscard]] QRect frameFromLowerLeft(int x, int y, int width, int height) const;

    [[nodiscard]] QSize sizeHint() const override { return {64, 22}; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupView();
    void placeButtons();

    WindowButton* red_ = nullptr;
    WindowButton* yellow_ = nullptr;
    WindowButton* green_ = nullptr;
};

} // namespace sweepora::gui
