#include "PLWindowAncestryWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

PLWindowAncestryWatcher::PLWindowAncestryWatcher(QObject *parent)
    : QObject(parent)
{ }

PLWindowAncestryWatcher::~PLWindowAncestryWatcher()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void PLWindowAncestryWatcher::watch(QWindow *window)
{
    if (!x11Connection())
        return;
    m_window = window;
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    followAncestors();
}

void PLWindowAncestryWatcher::followAncestors()
{
    xcb_connection_t *connection = x11Connection();
    QList<quint32> ancestors;
    if (connection && m_window && m_window->handle()) {
        auto current = static_cast<xcb_window_t>(m_window->winId());
        // Bounded: a window tree is never this deep, and a tree changing
        // while it is walked must not keep us here.
        for (int depth = 0; depth < 32; ++depth) {
            xcb_query_tree_reply_t *tree
                = xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
            const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
            const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
            free(tree);
            if (parent == XCB_WINDOW_NONE || parent == root)
                break;
            ancestors.append(parent);
            current = parent;
        }
    }
    if (ancestors == m_ancestors)
        return;
    // Structure events of another program's windows come to every client
    // that asks; asking changes nothing for their owner.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const quint32 ancestor : std::as_const(ancestors)) {
        if (m_ancestors.contains(ancestor))
            continue;
        // A holder may be gone by now: nothing to follow then, and no
        // error worth a warning.
        const xcb_void_cookie_t cookie
            = xcb_change_window_attributes_checked(connection, ancestor, XCB_CW_EVENT_MASK, &mask);
        xcb_discard_reply(connection, cookie.sequence);
    }
    m_ancestors = ancestors;
    if (connection)
        xcb_flush(connection);
}

bool PLWindowAncestryWatcher::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    xcb_window_t window = XCB_WINDOW_NONE;
    switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        window = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window;
        break;
    case XCB_REPARENT_NOTIFY:
        window = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window;
        // The window itself taken in (or let go): new holders to follow.
        if (m_window->handle() && window == static_cast<xcb_window_t>(m_window->winId())) {
            followAncestors();
            Q_EMIT ancestorsChanged();
            return false;
        }
        break;
    case XCB_DESTROY_NOTIFY:
        window = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        break;
    default:
        return false;
    }
    if (!m_ancestors.contains(window))
        return false;
    // A move or a resize leaves the line of holders as it is; the window
    // asked is no longer there to be walked through once destroyed.
    const int type = event->response_type & ~0x80;
    if (type == XCB_DESTROY_NOTIFY)
        m_ancestors.removeAll(window);
    else if (type == XCB_REPARENT_NOTIFY)
        followAncestors();
    Q_EMIT ancestorsChanged();
    // Qt owns none of these windows; what it makes of their events is its own.
    return false;
}

#include "moc_PLWindowAncestryWatcher.cpp"
