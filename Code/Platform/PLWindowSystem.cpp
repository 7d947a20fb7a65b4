/*
 * Asks the X11 window system, through the xcb connection Qt already holds, what Qt cannot answer,
 * and makes window-manager requests of it. Where there is no such connection (Wayland, offscreen),
 * each call falls back to Qt's own behaviour or to an empty or false answer. The anonymous helpers
 * fetch the connection, intern atoms and find the root window. Each public call interns the atoms
 * it needs again and waits on synchronous round trips, so every call blocks on the X server.
 * Positions cross between Qt's logical pixels and the server's device pixels through
 * PLScreenPixels.
 */
#include "PLWindowSystem.h"

#include "PLLogCategories.h"
#include "PLScreenPixels.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace {
// Null when the application is not on xcb, or no application object exists yet; every caller
// checks this first and returns its fallback.
xcb_connection_t *x11Connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Interns with only-if-exists off, so an unknown name is created rather than answered with none;
// XCB_ATOM_NONE comes back only when the reply fails. Blocks until the reply arrives.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Root of the first screen the setup lists, or none if the setup has no screen data.
xcb_window_t rootWindow(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The window manager lists `wanted` among the hints it supports.
bool windowManagerSupports(xcb_connection_t *connection, xcb_atom_t wanted)
{
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || wanted == XCB_ATOM_NONE)
        return false;
    // Reads at most 4096 32-bit values of _NET_SUPPORTED; a hint listed beyond that point is
    // reported as unsupported.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, rootWindow(connection), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The value length is in bytes, hence the division by 4: a 12-byte value holds three
        // atoms.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4 && !found; ++i)
            found = atoms[i] == wanted;
    }
    free(reply);
    return found;
}
} // namespace

void PLWindowSystem::choosePlatformBeforeStart()
{
    // A platform the user set explicitly is never overridden.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // XWayland lets Ampora place its windows; the list falls back to native
    // Wayland when the X server refuses the connection.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

bool PLWindowSystem::canPlaceWindows()
{
    // Offscreen is accepted as well, so code that places windows runs there as it does on X11.
    return x11Connection() != nullptr || QGuiApplication::platformName() == QLatin1String("offscreen");
}

bool PLWindowSystem::hasCompositor()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        // Wayland always composites; offscreen has nothing behind it.
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const xcb_atom_t selection = atom(connection, "_NET_WM_CM_S0");
    // Only screen 0's selection is asked for.
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed request counts the same as an unowned selection: no compositor.
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

bool PLWindowSystem::isEmbedded(const QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    // The parent is asked of the server on every call; any parent other than the root counts as a
    // holder, and a failed query counts as not embedded.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window->winId())), nullptr);
    const bool embedded = tree && tree->parent != XCB_WINDOW_NONE && tree->parent != tree->root;
    free(tree);
    return embedded;
}

void PLWindowSystem::setOnAllDesktops(QWindow *window, bool onAll)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    // Without the atom nothing is changed and nothing is flushed.
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (onAll) {
        const uint32_t all = 0xFFFFFFFF;
        // Read by the window manager when the window is mapped...
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    } else {
        // With the property gone, a window mapped later carries no desktop hint at all.
        xcb_delete_property(connection, id, desktop);
    }
    // An unmapped window needs only the property; xcb queues requests until flushed, so it is
    // flushed here.
    if (!window->isVisible()) {
        xcb_flush(connection);
        return;
    }
    // ...and asked for by a message while it is.
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = desktop;
    // Turning stickiness off asks for desktop index 0.
    event.data.data32[0] = onAll ? 0xFFFFFFFF : 0;
    event.data.data32[1] = 2; // from a pager-like source: honoured by every window manager
    xcb_send_event(connection, 0, rootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    // The send is queued like any other request until flushed.
    xcb_flush(connection);
}

bool PLWindowSystem::startMove(QWindow *window, const QPoint &pressPosition)
{
    if (!window)
        return false;
    xcb_connection_t *connection = x11Connection();
    const xcb_atom_t moveResize
        = connection ? atom(connection, "_NET_WM_MOVERESIZE") : xcb_atom_t(XCB_ATOM_NONE);
    // Without _NET_WM_MOVERESIZE support the window manager would ignore the message, so Qt's own
    // system move is used and its result returned.
    if (!connection || !windowManagerSupports(connection, moveResize))
        return window->startSystemMove();
    // Qt's own request names where the pointer was last seen, and motion
    // read in the same batch as the press is seen before the press is
    // handled: on a busy machine the window then trails the pointer by the
    // way it had gone. The press's own position keeps the point pressed
    // under the pointer.
    const QPoint device = PLScreenPixels::toDevice(pressPosition, PLScreenPixels::screens());
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = moveResize;
    // The press position, converted to the device pixels the server uses, stands for the pointer
    // in the request.
    event.data.data32[0] = static_cast<uint32_t>(device.x());
    event.data.data32[1] = static_cast<uint32_t>(device.y());
    event.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    event.data.data32[3] = XCB_BUTTON_INDEX_1;
    event.data.data32[4] = 1; // asked for by an application
    // The press gave this client the pointer; the window manager takes it.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    // Sent to the root with both substructure masks, the way the window manager takes client
    // messages meant for it.
    xcb_send_event(connection, 0, rootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    // True means only that the request went out; whether the window manager moves the window is
    // not checked.
    return true;
}

QList<QRect> PLWindowSystem::panelGeometries()
{
    QList<QRect> panels;
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return panels;
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t windowType = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // Any of the three atoms failing leaves the list empty.
    if (clientList == XCB_ATOM_NONE || windowType == XCB_ATOM_NONE || dock == XCB_ATOM_NONE)
        return panels;
    const xcb_window_t root = rootWindow(connection);
    // At most 4096 managed windows are read; any beyond are not looked at.
    xcb_get_property_reply_t *clients = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!clients || clients->format != 32) {
        free(clients);
        return panels;
    }
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(clients));
    const int count = xcb_get_property_value_length(clients) / 4;
    const QList<PLScreenPixels::Screen> screens = PLScreenPixels::screens();
    for (int i = 0; i < count; ++i) {
        // One round trip per client window for up to 32 type atoms, plus two more for each dock
        // found.
        xcb_get_property_reply_t *types = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, windows[i], windowType, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool isDock = false;
        if (types && types->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(types));
            for (int t = 0; t < xcb_get_property_value_length(types) / 4; ++t)
                isDock = isDock || atoms[t] == dock;
        }
        free(types);
        if (!isDock)
            continue;
        xcb_get_geometry_reply_t *geometry
            = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windows[i]), nullptr);
        // Translating the window's origin to the root gives its absolute position on the screen.
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, windows[i], root, 0, 0), nullptr);
        // Zero-sized docks and failed geometry or translate replies are skipped; both replies are
        // freed either way, and free accepts null.
        if (geometry && origin && geometry->width > 0 && geometry->height > 0) {
            // Device pixels, as the X server has them.
            const QPoint topLeft = PLScreenPixels::toLogical(QPoint(origin->dst_x, origin->dst_y), screens);
            const QPoint bottomRight = PLScreenPixels::toLogical(
                QPoint(origin->dst_x + geometry->width, origin->dst_y + geometry->height), screens);
            // The far corner is exclusive, so one is taken off: a 100×30 dock at 0,0, where
            // logical and device pixels match, gives the rectangle from (0,0) to (99,29).
            panels << QRect(topLeft, bottomRight - QPoint(1, 1));
        }
        free(geometry);
        free(origin);
    }
    // The window list points into this reply, so it is freed only after the loop.
    free(clients);
    return panels;
}
