#pragma once
// Tables take part in dragging the window: a press on a table's empty area (below or beside
// its rows) may start a window move; a press on a row selects it as usual.

class QPoint;
class QWidget;

namespace sweepora::gui {

struct MovableTableView {
    // True when widget is the viewport of an item view and pos (viewport coordinates)
    // is not on any row.
    [[nodiscard]] static bool mouseDownCanMoveWindow(const QWidget* widget, const QPoint& pos);
};

} // namespace sweepora::gui
