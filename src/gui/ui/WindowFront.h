#pragma once
// Brings a top-level window back to the user: out of the minimised state, shown, raised and
// activated. A plain show() leaves a minimised (iconic) window where it is.

class QWidget;

namespace sweepora::gui {

void bringToFront(QWidget* window);

} // namespace sweepora::gui
