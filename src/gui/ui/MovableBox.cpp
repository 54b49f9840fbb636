#include "gui/ui/MovableBox.h"

#include <QFrame>
#include <QGroupBox>

namespace sweepora::gui {

bool MovableBox::mouseDownCanMoveWindow(const QWidget* widget, const QPoint& pos)
{
    if (!widget)
        return false;
    // Only boxes themselves: QFrame's many subclasses (labels, scroll areas, tables) are
    // controls of their own.
    const bool box = qobject_cast<const QGroupBox*>(widget) != nullptr ||
                     widget->metaObject() == &QFrame::staticMetaObject;
    return box && widget->childAt(pos) == nullptr;
}

} // namespace sweepora::gui
