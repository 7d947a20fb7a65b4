#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// One bar of a stacked bar graph: segment values from the bottom up, their
// colours, and the scale they are drawn against. The graph paints it; the
// bar keeps what painting and hit testing need, recomputed once per update
// between begin() and commitAnimated().
class MWStackedBar
{
public:
    MWStackedBar();

    QList<double> values() const { return m_values; }
    void setValues(const QList<double> &values) { setValues(values, m_animated); }
    void setValues(const QList<double> &values, bool animated);

    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue) { m_maxValue = maxValue; }

    bool isAnimated() const { return m_animated; }
    void setAnimated(bool animated) { m_animated = animated; }
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QList<QColor> foregroundColors() const { return m_foregroundColors; }
    void setForegroundColors(const QList<QColor> &colors);
    // Colour of segment i: black beyond the given colours.
    QColor foregroundColor(int index) const;

    // In the graph's coordinates.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    // Holds back redrawing until commitAnimated(), so that setting values and
    // colours costs one update.
    void begin() { m_shouldUpdate = false; }
    void commitAnimated(bool animated);

    // Segment tops from the bar's bottom, as last drawn.
    QList<double> segmentTops() const { return m_tops; }
    // Whether the last update asked for the growth animation.
    bool isGrowing() const { return m_growing; }
    // Share of the growth shown `elapsed` seconds after the update.
    double growthAt(double elapsed) const;

    // The segment under a point in bar coordinates (x from the left edge,
    // y from the bottom edge); none above the top segment.
    std::optional<int> indexOfSegmentWithPoint(const QPointF &point) const;

private:
    void redraw(bool animated);

    QList<double> m_values;
    double m_maxValue = 1.0;
    bool m_animated = true;
    double m_animationDuration = 0.3;
    double m_cornerRadius = 0;
    QColor m_backgroundColor = QColor(128, 128, 128);
    QList<QColor> m_foregroundColors;
    QRectF m_frame;
    bool m_shouldUpdate = false;
    bool m_growing = false;
    QList<double> m_tops;
};
