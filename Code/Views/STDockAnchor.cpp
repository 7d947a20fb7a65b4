#include "STDockAnchor.h"

#include <algorithm>

QPoint STDockAnchor::bounded(const QPoint &point)
{
    return QPoint(std::clamp(point.x(), -kLargestCoordinate, kLargestCoordinate),
        std::clamp(point.y(), -kLargestCoordinate, kLargestCoordinate));
}

STDockAnchor STDockAnchor::rect(const QRect &rect)
{
    if (rect.isEmpty())
        return point(rect.topLeft());
    // Corners held within reach, without asking the rectangle for its size
    // (which overflows for one that spans every int).
    const QPoint topLeft = bounded(rect.topLeft());
    const QPoint bottomRight = bounded(rect.bottomRight());
    if (bottomRight.x() < topLeft.x() || bottomRight.y() < topLeft.y())
        return point(topLeft);
    STDockAnchor anchor;
    anchor.m_rect = QRect(topLeft, bottomRight);
    return anchor;
}

STDockAnchor STDockAnchor::point(const QPoint &point)
{
    STDockAnchor anchor;
    if (point == QPoint(0, 0))
        return anchor;
    anchor.m_rect = QRect(bounded(point), QSize(1, 1));
    anchor.m_isPoint = true;
    return anchor;
}

double STDockAnchor::centreX() const
{
    const QRect r = area();
    // The centre of a rectangle of even width lies between two pixels.
    return m_isPoint ? r.left() : r.left() + r.width() / 2.0;
}

double STDockAnchor::centreY() const
{
    const QRect r = area();
    return m_isPoint ? r.top() : r.top() + r.height() / 2.0;
}
