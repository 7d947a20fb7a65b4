#pragma once

#include "MWMavericksButtonTheme.h"

// A blue button with a white title, for the action that opens something.
class MWOpenButtonTheme : public MWMavericksButtonTheme
{
public:
    std::optional<QColor> strokeColor(bool dark) const override;
    std::optional<QGradientStops> backgroundGradient(bool dark) const override;
    std::optional<MWButtonTitleAttributes> titleAttributes(bool dark) const override;
    std::optional<QPainterPath> drawingPathForFrame(const QRectF &frame) const override;
};
