#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where a panel can be: a strip along one edge of a screen. A click point
// that a panel host reports elsewhere (a position relative to its own tray
// widget, or a made-up one) says nothing about where the icon is.
class PLPanelStrip
{
public:
    struct Screen
    {
        QRect geometry;
        // The screen without the panels' reserved strips; equal to the
        // geometry where the desktop reserves none or does not say.
        QRect available;
    };

    // The thickest panel we expect, in device-independent pixels.
    static constexpr int maxThickness = 80;

    // Whether the point lies in a reserved strip at a screen's edge, or,
    // on a screen without reserved strips, within a panel's thickness of an
    // edge.
    static bool contains(const QPoint &point, const QList<Screen> &screens);
    // The same for the screens Qt knows now.
    static bool containsOnCurrentScreens(const QPoint &point);
};
