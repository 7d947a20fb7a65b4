/*
 * The base theme answers every query with no value, so a cell using it draws each part the plain
 * way; texturedPath is the outline the textured themes share.
 */
#include "MWMavericksButtonTheme.h"

std::optional<QColor> MWMavericksButtonTheme::strokeColor(bool) const
{
    return std::nullopt;
}

std::optional<QGradientStops> MWMavericksButtonTheme::backgroundGradient(bool) const
{
    return std::nullopt;
}

std::optional<MWButtonTitleAttributes> MWMavericksButtonTheme::titleAttributes(bool) const
{
    return std::nullopt;
}

std::optional<QPainterPath> MWMavericksButtonTheme::drawingPathForFrame(const QRectF &) const
{
    return std::nullopt;
}

QPainterPath MWMavericksButtonTheme::texturedPath(const QRectF &frame)
{
    // Frame 0,0,80,24 gives 0.5,1.5 with width 79 and height 20.
    const QRectF rect = frame.adjusted(0.5, 1.5, -0.5, -2.5);
    QPainterPath path;
    path.addRoundedRect(rect, 3, 3);
    return path;
}
