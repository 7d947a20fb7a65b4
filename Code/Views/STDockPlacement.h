#pragma once

#include "STDockAnchor.h"

#include <QRect>
#include <QSize>
#include <optional>

// Where a docked window goes for a given panel icon. Pure geometry, so the
// rules can be checked without a screen.
//
// The icon is known as a rectangle (XEmbed trays report one) or only as a
// point (StatusNotifierItem hosts report where they were clicked), or not
// at all. The window stays inside the
// available geometry of the anchor's screen: under a top panel with the
// arrow up, above a bottom panel with the arrow down, beside a side panel
// without an arrow. It is centred on the icon and clamped into the
// available area; the arrow keeps pointing at the icon.
struct STDockPlacement
{
    enum class Arrow {
        None,
        Up,
        Down,
    };

    QRect frame;
    Arrow arrow = Arrow::None;
    // The arrow tip's x inside the window, in window coordinates.
    double arrowX = 0;

    // The arrow's half base plus the corner and margin beside it: the arrow
    // tip is kept at least this far from either side of the window.
    struct Shape
    {
        double arrowHeight = 8;
        double arrowWidth = 22;
        double cornerRadius = 5;
        // The transparent border between the window's edge and its body.
        double inset = 1.5;
    };

    // `screen` and `available` are the full and the available geometry of
    // the screen under the anchor (of the primary screen when it is unknown).
    // `panel`, where known, is the panel the icon sits on: while the icon
    // itself is unknown the window goes to that panel's end where trays
    // sit, without an arrow.
    static STDockPlacement place(const STDockAnchor &anchor, const QSize &windowSize, const QRect &screen,
        const QRect &available, const Shape &shape, const QRect &panel = QRect());
    static STDockPlacement place(
        const STDockAnchor &anchor, const QSize &windowSize, const QRect &screen, const QRect &available)
    {
        return place(anchor, windowSize, screen, available, Shape());
    }

    friend bool operator==(const STDockPlacement &, const STDockPlacement &) = default;
};
