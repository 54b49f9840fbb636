#pragma once
// Boxes take part in dragging the window: a press on the background of a QGroupBox or a
// plain QFrame (not on one of its controls) may start a window move.

class QPoint;
class QWidget;

namespace sweepora::gui {

struct MovableBox {
    // True when a press at pos (widget coordinates) lands on a box's own background.
    [[nodiscard]] static bool mouseDownCanMoveWindow(const QWidget* widget, const QPoint& pos);
};

} // namespace sweepora::gui
