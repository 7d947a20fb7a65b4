#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWindow;

// What the window system offers Ampora's windows beyond Qt: whether a
// compositor draws translucent windows, showing a window on every virtual
// desktop, and the choice of X11 under Wayland.
class PLWindowSystem
{
public:
    // Before the application object exists: under Wayland with XWayland
    // present, run on X11 so the main window can be placed under the panel
    // icon (falling back to Wayland when the X server refuses), unless the
    // user chose a Qt platform.
    static void choosePlatformBeforeStart();

    // Whether windows are placed by us (X11) or by the compositor.
    static bool canPlaceWindows();
    // Whether translucent windows show what is under them. Without a
    // compositor, a window's transparent pixels come out black.
    static bool hasCompositor();
    // Sticky: on every virtual desktop. Does nothing where the window
    // system has no desktops we can set.
    static void setOnAllDesktops(QWindow *window, bool onAll);
    // Hands the window to the window manager to move with the pointer, as
    // from a press of the left button at `pressPosition` (global, Qt's
    // logical pixels): the point pressed stays under the pointer, however
    // far the pointer went before the press was handled. False where the
    // window system cannot move windows for us.
    static bool startMove(QWindow *window, const QPoint &pressPosition);
    // Whether another program's window holds this top-level window (an
    // XEmbed tray that took it in). False where that cannot be asked.
    static bool isEmbedded(const QWindow *window);
    // Where the desktop's panels (dock windows) are, in Qt's logical
    // pixels; empty where that cannot be asked.
    static QList<QRect> panelGeometries();
};
