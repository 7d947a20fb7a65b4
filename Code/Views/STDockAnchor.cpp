#include "STDockAnchor.h"

STDockAnchor STDockAnchor::rect(const QRect &rect)
{
    if (rect.isEmpty())
        return point(rect.topLeft());
    STDockAnchor anchor;
    anchor.m_rect = rect;
    return anchor;
}

STDockAnchor STDockAnchor::point(const QPoint &point)
{
    STDockAnchor anchor;
    if (point == QPoint(0, 0))
        return anchor;
    anchor.m_rect = QRect(point, QSize(1, 1));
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
