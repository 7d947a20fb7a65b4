#include "STDockPlacement.h"

#include <algorithm>
#include <cmath>

namespace {
// A host that reports only the click point says nothing about the icon's
// size; keep the window this far from the point, about half an icon.
constexpr int kPointClearance = 12;

int clampInto(int start, int length, int areaStart, int areaLength)
{
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}
} // namespace

STDockPlacement STDockPlacement::place(const STDockAnchor &anchor, const QSize &size, const QRect &screen,
    const QRect &available, const Shape &shape, const QRect &panel)
{
    STDockPlacement placement;
    const int w = size.width();
    const int h = size.height();

    if (!anchor.isKnown() && panel.isValid() && screen.intersects(panel)) {
        // The tray sits at the panel's trailing end: the right of a
        // horizontal panel, the bottom of an upright one.
        if (panel.width() >= panel.height()) {
            const bool top = panel.center().y() - screen.top() < screen.bottom() - panel.center().y();
            const int y = top ? std::max(available.top(), panel.bottom() + 1)
                              : std::min(available.bottom() + 1, panel.top()) - h;
            const int x = clampInto(panel.right() + 1 - w, w, available.left(), available.width());
            placement.frame = QRect(x, clampInto(y, h, available.top(), available.height()), w, h);
        } else {
            const bool left = panel.center().x() - screen.left() < screen.right() - panel.center().x();
            const int x = left ? std::max(available.left(), panel.right() + 1)
                               : std::min(available.right() + 1, panel.left()) - w;
            const int y = clampInto(panel.bottom() + 1 - h, h, available.top(), available.height());
            placement.frame = QRect(clampInto(x, w, available.left(), available.width()), y, w, h);
        }
        return placement;
    }

    if (!anchor.isKnown()) {
        // The tray is most likely at the right end of the panel; a panel
        // only along the bottom puts it in the bottom corner.
        const bool panelOnlyBelow = available.top() == screen.top() && available.bottom() < screen.bottom();
        const int y = panelOnlyBelow ? available.bottom() + 1 - h : available.top();
        placement.frame = QRect(available.right() + 1 - w, y, w, h);
        return placement;
    }

    const bool isPoint = anchor.isPoint();
    const QRect area = anchor.area();
    const QPoint centre = isPoint ? area.topLeft() : area.center();
    const double centreX = anchor.centreX();
    const double centreY = anchor.centreY();

    // Which panel the icon sits on: the side of the available area it lies
    // beyond. An icon inside the available area (a panel without a strut,
    // or one that hides itself) counts as on the nearer horizontal edge.
    enum class Edge { Top, Bottom, Left, Right } edge;
    if (centre.y() < available.top())
        edge = Edge::Top;
    else if (centre.y() > available.bottom())
        edge = Edge::Bottom;
    else if (centre.x() < available.left())
        edge = Edge::Left;
    else if (centre.x() > available.right())
        edge = Edge::Right;
    else
        edge = centreY - screen.top() < screen.bottom() + 1 - centreY ? Edge::Top : Edge::Bottom;

    if (edge == Edge::Left || edge == Edge::Right) {
        const int x = edge == Edge::Left ? available.left() : available.right() + 1 - w;
        const int y = clampInto(int(std::lround(centreY - h / 2.0)), h, available.top(), available.height());
        placement.frame = QRect(x, y, w, h);
        return placement;
    }

    int y;
    if (edge == Edge::Top) {
        const int below = isPoint ? centre.y() + kPointClearance : area.bottom() + 1;
        y = std::max(available.top(), below);
        placement.arrow = Arrow::Up;
    } else {
        const int above = isPoint ? centre.y() - kPointClearance : area.top();
        y = std::min(available.bottom() + 1, above) - h;
        placement.arrow = Arrow::Down;
    }
    const int x = clampInto(int(std::lround(centreX - w / 2.0)), w, available.left(), available.width());
    placement.frame = QRect(x, y, w, h);

    // The tip stays over the straight part of the body's edge.
    const double margin = shape.inset + shape.arrowHeight + shape.cornerRadius + shape.arrowWidth / 2;
    placement.arrowX = std::clamp(centreX - x, std::min(margin, w / 2.0), std::max(w - margin, w / 2.0));
    return placement;
}
