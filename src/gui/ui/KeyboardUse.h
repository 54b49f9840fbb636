#pragma once
// Keyboard use of the views: the reading order that Tab follows, and Return on a button.

#include <vector>

class QAbstractButton;
class QWidget;

namespace sweepora::gui {

// The widgets below root that Tab stops at, in reading order: the order of root's layouts
// (rows top to bottom, each row left to right), a scroll area's content where the area
// stands. Hidden and disabled widgets are included; Tab skips them by itself.
[[nodiscard]] std::vector<QWidget*> tabStopsInReadingOrder(QWidget* root);
// Chains root's tab stops in reading order.
void setTabOrderInReadingOrder(QWidget* root);
// Moves the focus to the next (or previous) tab stop below root that can take it, round the
// end; false when none can. A tab stop inside a scroll area is scrolled into view.
bool focusNextTabStop(QWidget* root, bool next);
// Return and Enter press the button (a check box toggles), as Space does.
void activateOnReturn(QAbstractButton* button);

} // namespace sweepora::gui
