#pragma once

#include <QColor>
#include <QPointF>

// A drop shadow as views describe it: colour, offset (y grows downwards) and blur.
struct MWShadow
{
    QColor color = QColor(0, 0, 0, 85);
    QPointF offset;
    double blurRadius = 0;

    friend bool operator==(const MWShadow &, const MWShadow &) = default;
};
