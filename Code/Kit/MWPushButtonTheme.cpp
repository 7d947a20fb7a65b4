/*
 * Gives the push button its look for the light and dark appearance: each method picks one of two
 * fixed values by the dark flag and always returns a value, never an empty optional.
 */
#include "MWPushButtonTheme.h"

std::optional<QColor> MWPushButtonTheme::strokeColor(bool dark) const
{
    return dark ? QColor::fromRgbF(0.36f, 0.36f, 0.38f) : QColor::fromRgbF(0.6039f, 0.6039f, 0.6039f);
}

std::optional<QGradientStops> MWPushButtonTheme::backgroundGradient(bool dark) const
{
    // Flat grey over the lower 40 %, blending to the top colour by half way.
    static const QGradientStops light {
        {0.4, QColor::fromHsvF(0, 0, 0.94f)}, {0.5, QColor::fromHsvF(0, 0, 1)}};
    static const QGradientStops darkStops {
        {0.4, QColor::fromHsvF(0, 0, 0.22f)}, {0.5, QColor::fromHsvF(0, 0, 0.26f)}};
    return dark ? darkStops : light;
}

std::optional<MWButtonTitleAttributes> MWPushButtonTheme::titleAttributes(bool dark) const
{
    return MWButtonTitleAttributes {dark ? QColor(0xe8, 0xe8, 0xea) : QColor(Qt::black), std::nullopt, -0.1};
}

std::optional<QPainterPath> MWPushButtonTheme::drawingPathForFrame(const QRectF &frame) const
{
    QPainterPath path;
    // Insets are uneven, 7.5 left and right, 4.5 top and 7.5 bottom: a 100×30 frame gives an 85×18
    // rect with 3-point corners.
    path.addRoundedRect(frame.adjusted(7.5, 4.5, -7.5, -7.5), 3, 3);
    return path;
}
