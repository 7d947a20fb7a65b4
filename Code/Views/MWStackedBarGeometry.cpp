/*
 * Widget-free arithmetic for the stacked bar graph: bar widths and rectangles, the value scale,
 * cumulative segment tops, hit tests, title placement and the eased growth curve. Each function
 * maps plain numbers and rectangles to a new result; the only shared state is one easing curve
 * built on first use. The graph feeds barRects into placeLabels and barIndexAt, and segmentTops
 * into segmentIndexAt.
 */
#include "MWStackedBarGeometry.h"

#include "MWChartNiceLabeler.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace MWStackedBarGeometry {

double barWidth(double width, double margin, int count)
{
    if (count <= 0)
        return 0;
    // Example: width 560, margin 4 and 10 bars give floor((560 − 40) / 10) = 52. A very narrow
    // graph still gets 2-point bars, so the row can be wider than the bounds.
    return std::max(kMinimumBarWidth, std::floor((width - margin * count) / count));
}

QList<QRectF> barRects(const QRectF &bounds, double margin, int count, bool showsLabels)
{
    QList<QRectF> rects;
    if (count <= 0)
        return rects;
    const double width = barWidth(bounds.width(), margin, count);
    // Margins fall only between bars, one fewer than the bars: 10 bars of 52 with margin 4 span
    // 556, starting at centre − 278.
    const double total = (margin + width) * count - margin;
    const double x0 = bounds.center().x() - total / 2;
    // A graph shorter than the label room gives zero-height bars rather than negative ones.
    const double height = std::max(0.0, bounds.height() - (showsLabels ? kLabelHeight : 0));
    rects.reserve(count);
    for (int i = 0; i < count; ++i)
        rects << QRectF(x0 + (width + margin) * i, bounds.top(), width, height);
    return rects;
}

// Values are read in single precision and summed in double: the scale and
// the bar tops have always been worked out so, and stay the same pixels.
double barTotal(const QList<double> &values)
{
    double total = 0;
    for (double value : values)
        total += double(float(value));
    return total;
}

double scaleTop(const QList<double> &totals, double padding)
{
    double tallest = 0;
    for (double total : totals)
        tallest = std::max(tallest, total);
    // Example: tallest 8 with padding 0.25 gives 10. No totals give 0.
    return tallest * padding + tallest;
}

QList<double> segmentTops(const QList<double> &values, double maxValue, double barHeight)
{
    QList<double> tops;
    tops.reserve(values.size());
    // The running share is rounded, not each segment: rounding segments one
    // by one can add up past the bar's height and cut off the tallest bar.
    double share = 0;
    for (double value : values) {
        // The share is taken in single precision, as the total was.
        const float v = float(value);
        const float scale = float(maxValue);
        // Example: values 1 and 2, scale 4, bar height 100: shares 0.25 and 0.75 give tops 25 and
        // 75.
        share += (v != 0 && scale != 0) ? double(v / scale) : 0;
        tops << std::round(share * barHeight);
    }
    return tops;
}

std::optional<int> segmentIndexAt(
    const QList<double> &tops, double barWidth, double x, double heightFromBottom)
{
    // For non-negative values the tops never fall, so the first rectangle that holds the point is
    // the segment drawn there. Zero-height segments hold nothing and are passed over.
    for (int i = 0; i < tops.size(); ++i)
        if (containsPoint(QRectF(0, 0, barWidth, tops.at(i)), QPointF(x, heightFromBottom)))
            return i;
    return std::nullopt;
}

std::optional<int> barIndexAt(const QList<QRectF> &rects, const QPointF &point, double margin)
{
    // Grown rectangles of neighbours overlap across the gap between them; checking in index order
    // gives that strip to the lower index.
    for (int i = 0; i < rects.size(); ++i)
        if (containsPoint(rects.at(i).adjusted(-margin, -margin, margin, margin), point))
            return i;
    return std::nullopt;
}

QList<int> labelledBars(int count)
{
    const QList<int> nice = MWChartNiceLabeler::labelerWithMin(0, count, 8).niceLabels();
    QList<int> bars;
    for (int i = 0; i < count; ++i)
        if (nice.contains(i == 0 ? 0 : i + 1))
            bars << i;
    return bars;
}

QList<LabelPlacement> placeLabels(const QList<int> &bars, const QList<QSizeF> &titleSizes,
    const QList<QRectF> &barRects, const QSizeF &graphSize)
{
    QList<LabelPlacement> placements;
    std::optional<QRectF> lastPlaced;
    for (int k = 0; k < bars.size() && k < titleSizes.size(); ++k) {
        const int bar = bars.at(k);
        if (bar < 0 || bar >= barRects.size())
            continue;
        const QSizeF size = titleSizes.at(k);
        LabelPlacement placement;
        placement.bar = bar;
        double x = barRects.at(bar).center().x() - size.width() / 2;
        // Pinned to the left edge, the title is drawn left-aligned rather than centred in its
        // frame.
        if (x < 0) {
            placement.leftAligned = true;
            x = 0;
        }
        if (x + size.width() > graphSize.width())
            x = graphSize.width() - size.width();
        placement.frame = QRectF(x, graphSize.height() - size.height(), size.width(), size.height());
        // It is compared only with the last shown label, so a dropped label never blocks the next
        // one.
        placement.shown = !lastPlaced || !intersects(placement.frame, *lastPlaced);
        if (placement.shown)
            lastPlaced = placement.frame;
        placements << placement;
    }
    return placements;
}

double growthProgress(double elapsed, double duration)
{
    if (duration <= 0 || elapsed >= duration)
        return 1;
    if (elapsed <= 0)
        return 0;
    // Built once, on the first call that gets this far, and shared by every later call.
    static const QEasingCurve curve = [] {
        QEasingCurve easeInOut(QEasingCurve::BezierSpline);
        easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return easeInOut;
    }();
    return curve.valueForProgress(elapsed / duration);
}

bool containsPoint(const QRectF &rect, const QPointF &point)
{
    return rect.width() > 0 && rect.height() > 0 && point.x() >= rect.left() && point.x() < rect.right()
        && point.y() >= rect.top() && point.y() < rect.bottom();
}

bool intersects(const QRectF &a, const QRectF &b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.left() < b.right()
        && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace MWStackedBarGeometry
