#pragma once

#include "APWearCalculator.h"

#include <QList>
#include <QRectF>
#include <optional>
#include <utility>

// Where the wear graph puts things, free of any widget so that it can be
// checked with plain numbers.
namespace APWearGraphGeometry {

// The forecast line is drawn this far ahead at most, so that a battery that
// barely wears does not squeeze its history into a corner.
constexpr int kMaximumForecastMonths = 60;

// Percent at the bottom and top of the plot: multiples of five around every point,
// the threshold and the design capacity (100 %), with a little room.
std::pair<double, double> healthRange(const QList<APWearPoint> &points, double thresholdPercent);

// First and last month index on the time axis: the points, and the forecast
// month when there is one (up to kMaximumForecastMonths after the last point).
std::pair<int, int> monthRange(const QList<APWearPoint> &points, const APWearForecast &forecast);

// Step in percent between the horizontal grid lines for a range.
double healthStep(double low, double high);

// The months that get a label on the time axis: about one per `minimumSpacing`
// pixels, on January or on a multiple of the step from the first month.
QList<int> labelledMonths(int first, int last, double width, double minimumSpacing);

QPointF position(
    const QRectF &plot, int firstMonth, int lastMonth, double low, double high, double month, double health);

// The point nearest to x, when it lies within half a month's width of it.
std::optional<qsizetype> pointNear(const QList<double> &pointXs, double x, double monthWidth);

} // namespace APWearGraphGeometry
