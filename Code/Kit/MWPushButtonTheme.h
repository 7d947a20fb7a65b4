#pragma once

#include "MWMavericksButtonTheme.h"

// A plain push button: light grey below, white above.
class MWPushButtonTheme : public MWMavericksButtonTheme
{
public:
    std::optional<QColor> strokeColor(bool dark) const override;
    std::optional<QGradientStops> backgroundGradient(bool dark) const override;
    std::optional<MWButtonTitleAttributes> titleAttributes(bool dark) const override;
    std::optional<QPainterPath> drawingPathForFrame(const QRectF &frame) const override;
};
