#include "PLScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {
qint64 distanceSquared(const QRect &area, const QPoint &point)
{
    const qint64 dx = point.x() < area.left() ? area.left() - point.x()
        : point.x() > area.right()            ? point.x() - area.right()
                                              : 0;
    const qint64 dy = point.y() < area.top() ? area.top() - point.y()
        : point.y() > area.bottom()          ? point.y() - area.bottom()
                                             : 0;
    return dx * dx + dy * dy;
}

// The screen whose area (as `area` gives it) holds the point, else the
// nearest one.
template <class Area>
const PLScreenPixels::Screen *screenFor(
    const QPoint &point, const QList<PLScreenPixels::Screen> &screens, Area area)
{
    const PLScreenPixels::Screen *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const PLScreenPixels::Screen &screen : screens) {
        const qint64 d = distanceSquared(area(screen), point);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    return nearest;
}

int scaled(int value, int origin, double factor)
{
    return origin + int(std::lround((value - origin) * factor));
}
} // namespace

QRect PLScreenPixels::Screen::device() const
{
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
    const Screen *screen = screenFor(logical.topLeft(), screens, [](const Screen &s) { return s.logical; });
    const double ratio = screen ? screen->ratio : 1;
    const QPoint topLeft = toDevice(logical.topLeft(), screens);
    return QRect(topLeft,
        QSize(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))));
}
