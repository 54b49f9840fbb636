#include "gui/ui/WindowFront.h"

#include <QWidget>

namespace sweepora::gui {

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    if (window->windowState() & Qt::WindowMinimized)
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace sweepora::gui
