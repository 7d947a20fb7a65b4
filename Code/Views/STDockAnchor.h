#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

// Where the panel icon is, as far as the panel tells: a rectangle (XEmbed
// trays), a point (StatusNotifierItem hosts report only where they were
// clicked) or nothing.
struct STDockAnchor
{
    // A rectangle of positive size, or else a point; a point at (0, 0) is
    // what hosts send when they do not know, so it counts as unknown.
    static STDockAnchor rect(const QRect &rect);
    static STDockAnchor point(const QPoint &point);
    static STDockAnchor unknown() { return {}; }

    // No desktop reaches this far; coordinates from a panel (any int over
    // D-Bus) are held within it so that no rectangle built from them
    // overflows.
    static constexpr int kLargestCoordinate = 1 << 24;
    static QPoint bounded(const QPoint &point);

    bool isKnown() const { return m_rect.has_value(); }
    bool isPoint() const { return m_isPoint; }
    // The icon, or the point as a 1 × 1 rectangle.
    QRect area() const { return m_rect.value_or(QRect()); }
    // Where the arrow points: the centre of the icon, or the point.
    double centreX() const;
    double centreY() const;

    friend bool operator==(const STDockAnchor &, const STDockAnchor &) = default;

private:
    std::optional<QRect> m_rect;
    bool m_isPoint = false;
};
