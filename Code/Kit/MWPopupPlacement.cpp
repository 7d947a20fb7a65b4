/*
 * Computes where a popup box goes next to an anchor rectangle. The box starts centred on the
 * preferred side. It flips to the opposite side only if the preferred side fails and the opposite
 * side fits along the placement axis. Both coordinates are then clamped into the available area.
 * The plus ones come from QRect's right and bottom, which are inclusive.
 */
#include "MWPopupPlacement.h"

#include <algorithm>

namespace {
using Side = MWPopupPlacement::Side;

Side opposite(Side side)
{
    switch (side) {
    case Side::Right:
        return Side::Left;
    case Side::Left:
        return Side::Right;
    case Side::Above:
        return Side::Below;
    case Side::Below:
        return Side::Above;
    }
    return side;
}

// The box on one side of the anchor, centred on it along that side.
QPoint originOn(Side side, const QRect &anchor, const QSize &size, int gap)
{
    const int centredY = anchor.top() + (anchor.height() - size.height()) / 2;
    const int centredX = anchor.left() + (anchor.width() - size.width()) / 2;
    switch (side) {
    case Side::Right:
        // right() is the last pixel inside the anchor, so the box starts one past it plus the gap:
        // an anchor at x 10 with width 20 has right() 29, and with gap 4 the box starts at x 34.
        return {anchor.right() + 1 + gap, centredY};
    case Side::Left:
        return {anchor.left() - gap - size.width(), centredY};
    case Side::Above:
        return {centredX, anchor.top() - gap - size.height()};
    case Side::Below:
        return {centredX, anchor.bottom() + 1 + gap};
    }
    return anchor.topLeft();
}

bool fitsAcross(Side side, const QPoint &origin, const QSize &size, const QRect &area)
{
    // Only the axis the side moves along is checked here; the other axis is left to the clamp.
    if (side == Side::Right || side == Side::Left)
        return origin.x() >= area.left() && origin.x() + size.width() <= area.right() + 1;
    return origin.y() >= area.top() && origin.y() + size.height() <= area.bottom() + 1;
}

int clampInto(int start, int length, int areaStart, int areaLength)
{
    // A box larger than the area keeps its start at the area's start.
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}
} // namespace

MWPopupPlacement MWPopupPlacement::place(
    const QRect &anchor, const QSize &size, const QRect &available, Side preferred, int gap)
{
    MWPopupPlacement placement;
    placement.side = preferred;
    placement.origin = originOn(preferred, anchor, size, gap);
    if (available.isEmpty())
        return placement;
    if (!fitsAcross(preferred, placement.origin, size, available)) {
        const Side other = opposite(preferred);
        const QPoint flipped = originOn(other, anchor, size, gap);
        if (fitsAcross(other, flipped, size, available)) {
            placement.side = other;
            placement.origin = flipped;
        }
    }
    placement.origin.setX(clampInto(placement.origin.x(), size.width(), available.left(), available.width()));
    placement.origin.setY(
        clampInto(placement.origin.y(), size.height(), available.top(), available.height()));
    return placement;
}
