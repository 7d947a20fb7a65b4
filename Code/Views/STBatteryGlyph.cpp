/*
 * Draws the battery from integer rectangles so its edges land on whole pixels. layoutIn derives
 * body, terminal, interior and stroke from the box; draw paints halo, outline, fill, strike and
 * bolt in that order over that layout, and fit and fillPixels use the same layout so a caller can
 * size the box and know the fill width before drawing. Anti-aliasing is turned on only for the
 * diagonal stroke and the bolt.
 */
#include "STBatteryGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// Body and terminal together are this many times as wide as high.
constexpr double aspect = 1.9;

// Body excludes the terminal; inner is the most the fill may cover.
struct Layout
{
    QRect body;
    QRect terminal;
    QRect inner;
    int stroke = 1;
};

Layout layoutIn(const QRect &box)
{
    Layout l;
    // About a tenth of the height: 16 px gives 2, 48 px gives 5.
    l.stroke = std::max(1, int(std::lround(box.height() / 10.0)));
    // At least one pixel wider than the stroke: 32 px wide at stroke 2 gives max(3, lround(2.56))
    // = 3.
    const int terminalWidth = std::max(l.stroke + 1, int(std::lround(box.width() * 0.08)));
    l.body = QRect(box.left(), box.top(), box.width() - terminalWidth, box.height());
    const int terminalHeight = std::max(2, int(std::lround(box.height() * 0.45)));
    // Starts in the column after the body's last (QRect's right() is inclusive); an odd remainder
    // puts the extra pixel below.
    l.terminal = QRect(
        l.body.right() + 1, box.top() + (box.height() - terminalHeight) / 2, terminalWidth, terminalHeight);
    // A one-pixel gap between the outline and the fill once there is room.
    const int gap = box.height() >= 12 ? std::max(1, l.stroke / 2) : 0;
    const int in = l.stroke + gap;
    // Height 16, width 32: stroke 2, gap 1, in 3, so a 29 × 16 body has a 23 × 10 interior.
    l.inner = l.body.adjusted(in, in, -in, -in);
    return l;
}

QPainterPath boltPath(const QRect &body)
{
    // A bolt leaning right, centred on the body, as tall as its interior.
    const QRectF b(body);
    const double cx = b.center().x() + 0.5;
    const double top = b.top() + b.height() * 0.08;
    const double bottom = b.bottom() + 1 - b.height() * 0.08;
    const double h = bottom - top;
    // The upper half leans right and the lower half left, the two meeting between 44 % and 56 % of
    // the height.
    const double w = h * 0.9;
    QPainterPath path;
    path.moveTo(cx + w * 0.18, top);
    path.lineTo(cx - w * 0.38, top + h * 0.56);
    path.lineTo(cx - w * 0.02, top + h * 0.56);
    path.lineTo(cx - w * 0.18, bottom);
    path.lineTo(cx + w * 0.38, top + h * 0.44);
    path.lineTo(cx + w * 0.02, top + h * 0.44);
    path.closeSubpath();
    return path;
}

void fillOutline(QPainter &painter, const Layout &l, const QColor &color)
{
    const QRect &b = l.body;
    const int s = l.stroke;
    // Top and bottom span the full width and the sides only the rows between them, so no pixel is
    // painted twice and a translucent ink stays even.
    painter.fillRect(QRect(b.left(), b.top(), b.width(), s), color);
    painter.fillRect(QRect(b.left(), b.bottom() + 1 - s, b.width(), s), color);
    painter.fillRect(QRect(b.left(), b.top() + s, s, b.height() - 2 * s), color);
    painter.fillRect(QRect(b.right() + 1 - s, b.top() + s, s, b.height() - 2 * s), color);
    painter.fillRect(l.terminal, color);
}
} // namespace

QRect STBatteryGlyph::fit(const QRectF &room)
{
    double width = room.width();
    // Width first, then height if that overflows: a 40 × 30 room gives 40 × 21, placed 5 px down
    // after rounding 4.5.
    double height = width / aspect;
    if (height > room.height()) {
        height = room.height();
        width = height * aspect;
    }
    // Never below 4 × 3, so a tiny room gets a glyph larger than itself.
    const int w = std::max(4, int(std::floor(width)));
    const int h = std::max(3, int(std::floor(height)));
    const int x = int(std::lround(room.x() + (room.width() - w) / 2));
    const int y = int(std::lround(room.y() + (room.height() - h) / 2));
    return QRect(x, y, w, h);
}

int STBatteryGlyph::fillWidth(double level, int inner)
{
    // Written as !(level > 0) so a NaN level also draws no fill.
    if (!(level > 0) || inner <= 0)
        return 0;
    if (level >= 1)
        return inner;
    // Any charge still shows: 1 % of a 23 px interior rounds to 0 and is raised to 1.
    return std::clamp(int(std::lround(level * inner)), 1, inner);
}

int STBatteryGlyph::fillPixels(double level, const QRect &box)
{
    return fillWidth(level, layoutIn(box).inner.width());
}

void STBatteryGlyph::draw(QPainter &painter, const QRect &box) const
{
    const Layout l = layoutIn(box);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The halo: the same shapes one pixel larger, underneath.
    QColor faint = halo;
    if (!solidHalo)
        faint.setAlphaF(halo.alphaF() * 0.6f);
    painter.fillRect(l.body.adjusted(-1, -1, 1, 1), faint);
    // The terminal's halo grows only up, down and right; its left side meets the body's halo.
    painter.fillRect(l.terminal.adjusted(0, -1, 1, 1), faint);
    if (!solidHalo) {
        // Clear makes the target transparent inside the body past the stroke and one more pixel,
        // leaving a one-pixel halo ring just inside the outline.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(
            l.body.adjusted(l.stroke + 1, l.stroke + 1, -(l.stroke + 1), -(l.stroke + 1)), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    fillOutline(painter, l, ink);
    // No level draws the bare outline.
    if (level) {
        const int width = fillWidth(*level, l.inner.width());
        if (width > 0)
            painter.fillRect(QRect(l.inner.left(), l.inner.top(), width, l.inner.height()), ink);
    }
    if (struck) {
        // Across the body from its lower left to its upper right corner.
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF b(l.body);
        // A round-capped pen as wide as the stroke, ends pulled in by one stroke so they stay
        // inside the outline.
        painter.setPen(QPen(ink, l.stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(b.left() + l.stroke, b.bottom() + 1 - l.stroke),
            QPointF(b.right() + 1 - l.stroke, b.top() + l.stroke));
    }
    if (charging) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPainterPath bolt = boltPath(l.body);
        // Cut out around the bolt so it reads over the fill as over the gap.
        painter.strokePath(
            bolt, QPen(halo, std::max(1.0, l.stroke * 1.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(bolt, ink);
    }
    painter.restore();
}
