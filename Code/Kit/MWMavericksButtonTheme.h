#pragma once

#include "MWButtonTitleAttributes.h"

#include <QColor>
#include <QGradientStops>
#include <QPainterPath>
#include <QRectF>
#include <optional>

// What a themed button cell draws with: the outline, its fill gradient and
// stroke, and the title's look. The base theme has none of them; each
// concrete theme gives all four. Every colour has a dark counterpart, used
// on a dark palette. Themes keep no state.
class MWMavericksButtonTheme
{
public:
    virtual ~MWMavericksButtonTheme() = default;

    virtual std::optional<QColor> strokeColor(bool dark) const;
    // Stops from the bottom of the button (0) to its top (1).
    virtual std::optional<QGradientStops> backgroundGradient(bool dark) const;
    virtual std::optional<MWButtonTitleAttributes> titleAttributes(bool dark) const;
    // Frame and path in the button's coordinates (y grows downwards).
    virtual std::optional<QPainterPath> drawingPathForFrame(const QRectF &frame) const;

protected:
    // The frame inset by 0.5 across and 1.5 down, one point shorter still,
    // with corners of radius 3: the outline of the textured themes.
    static QPainterPath texturedPath(const QRectF &frame);
};
