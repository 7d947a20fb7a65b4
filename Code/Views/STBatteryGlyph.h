#pragma once

#include <QColor>
#include <QRect>
#include <optional>

class QPainter;

// The battery on its side that the panel shows: its fill follows the
// charge, with a bolt across it while charging. Edges fall on whole pixels
// so it stays sharp from 16 to 48 px.
struct STBatteryGlyph
{
    // Fraction 0…1; none draws the empty outline.
    std::optional<double> level;
    bool charging = false;
    // No battery at all: the empty outline with a stroke across it.
    bool struck = false;
    QColor ink = Qt::black;
    // Drawn faintly around the glyph so that it still shows on a panel of
    // about the ink's own lightness.
    QColor halo = Qt::white;
    // Where the panel's colour is unknown the halo is a solid outline, and
    // fills the gap inside the battery too: the glyph then reads on any
    // panel, light or dark.
    bool solidHalo = false;

    // The largest battery of the glyph's proportions that fits `room`,
    // centred in it on whole pixels.
    static QRect fit(const QRectF &room);
    // Width of the fill inside an interior `inner` pixels wide: at least one
    // pixel for any charge above zero, all of it at 100 %.
    static int fillWidth(double level, int inner);
    // The fill's width in pixels for a glyph drawn into `box`: what a
    // change of charge changes in the picture.
    static int fillPixels(double level, const QRect &box);

    void draw(QPainter &painter, const QRect &box) const;
};
