/*
 * Converts points and rectangles between device and logical pixels for a list of screens. Each
 * conversion first picks the screen whose area holds the point, or else the nearest one by squared
 * distance. It then scales the offset from that screen's logical top-left corner by the screen's
 * ratio, so the corner itself never moves. toLogical searches the device-sized areas and toDevice
 * the logical ones.
 */
#include "PLScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
double distanceSquared(const QRect &area, const QPoint &point)
{
    // In doubles: a host may report any int, and its square overflows 64
    // bits.
    const double x = point.x();
    const double y = point.y();
    // Zero inside the span, else the distance to the nearer edge; QRect's right() is left+width-1,
    // so a point at left+width lies 1 away.
    const double dx = x < area.left() ? area.left() - x : x > area.right() ? x - area.right() : 0;
    const double dy = y < area.top() ? area.top() - y : y > area.bottom() ? y - area.bottom() : 0;
    return dx * dx + dy * dy;
}

// The screen whose area (as `area` gives it) holds the point, else the
// nearest one.
template <class Area>
const PLScreenPixels::Screen *screenFor(
    const QPoint &point, const QList<PLScreenPixels::Screen> &screens, Area area)
{
    const PLScreenPixels::Screen *nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const PLScreenPixels::Screen &screen : screens) {
        const double d = distanceSquared(area(screen), point);
        // Strict less-than: when two screens both hold the point (distance 0), the earlier one in
        // the list wins; an empty list gives null.
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    return nearest;
}

int scaled(int value, int origin, double factor)
{
    // Example: value 2000, origin 1920, factor 0.5 gives 1920 + round(40) = 1960. The clamp keeps
    // extreme results inside int before the conversion.
    const double result = double(origin) + std::round((double(value) - double(origin)) * factor);
    return int(
        std::clamp(result, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
} // namespace

QRect PLScreenPixels::Screen::device() const
{
    // Only the size is scaled: a 1920x1080 screen at ratio 2 spans 3840x2160 device pixels from
    // the same top-left corner.
    return QRect(logical.topLeft(),
        QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}

QList<PLScreenPixels::Screen> PLScreenPixels::screens()
{
    QList<Screen> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append({screen->geometry(), screen->devicePixelRatio()});
    return result;
}

QPoint PLScreenPixels::toLogical(const QPoint &device, const QList<Screen> &screens)
{
    const Screen *screen = screenFor(device, screens, [](const Screen &s) { return s.device(); });
    // With no screens, or a ratio of zero or below, which would divide by zero or flip signs, the
    // point is returned unchanged.
    if (!screen || screen->ratio <= 0)
        return device;
    const QPoint origin = screen->logical.topLeft();
    return {
        scaled(device.x(), origin.x(), 1 / screen->ratio), scaled(device.y(), origin.y(), 1 / screen->ratio)};
}

QPoint PLScreenPixels::toDevice(const QPoint &logical, const QList<Screen> &screens)
{
    const Screen *screen = screenFor(logical, screens, [](const Screen &s) { return s.logical; });
    if (!screen)
        return logical;
    const QPoint origin = screen->logical.topLeft();
    return {scaled(logical.x(), origin.x(), screen->ratio), scaled(logical.y(), origin.y(), screen->ratio)};
}

QRect PLScreenPixels::toDevice(const QRect &logical, const QList<Screen> &screens)
{
    // The size is scaled by the ratio of the screen holding the top-left corner, the same screen
    // toDevice picks for the corner; with no screen the ratio is 1.
    const Screen *screen = screenFor(logical.topLeft(), screens, [](const Screen &s) { return s.logical; });
    const double ratio = screen ? screen->ratio : 1;
    const QPoint topLeft = toDevice(logical.topLeft(), screens);
    return QRect(topLeft,
        QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}
