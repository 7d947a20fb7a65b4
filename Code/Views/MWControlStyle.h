#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, except for the check boxes
// and sliders, which it draws so that every part a user must see (a box's
// edge, a slider's track and knob) keeps at least 3 : 1 against the window
// in light and dark schemes, enabled or not. Many styles derive these
// edges from the window colour itself, and on a dark window they vanish.
class MWControlStyle : public QProxyStyle
{
    Q_OBJECT

public:
    static constexpr double minimumContrast = 3.0;

    explicit MWControlStyle(QStyle *base = nullptr);

    // The colour of edges, tracks and ticks on a palette's window.
    static QColor edgeColor(const QPalette &palette, bool enabled);
    // The fill of a checked box and of a slider's used part.
    static QColor accentColor(const QPalette &palette, bool enabled);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget) const override;
};
