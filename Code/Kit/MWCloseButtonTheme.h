/*
 * Overrides the stroke, gradient, title and drawing path of the textured theme, the first three
 * chosen by whether the window is dark, to give close buttons their own look.
 */
#pragma once

#include "MWTexturedButtonTheme.h"

// A quieter textured button, for closing or dismissing.
class MWCloseButtonTheme : public MWTexturedButtonTheme
{
public:
    std::optional<QColor> strokeColor(bool dark) const override;
    std::optional<QGradientStops> backgroundGradient(bool dark) const override;
    std::optional<MWButtonTitleAttributes> titleAttributes(bool dark) const override;
    std::optional<QPainterPath> drawingPathForFrame(const QRectF &frame) const override;
};
