/*
 * Measures contrast with the WCAG relative-luminance and contrast-ratio formulas, and where a
 * colour falls short mixes it towards white or black in 128 equal steps until the ratio is met.
 */
#include "STContrast.h"

#include <cmath>

namespace {
double linear(double channel)
{
    // Undoes the sRGB transfer curve, giving linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mix(const QColor &from, const QColor &to, double t)
{
    // t = 0 gives `from`, 1 gives `to`; alpha is always taken from `from`.
    auto blend = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(blend(from.redF(), to.redF())), float(blend(from.greenF(), to.greenF())),
        float(blend(from.blueF(), to.blueF())), from.alphaF());
}
} // namespace

double STContrast::luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double STContrast::ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor STContrast::legibleOn(const QColor &color, const QColor &background, double minimum)
{
    if (ratio(color, background) >= minimum)
        return color;
    // A tie goes to white.
    const QColor target = ratio(Qt::white, background) >= ratio(Qt::black, background) ? QColor(Qt::white)
                                                                                       : QColor(Qt::black);
    // Walked in small steps: on the way the contrast may first fall (a dark
    // colour on a dark background, going light) before it rises.
    constexpr int steps = 128;
    // Step i mixes i/128 of the target, the last try being 127/128.
    for (int i = 1; i < steps; ++i) {
        const QColor candidate = mix(color, target, double(i) / steps);
        if (ratio(candidate, background) >= minimum)
            return candidate;
    }
    // Full black or white when no step reaches the minimum, even if that also falls short.
    return target;
}
