/*
 * Supplies a blue theme in which each colour has a dark and a light variant, chosen by the flag.
 * The title attributes and the outline shape are the same in both schemes.
 */
#include "MWOpenButtonTheme.h"

std::optional<QColor> MWOpenButtonTheme::strokeColor(bool dark) const
{
    return dark ? QColor::fromRgbF(0.16f, 0.36f, 0.56f) : QColor::fromRgbF(0.251f, 0.5059f, 0.6863f);
}

std::optional<QGradientStops> MWOpenButtonTheme::backgroundGradient(bool dark) const
{
    // Both stop lists are built once, on the first call, and reused afterwards.
    static const QGradientStops light {
        {0, QColor::fromRgbF(0.2196f, 0.4824f, 0.8157f)}, {1, QColor::fromRgbF(0.3137f, 0.6431f, 0.902f)}};
    static const QGradientStops darkStops {
        {0, QColor::fromRgbF(0.16f, 0.38f, 0.68f)}, {1, QColor::fromRgbF(0.24f, 0.5f, 0.78f)}};
    return dark ? darkStops : light;
}

std::optional<MWButtonTitleAttributes> MWOpenButtonTheme::titleAttributes(bool) const
{
    // White on blue reads in both schemes.
    return MWButtonTitleAttributes {QColor::fromRgbF(1, 1, 1),
        MWShadow {QColor::fromRgbF(0.3922f, 0.4745f, 0.6196f), QPointF(0, -1), 0}, 0};
}

std::optional<QPainterPath> MWOpenButtonTheme::drawingPathForFrame(const QRectF &frame) const
{
    // The outline is the textured path for the frame, in either scheme.
    return texturedPath(frame);
}
