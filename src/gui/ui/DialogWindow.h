#pragma once
// Dialogs belong to a window of the program: each is a child of it, so the window manager
// keeps it above that window and gives it no task-bar entry of its own. Alerts and panels
// draw their own edge and have no title bar: some window managers (openbox) put minimise
// and maximise buttons on every titled window, whatever the window asks for.

class QWidget;

namespace sweepora::gui {

enum class DialogFrame {
    Own,     // alerts and panels: no title bar, a drawn edge
    Titled,  // a large resizable dialog (the folder picker): the window manager's frame
};

// Makes dialog a dialog of parent (see above); call it before the dialog is first shown.
void makeDialogOf(QWidget* dialog, QWidget* parent, DialogFrame frame = DialogFrame::Own);
// The window a dialog asked for now belongs to: the active modal dialog or window, else the
// first shown top-level window that is no dialog; null when nothing is shown.
[[nodiscard]] QWidget* dialogParent();

} // namespace sweepora::gui
