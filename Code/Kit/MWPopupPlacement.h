#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a transient box goes beside the control it belongs to. Pure
// geometry, in one coordinate space (global logical pixels).
//
// The box goes on the preferred side of the anchor; when that side has no
// room inside the available area it goes on the other side; and whatever
// side it ends on, it is then clamped into the available area, so no part
// of it is ever off screen or under a panel. An empty available area means
// the screen is unknown: no flip, no clamp.
struct MWPopupPlacement
{
    enum class Side {
        Right,
        Left,
        Above,
        Below,
    };

    QPoint origin;
    Side side = Side::Right;

    static MWPopupPlacement place(
        const QRect &anchor, const QSize &size, const QRect &available, Side preferred, int gap = 0);
};
