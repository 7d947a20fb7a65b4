/*
 * Opens a separate X connection to the given display, finds the root window of the screen that the
 * display name selects, and asks the server for an active pointer or keyboard grab on it,
 * releasing any granted grab at once. If connecting fails, the probe stays unconnected and both
 * checks return false.
 */
#include "XGrabProbe.h"

#include <cstdlib>
#include <xcb/xcb.h>

XGrabProbe::XGrabProbe(const QString &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name sets screenNumber, so ":0.1" gives 1 and the iterator steps once.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_root = screens.data->root;
    // This is set only after every check passes, so a failed setup leaves the probe null.
    m_connection = connection;
}

XGrabProbe::~XGrabProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XGrabProbe::canGrabPointer()
{
    if (!m_connection)
        return false;
    const xcb_grab_pointer_cookie_t cookie = xcb_grab_pointer(m_connection, 0, m_root,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
        XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    // A null reply from an X error counts as refused.
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(m_connection, cookie, nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (granted)
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
    // The ungrab is only queued until this flush sends it, so the grab is not held on.
    xcb_flush(m_connection);
    return granted;
}

bool XGrabProbe::canGrabKeyboard()
{
    if (!m_connection)
        return false;
    const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
        m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(m_connection, cookie, nullptr);
    const bool granted = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (granted)
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    return granted;
}
