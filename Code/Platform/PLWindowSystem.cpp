#include "PLWindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}
} // namespace

void PLWindowSystem::choosePlatformBeforeStart()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool PLWindowSystem::canPlaceWindows()
{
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
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

bool PLWindowSystem::isEmbedded(const QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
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
    const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    if (desktop == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (onAll) {
        const uint32_t all = 0xFFFFFFFF;
        // Read by the window manager when the window is mapped...
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
    } else {
        xcb_delete_property(connection, id, desktop);
    }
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
    event.data.data32[0] = onAll ? 0xFFFFFFFF : 0;
    event.data.data32[1] = 2; // from a pager-like source: honoured by every window manager
    xcb_send_event(connection, 0, rootWindow(connection),
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}
