/*
 * Holds one bar's values, colours and frame, and turns them into rounded segment tops for painting
 * and hit testing. Tops are recomputed only while updates are open: begin() closes them, so
 * setters merely store until commitAnimated reopens them and computes once. After that, each
 * setter recomputes at once. A bar never committed keeps no tops.
 */
#include "MWStackedBar.h"

#include "MWStackedBarGeometry.h"

MWStackedBar::MWStackedBar()
    : m_foregroundColors {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}
{ }

void MWStackedBar::setValues(const QList<double> &values, bool animated)
{
    m_values = values;
    redraw(animated);
}

void MWStackedBar::setForegroundColors(const QList<QColor> &colors)
{
    m_foregroundColors = colors;
    redraw(m_animated);
}

QColor MWStackedBar::foregroundColor(int index) const
{
    return index >= 0 && index < m_foregroundColors.size() ? m_foregroundColors.at(index) : QColor(Qt::black);
}

void MWStackedBar::setFrame(const QRectF &frame)
{
    m_frame = frame;
    // A new size rescales the segments; a growth still running carries on.
    if (m_shouldUpdate)
        m_tops = MWStackedBarGeometry::segmentTops(m_values, m_maxValue, m_frame.height());
}

void MWStackedBar::commitAnimated(bool animated)
{
    m_shouldUpdate = true;
    redraw(animated);
}

double MWStackedBar::growthAt(double elapsed) const
{
    // A bar that is not growing is drawn at full height, 1, whatever the elapsed time.
    return m_growing ? MWStackedBarGeometry::growthProgress(elapsed, m_animationDuration) : 1.0;
}

std::optional<int> MWStackedBar::indexOfSegmentWithPoint(const QPointF &point) const
{
    return MWStackedBarGeometry::segmentIndexAt(m_tops, m_frame.width(), point.x(), point.y());
}

void MWStackedBar::redraw(bool animated)
{
    if (!m_shouldUpdate)
        return;
    m_tops = MWStackedBarGeometry::segmentTops(m_values, m_maxValue, m_frame.height());
    m_growing = animated;
}
