#include "gui/ui/MovableTableView.h"

#include <QAbstractItemView>

namespace sweepora::gui {

bool MovableTableView::mouseDownCanMoveWindow(const QWidget* widget, const QPoint& pos)
{
    if (!widget)
        return false;
    const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
    if (!view || view->viewport() != widget)
        return false;
    return !view->indexAt(pos).isValid();
}

} // namespace sweepora::gui
