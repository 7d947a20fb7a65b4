/*
 * Draws the window's rounded body, its optional arrow, top and bottom bands, and a blurred drop
 * shadow, all from one path that popoverPath builds from the view's bounds shrunk by inset.
 * Setters that alter the outline repaint and emit shapeChanged so a masked window can be cut
 * again. Setters that only alter decoration just repaint. The shadow is rendered into an image
 * cached by pixel size and body path. Each paint first clears the view to transparent, so nothing
 * from the previous frame remains.
 */
#include "STWindowBackgroundView.h"

#include "MWAppearancePalette.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <cmath>

namespace {
// Blur in logical pixels. shadowImage halves it and scales it by the device pixel ratio to get the
// box-blur radius: 10 gives radius 5 at ratio 1 and radius 10 at ratio 2.
constexpr double kShadowBlur = 10;
constexpr QPointF kShadowOffset(0, 2);
constexpr double kShadowAlpha = 0.5;

// One appearance's palette: the body fill, the outline, and the two ends of the band gradient.
struct Colours
{
    QColor body;
    QColor stroke;
    QColor bandTop;
    QColor bandBottom;
};

Colours coloursFor(bool dark)
{
    if (dark)
        return {QColor(0x23, 0x23, 0x25), QColor(0x0e, 0x0e, 0x10), QColor(0x3c, 0x3c, 0x3f),
            QColor(0x32, 0x32, 0x35)};
    return {QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3),
        QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.91f, 0.91f, 0.91f)};
}

// Three box blurs come close to a gaussian of the same radius.
void boxBlur(QImage &image, int radius)
{
    // Each pass takes sliding-window sums of width 2*radius+1, first along every row and then
    // along every column, and replaces each pixel with black at the averaged alpha, so colour is
    // discarded. Edges repeat the border sample: with radius 2, x=0 starts from line[0] three
    // times plus line[1] and line[2].
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // One buffer long enough for a row or a column keeps the source alphas while that row or
    // column is overwritten in place.
    std::vector<int> line(size_t(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = qAlpha(row[x]);
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += line[size_t(std::clamp(x, 0, w - 1))];
            for (int x = 0; x < w; ++x) {
                row[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                // Slides the window one step by adding the sample that enters on the right and
                // dropping the one that leaves on the left, both clamped to the image.
                sum += line[size_t(std::min(x + radius + 1, w - 1))] - line[size_t(std::max(x - radius, 0))];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]);
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += line[size_t(std::clamp(y, 0, h - 1))];
            for (int y = 0; y < h; ++y) {
                reinterpret_cast<QRgb *>(image.scanLine(y))[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                sum += line[size_t(std::min(y + radius + 1, h - 1))] - line[size_t(std::max(y - radius, 0))];
            }
        }
    }
}
} // namespace

STWindowBackgroundView::STWindowBackgroundView(QWidget *parent)
    : MWView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Ampora"));
}

STWindowBackgroundView::~STWindowBackgroundView() = default;

void STWindowBackgroundView::setShowsArrow(bool shows)
{
    if (m_showsArrow == shows)
        return;
    m_showsArrow = shows;
    shapeDidChange();
}

void STWindowBackgroundView::setArrowEdge(ArrowEdge edge)
{
    if (m_arrowEdge == edge)
        return;
    m_arrowEdge = edge;
    shapeDidChange();
}

void STWindowBackgroundView::setArrowX(std::optional<double> x)
{
    if (m_arrowX == x)
        return;
    m_arrowX = x;
    // Without an arrow the tip position does not affect the outline, so only the stored value
    // changes, with no repaint and no shapeChanged.
    if (m_showsArrow)
        shapeDidChange();
}

void STWindowBackgroundView::setShowsTopContentBorder(bool shows)
{
    if (m_showsTopContentBorder == shows)
        return;
    m_showsTopContentBorder = shows;
    // Bands are drawn inside the body and never change its outline, so a repaint is enough.
    update();
}

void STWindowBackgroundView::setShowsBottomContentBorder(bool shows)
{
    if (m_showsBottomContentBorder == shows)
        return;
    m_showsBottomContentBorder = shows;
    update();
}

void STWindowBackgroundView::setDrawsShadow(bool draws)
{
    if (m_drawsShadow == draws)
        return;
    m_drawsShadow = draws;
    update();
}

void STWindowBackgroundView::shapeDidChange()
{
    update();
    Q_EMIT shapeChanged();
}

QPainterPath STWindowBackgroundView::popoverPath(const QRectF &rect, bool showsArrow) const
{
    const double a = m_arrowHeight;
    const double r = m_cornerRadius;
    const double aw = m_arrowWidth;
    // Corner centres.
    const QRectF inner = rect.adjusted(a + r, a + r, -(a + r), -(a + r));
    const double top = inner.top() - r;
    const double bottom = inner.bottom() + r;
    // With no arrowX the tip is centred between the corner centres, which is the body's centre.
    const double cx = m_arrowX.value_or(inner.center().x());
    const bool arrowUp = showsArrow && m_arrowEdge == ArrowEdge::Top;
    const bool arrowDown = showsArrow && m_arrowEdge == ArrowEdge::Bottom;

    const auto cornerRect = [r](double x, double y) { return QRectF(x - r, y - r, 2 * r, 2 * r); };
    QPainterPath path;
    // Clockwise on screen from the top-left corner; angles are Qt's
    // (counter-clockwise from three o'clock), negative sweeps turn clockwise.
    path.arcMoveTo(cornerRect(inner.left(), inner.top()), 180);
    path.arcTo(cornerRect(inner.left(), inner.top()), 180, -90);
    if (arrowUp) {
        // The arrow's base and tip are floored to whole pixels: cx 50.5 with width 22 gives 39, 50
        // and 61.
        path.lineTo(std::floor(cx - aw / 2), top);
        path.lineTo(std::floor(cx), top - a);
        path.lineTo(std::floor(cx + aw / 2), top);
    }
    // arcTo first draws a line from the current point to the arc's start, and these lines form the
    // straight edges between corners.
    path.arcTo(cornerRect(inner.right(), inner.top()), 90, -90);
    path.arcTo(cornerRect(inner.right(), inner.bottom()), 0, -90);
    if (arrowDown) {
        path.lineTo(std::floor(cx + aw / 2), bottom);
        path.lineTo(std::floor(cx), bottom + a);
        path.lineTo(std::floor(cx - aw / 2), bottom);
    }
    path.arcTo(cornerRect(inner.left(), inner.bottom()), 270, -90);
    path.closeSubpath();
    return path;
}

QPainterPath STWindowBackgroundView::bodyPath() const
{
    // A 200x100 view yields a 197x97 rect starting at (1.5, 1.5).
    return popoverPath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_showsArrow);
}

QRegion STWindowBackgroundView::bodyMask() const
{
    // The outline's outer half is drawn too, so the mask reaches half a
    // pixel beyond the path.
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    // The fill and the stroke are united, flattened to a polygon, and rounded to integer points,
    // because a QRegion holds whole pixels only.
    const QPainterPath shape = bodyPath().united(stroker.createStroke(bodyPath()));
    return QRegion(shape.toFillPolygon().toPolygon());
}

QRectF STWindowBackgroundView::topBandRect() const
{
    const QRectF body = bodyPath().boundingRect();
    // The band spans the body's full width from y 0. draw clips it to the body path, so its square
    // corners follow the rounded outline.
    return QRectF(body.x(), 0, body.width(), topBandHeight);
}

QRectF STWindowBackgroundView::bottomBandRect() const
{
    const QRectF body = bodyPath().boundingRect();
    // The bounding box includes a downward arrow, so the bottom band then ends at the arrow's tip.
    return QRectF(body.x(), body.bottom() - bottomBandHeight, body.width(), bottomBandHeight);
}

const QImage &STWindowBackgroundView::shadowImage() const
{
    const QPainterPath body = bodyPath();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The cache is rebuilt only when the pixel size or the outline changes. The shadow is always
    // black at a fixed alpha, so appearance changes leave it valid.
    if (m_shadowCache.size() == pixels && m_shadowCachePath == body)
        return m_shadowCache;
    m_shadowCache = QImage(pixels, QImage::Format_ARGB32);
    m_shadowCache.fill(Qt::transparent);
    {
        QPainter painter(&m_shadowCache);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painting at the device ratio and then tagging the image with that ratio lets drawImage
        // at (0,0) place it in logical coordinates at full resolution.
        painter.scale(ratio, ratio);
        painter.translate(kShadowOffset);
        painter.fillPath(body, QColor::fromRgbF(0, 0, 0, float(kShadowAlpha)));
    }
    boxBlur(m_shadowCache, int(std::lround(kShadowBlur * ratio / 2)));
    m_shadowCache.setDevicePixelRatio(ratio);
    m_shadowCachePath = body;
    return m_shadowCache;
}

void STWindowBackgroundView::drawBand(QPainter &painter, const QRectF &band) const
{
    const Colours colours = coloursFor(mw_isDark(this));
    painter.setPen(QPen(colours.stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band);
    // The fill covers the inner half of the outline, so a half-pixel line
    // stays between the band and the body.
    QLinearGradient gradient(band.topLeft(), band.bottomLeft());
    gradient.setColorAt(0, colours.bandTop);
    gradient.setColorAt(1, colours.bandBottom);
    painter.fillRect(band, gradient);
}

void STWindowBackgroundView::draw(QPainter &painter) const
{
    const Colours colours = coloursFor(mw_isDark(this));
    const QPainterPath body = bodyPath();
    // save and restore undo the antialiasing hint and the clip, so later painting with the same
    // painter is unaffected.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_drawsShadow)
        painter.drawImage(QPointF(0, 0), shadowImage());
    painter.fillPath(body, colours.body);

    // The outline is stroked after the bands, so it lies on top of them.
    painter.setClipPath(body);
    if (m_showsTopContentBorder)
        drawBand(painter, topBandRect());
    if (m_showsBottomContentBorder)
        drawBand(painter, bottomBandRect());
    QPen outline(colours.stroke, 1);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(body, outline);
    painter.restore();
}

void STWindowBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode replaces the backing store's contents with transparency. Normal blending is
    // restored before drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    draw(painter);
}

void STWindowBackgroundView::resizeEvent(QResizeEvent *event)
{
    MWView::resizeEvent(event);
    // A resize changes the body path, so a masked window is told to cut itself again.
    Q_EMIT shapeChanged();
}

void STWindowBackgroundView::changeEvent(QEvent *event)
{
    MWView::changeEvent(event);
    // Colours are picked on every paint from mw_isDark(this), so a palette change only needs a
    // repaint.
    if (event->type() == QEvent::PaletteChange)
        update();
}

#include "moc_STWindowBackgroundView.cpp"
