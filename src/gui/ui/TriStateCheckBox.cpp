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

QString checkStateText(CheckState state)
{
    return state == CheckState::Ticked  ? QStringLiteral("ticked")
           : state == CheckState::Mixed ? QStringLiteral("partly ticked")
                                        : QStringLiteral("not ticked");
}

void TriStateCheckBox::setState(CheckState state)
{
    setCheckState(state == CheckState::Ticked  ? Qt::Checked
                  : state == CheckState::Mixed ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
}

CheckState TriStateCheckBox::state() const
{
    switch (checkState()) {
    case Qt::Checked:
        return CheckState::Ticked;
    case Qt::PartiallyChecked:
        return CheckState::Mixed;
    default:
        return CheckState::Unticked;
    }
}

void TriStateCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace sweepora::gui
