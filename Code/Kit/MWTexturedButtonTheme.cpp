/*
 * Gives the textured button its look for the light and dark appearance: grey strokes, a two-stop
 * gradient from a darker to a lighter tone, and the outline from the inherited textured path.
 */
#include "MWTexturedButtonTheme.h"

std::optional<QColor> MWTexturedButtonTheme::strokeColor(bool dark) const
{
    return dark ? QColor::fromRgbF(0.35f, 0.35f, 0.37f) : QColor::fromRgbF(0.5569f, 0.5569f, 0.5569f);
}

std::optional<QGradientStops> MWTexturedButtonTheme::backgroundGradient(bool dark) const
{
    static const QGradientStops light {
        {0, QColor::fromRgbF(0.9333f, 0.9333f, 0.9333f)}, {1, QColor::fromRgbF(0.9843f, 0.9843f, 0.9843f)}};
    static const QGradientStops darkStops {
        {0, QColor::fromRgbF(0.22f, 0.22f, 0.23f)}, {1, QColor::fromRgbF(0.27f, 0.27f, 0.28f)}};
    return dark ? darkStops : light;
}

std::optional<MWButtonTitleAttributes> MWTexturedButtonTheme::titleAttributes(bool dark) const
{
    // Titles get a sharp embossed shadow: dark and one pixel up in dark mode, light and one pixel
    // down otherwise, since offset y grows downwards.
    if (dark)
        return MWButtonTitleAttributes {QColor::fromRgbF(0.92f, 0.92f, 0.93f),
            MWShadow {QColor::fromRgbF(0, 0, 0, 0.5f), QPointF(0, -1), 0}, 0};
    return MWButtonTitleAttributes {
        QColor::fromRgbF(0.2f, 0.2f, 0.2f), MWShadow {QColor::fromRgbF(1, 1, 1, 0.7f), QPointF(0, 1), 0}, 0};
}

std::optional<QPainterPath> MWTexturedButtonTheme::drawingPathForFrame(const QRectF &frame) const
{
    return texturedPath(frame);
}
