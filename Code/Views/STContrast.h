#pragma once

#include <QColor>

// Contrast as WCAG measures it, and colours nudged until they read on a
// given background.
namespace STContrast {
// Relative luminance, 0 (black) to 1 (white).
double luminance(const QColor &color);
// 1 (none) to 21 (black on white), whichever of the two is lighter.
double ratio(const QColor &a, const QColor &b);
// `color` itself when it reaches `minimum` against `background`, otherwise
// the least change towards black or white (whichever the background
// contrasts with more) that does. Keeps the hue, so red stays red.
QColor legibleOn(const QColor &color, const QColor &background, double minimum);
} // namespace STContrast
