#pragma once
// Dialogs belong to a window of the program: each is a child of it, so the window manager
// keeps it above that window and gives it no task-bar entry of its own, and it has a title
// and a close button but no minimise or maximise button.

class QWidget;

namespace sweepora::gui {

// Makes dialog a dialog of parent (see above); call it before the dialog is first shown.
void makeDialogOf(QWidget* dialog, QWidget* parent);
// The window a dialog asked for now belongs to: the active modal dialog or window, else the
// first shown top-level window that is no dialog; null when nothing is shown.
[[nodiscard]] QWidget* dialogParent();

} // namespace sweepora::gui
