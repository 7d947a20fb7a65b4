/*
 * Turns a wear report's points into graph geometry using plain numbers: the health and month
 * ranges, the grid step, which months carry labels, pixel positions and hit-testing. The view
 * first gets monthRange and healthRange and passes them to position for everything it draws.
 * pointNear then searches the x positions that the view computed from those same ranges.
 */
#include "APWearGraphGeometry.h"

#include <algorithm>
#include <cmath>

namespace APWearGraphGeometry {

std::pair<double, double> healthRange(const QList<APWearPoint> &points, double thresholdPercent)
{
    double low = std::min(thresholdPercent, 100.0);
    double high = std::max(thresholdPercent, 100.0);
    for (const APWearPoint &point : points) {
        low = std::min(low, point.health);
        high = std::max(high, point.health);
    }
    // Leaves at least 2 points below the lowest value and 0.5 above the highest: low 78.3 and high
    // 100 become 75 and 105.
    low = std::floor((low - 2.0) / 5.0) * 5.0;
    high = std::ceil((high + 0.5) / 5.0) * 5.0;
    return {std::max(0.0, low), high};
}

std::pair<int, int> monthRange(const QList<APWearPoint> &points, const APWearForecast &forecast)
{
    if (points.isEmpty())
        return {0, 0};
    // The axis runs from the first listed point to the last, so the points are taken to be in
    // month order.
    const int first = points.first().monthIndex();
    int last = points.last().monthIndex();
    if (forecast.monthIndex)
        last = std::clamp(*forecast.monthIndex, last, last + kMaximumForecastMonths);
    // One lone month still gets an axis to sit on.
    return {first, std::max(last, first + 1)};
}

double healthStep(double low, double high)
{
    const double span = high - low;
    if (span <= 30.0)
        return 5.0;
    if (span <= 60.0)
        return 10.0;
    return 20.0;
}

QList<int> labelledMonths(int first, int last, double width, double minimumSpacing)
{
    QList<int> months;
    if (last <= first || width <= 0.0)
        return months;
    const double perMonth = width / double(last - first);
    static constexpr int steps[] = {1, 2, 3, 6, 12, 24, 60, 120};
    int step = steps[std::size(steps) - 1];
    // Takes the smallest step whose labels are far enough apart. With 10 pixels a month and 70
    // needed, step 6 gives 60 pixels and step 12 gives 120, so 12 wins. If none is far enough
    // apart, 120 stays.
    for (int candidate : steps) {
        if (candidate * perMonth >= minimumSpacing) {
            step = candidate;
            break;
        }
    }
    for (int month = first; month <= last; ++month) {
        // Labels on whole quarters, halves and years read better than on
        // whatever month the history happens to start.
        const int phase = step >= 12 ? month : month % 12;
        if (phase % step == 0)
            months.append(month);
    }
    return months;
}

QPointF position(
    const QRectF &plot, int firstMonth, int lastMonth, double low, double high, double month, double health)
{
    // A zero month span or an empty health range falls back to 1 instead of dividing by zero.
    const double monthSpan = std::max(1, lastMonth - firstMonth);
    const double healthSpan = high > low ? high - low : 1.0;
    return {plot.left() + (month - firstMonth) / monthSpan * plot.width(),
        plot.bottom() - (health - low) / healthSpan * plot.height()};
}

std::optional<qsizetype> pointNear(const QList<double> &pointXs, double x, double monthWidth)
{
    std::optional<qsizetype> nearest;
    // Half a month's width, but never under 6 pixels, so that crowded points stay easy to hit.
    double distance = std::max(monthWidth / 2.0, 6.0);
    for (qsizetype i = 0; i < pointXs.size(); ++i) {
        const double d = std::abs(pointXs[i] - x);
        // On a tie the earlier month keeps the pointer.
        if (d < distance || (!nearest && d <= distance)) {
            distance = d;
            nearest = i;
        }
    }
    return nearest;
}

} // namespace APWearGraphGeometry
