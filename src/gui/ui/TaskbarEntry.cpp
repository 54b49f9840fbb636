#include "gui/ui/TaskbarEntry.h"

#include "gui/ui/X11Window.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace sweepora::gui {

namespace {

constexpr const char* kSkipProperty = "sweeporaSkipsTaskbar";

void apply(QWidget* window, bool mapped)
{
    if (!x11::available())
        return;
    const bool skip = skipsTaskbar(window);
    const std::uint32_t skipTaskbar = x11::atom("_NET_WM_STATE_SKIP_TASKBAR");
    const std::uint32_t skipPager = x11::atom("_NET_WM_STATE_SKIP_PAGER");
    if (mapped) {
        // The window manager owns a mapped window's state: it is asked (1 add, 0 remove;
        // the last word says an application asks).
        x11::sendToWindowManager(window, "_NET_WM_STATE", {skip ? 1u : 0u, skipTaskbar, skipPager, 1u, 0u});
        return;
    }
    // A window about to be mapped: its own property, which the window manager reads when it
    // maps it (Qt adds its own atoms to what it finds there).
    auto atoms = x11::atoms(window, "_NET_WM_STATE");
    std::erase_if(atoms, [&](std::uint32_t a) { return a == skipTaskbar || a == skipPager; });
    if (skip)
        atoms.insert(atoms.end(), {skipTaskbar, skipPager});
    x11::setAtoms(window, "_NET_WM_STATE", atoms);
}

// Writes the state again just before every show, when the window is about to be mapped.
class ReapplyOnShow final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            apply(static_cast<QWidget*>(watched), false);
        return false;
    }
};

} // namespace

void setSkipsTaskbar(QWidget* window, bool skip)
{
    if (!window)
        return;
    const bool known = window->property(kSkipProperty).isValid();
    if (known && skipsTaskbar(window) == skip)
        return;
    window->setProperty(kSkipProperty, skip);
    if (!known)
        window->installEventFilter(new ReapplyOnShow(window));
    // A window not shown yet gets the state from the filter when it is.
    if (window->isVisible())
        apply(window, true);
}

bool skipsTaskbar(const QWidget* window)
{
    return window && window->property(kSkipProperty).toBool();
}

} // namespace sweepora::gui
