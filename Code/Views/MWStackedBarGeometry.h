#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

// The arithmetic of the stacked bar graph, free of widgets so that it can be
// checked without a screen. Rectangles are in the graph's coordinates
// (y grows downwards); heights inside a bar are measured from its bottom.
namespace MWStackedBarGeometry {

// Room under the bars for their titles.
constexpr double kLabelHeight = 20;
// Bars never get narrower than this, however many there are.
constexpr double kMinimumBarWidth = 2;

// floor((width − margin × count) / count), at least kMinimumBarWidth; 0 without bars.
double barWidth(double width, double margin, int count);

// One rectangle per bar, the row centred in `bounds`. With labels the bars
// end kLabelHeight above the bottom edge, so even the tallest bar stays
// whole above its title.
QList<QRectF> barRects(const QRectF &bounds, double margin, int count, bool showsLabels);

// A bar's total as the graph scales it: each value read in single precision.
double barTotal(const QList<double> &values);
// The value at the top of every bar: the tallest total plus `padding` of it.
double scaleTop(const QList<double> &totals, double padding);

// Each segment's top, measured from the bar's bottom: the running share of
// the scale, rounded to whole points. A zero value or a zero scale gives a
// zero height.
QList<double> segmentTops(const QList<double> &values, double maxValue, double barHeight);

// The segment under a point given in bar coordinates from the bar's bottom
// (x from its left edge): the first whose rectangle from the bottom to its
// top holds the point; none above the top segment or beside the bar.
std::optional<int> segmentIndexAt(
    const QList<double> &tops, double barWidth, double x, double heightFromBottom);

// The bar under the point: the lowest index whose rectangle, grown by
// `margin` on every side, holds it.
std::optional<int> barIndexAt(const QList<QRectF> &rects, const QPointF &point, double margin);

// Which bars carry a title: nice numbers over the bar count, bar 0 for 0 and
// bar i for i + 1 otherwise.
QList<int> labelledBars(int count);

struct LabelPlacement
{
    int bar = 0;
    QRectF frame;
    bool leftAligned = false;
    // False when the frame would overlap the previous shown label.
    bool shown = false;
};

// Centres each title under its bar on the graph's bottom edge, keeps it
// inside the graph, and drops, from left to right, any that would overlap the
// title shown before it. `bars`, `titleSizes` run in parallel.
QList<LabelPlacement> placeLabels(const QList<int> &bars, const QList<QSizeF> &titleSizes,
    const QList<QRectF> &barRects, const QSizeF &graphSize);

// Share of its growth that a bar shows `elapsed` seconds into an animation of
// `duration` seconds, eased in and out (cubic Bézier 0.42, 0, 0.58, 1).
double growthProgress(double elapsed, double duration);

// Half-open containment, so that two touching rectangles never both claim
// the same point.
bool containsPoint(const QRectF &rect, const QPointF &point);
// True only when the two overlap with some area.
bool intersects(const QRectF &a, const QRectF &b);

} // namespace MWStackedBarGeometry
