/*
 * Tests whether a point lies in a panel strip on the screen that contains it. Only the first
 * screen whose geometry contains the point is judged.
 */
#include "PLPanelStrip.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

bool PLPanelStrip::contains(const QPoint &point, const QList<Screen> &screens)
{
    for (const Screen &screen : screens) {
        const QRect &g = screen.geometry;
        if (!g.contains(point))
            continue;
        const QRect &a = screen.available;
        // A reserved area strictly inside the screen makes the strip everything outside it.
        if (a.isValid() && a != g && g.contains(a))
            return !a.contains(point);
        // On a 1920x1080 screen at (0,0), the point (1900,500) is 19 from the right edge (right()
        // is 1919), and 19 < 80 gives true.
        const int nearestEdge = std::min(
            {point.x() - g.left(), g.right() - point.x(), point.y() - g.top(), g.bottom() - point.y()});
        return nearestEdge < maxThickness;
    }
    return false;
}

bool PLPanelStrip::containsOnCurrentScreens(const QPoint &point)
{
    QList<Screen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << Screen {screen->geometry(), screen->availableGeometry()};
    return contains(point, screens);
}
