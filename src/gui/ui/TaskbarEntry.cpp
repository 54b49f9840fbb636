#include "gui/ui/TaskbarEntry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sweepora::gui {

namespace {

constexpr const char* kSkipProperty = "sweeporaSkipsTaskbar";

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct StateAtoms {
    xcb_atom_t state, skipTaskbar, skipPager;
};

StateAtoms stateAtoms(xcb_connection_t* c)
{
    return {atom(c, "_NET_WM_STATE"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

// A window that is not mapped: the state is its own property, which the window manager reads
// when it maps the window (Qt adds its own atoms to what it finds there).
void writeUnmappedState(xcb_connection_t* c, xcb_window_t window, bool skip)
{
    const StateAtoms a = stateAtoms(c);
    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(c, 0, window, a.state, XCB_ATOM_ATOM, 0, 1024);
    if (std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c, cookie, nullptr), &std::free);
        reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    std::erase_if(atoms, [&](xcb_atom_t x) { return x == a.skipTaskbar || x == a.skipPager; });
    if (skip)
        atoms.insert(atoms.end(), {a.skipTaskbar, a.skipPager});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
}

// A mapped window: the window manager owns the state and is asked to change it.
void askWindowManager(xcb_connection_t* c, xcb_window_t window, bool skip)
{
    const StateAtoms a = stateAtoms(c);
    const auto geometry = xcb_get_geometry(c, window);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(xcb_get_geometry_reply(c, geometry, nullptr),
                                                                         &std::free);
    if (!reply)
        return;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = a.state;
    event.data.data32[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.data.data32[1] = a.skipTaskbar;
    event.data.data32[2] = a.skipPager;
    event.data.data32[3] = 1;  // asked by an application
    xcb_send_event(c, 0, reply->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

void apply(QWidget* window, bool mapped)
{
    xcb_connection_t* c = x11Connection();
    if (!c)
        return;
    const bool skip = skipsTaskbar(window);
    const auto id = static_cast<xcb_window_t>(window->winId());
    mapped ? askWindowManager(c, id, skip) : writeUnmappedState(c, id, skip);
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
