#pragma once
// Whether a top-level window has an entry of its own in the task bar and the pager. On X11
// that is the window's _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: written on
// the window while it is not mapped, asked of the window manager while it is. The window
// manager drops the state when a window is hidden, so it is written again at every show.
// On other platforms the wish is only recorded.

class QWidget;

namespace sweepora::gui {

void setSkipsTaskbar(QWidget* window, bool skip);
[[nodiscard]] bool skipsTaskbar(const QWidget* window);

} // namespace sweepora::gui
