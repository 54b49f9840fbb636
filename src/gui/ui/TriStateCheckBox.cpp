#include "gui/ui/TriStateCheckBox.h"

#include "gui/ui/KeyboardUse.h"

namespace sweepora::gui {

TriStateCheckBox::TriStateCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(true);
    // Reached with Tab, toggled with Space or Return.
    setFocusPolicy(Qt::StrongFocus);
    activateOnReturn(this);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 17px; height: 17px; }"));
}

QString checkStateText(int state)
{
    return state == 1 ? QStringLiteral("ticked") : state == -1 ? QStringLiteral("partly ticked") : QStringLiteral("not ticked");
}

void TriStateCheckBox::setState(int state)
{
    setCheckState(state == 1 ? Qt::Checked : state == -1 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int TriStateCheckBox::state() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return -1;
    default:
        return 0;
    }
}

void TriStateCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace sweepora::gui
