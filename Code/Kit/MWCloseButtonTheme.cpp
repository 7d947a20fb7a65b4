/*
 * Gives the close theme its stroke, gradient and title colours for dark and light windows. The
 * drawing path is the textured path, unchanged.
 */
#include "MWCloseButtonTheme.h"

std::optional<QColor> MWCloseButtonTheme::strokeColor(bool dark) const
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.2f) : QColor::fromRgbF(0, 0, 0, 0.25f);
}

std::optional<QGradientStops> MWCloseButtonTheme::backgroundGradient(bool dark) const
{
    // Static, so the stops are built once and shared by every call.
    static const QGradientStops light {
        {0, QColor::fromRgbF(0.9294f, 0.9294f, 0.9294f)}, {1, QColor::fromRgbF(0.9843f, 0.9843f, 0.9843f)}};
    static const QGradientStops darkStops {
        {0, QColor::fromRgbF(0.2f, 0.2f, 0.21f)}, {1, QColor::fromRgbF(0.25f, 0.25f, 0.26f)}};
    return dark ? darkStops : light;
}

std::optional<MWButtonTitleAttributes> MWCloseButtonTheme::titleAttributes(bool dark) const
{
    // Dark titles get their shadow one unit up and light titles one unit down; both get -0.1
    // kerning.
    if (dark)
        return MWButtonTitleAttributes {QColor::fromRgbF(0.78f, 0.78f, 0.8f),
            MWShadow {QColor::fromRgbF(0, 0, 0, 0.5f), QPointF(0, -1), 0}, -0.1};
    return MWButtonTitleAttributes {QColor::fromRgbF(0.4f, 0.4f, 0.4f),
        MWShadow {QColor::fromRgbF(1, 1, 1, 0.7f), QPointF(0, 1), 0}, -0.1};
}

std::optional<QPainterPath> MWCloseButtonTheme::drawingPathForFrame(const QRectF &frame) const
{
    return texturedPath(frame);
}
