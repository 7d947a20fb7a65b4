#include "MWLineGraphView.h"

#include "MWLineGraphDataSource.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstring>

namespace {
// Antialiasing reaches a pixel beyond the exact edge.
constexpr double kSmoothing = 2;
// The pixels drawn at a time: few enough spans that the raster engine
// keeps them on the painting thread.
constexpr double kTileRows = 16;
constexpr double kTileColumns = 32;
} // namespace

MWLineGraphView::MWLineGraphView(QWidget *parent)
    : QWidget(parent)
{ }

MWLineGraphView::~MWLineGraphView() = default;

void MWLineGraphView::setDataSource(const MWLineGraphDataSource *dataSource)
{
    m_dataSource = dataSource;
    invalidate();
}

void MWLineGraphView::setXRange(Range range)
{
    if (range == m_xRange)
        return;
    m_xRange = range;
    invalidate();
}

void MWLineGraphView::setYRange(Range range)
{
    if (range == m_yRange)
        return;
    m_yRange = range;
    invalidate();
}

void MWLineGraphView::setPadding(const QMarginsF &padding)
{
    m_padding = padding;
    invalidate();
}

void MWLineGraphView::setLineColor(const QColor &color)
{
    m_lineColor = color;
    invalidate();
}

void MWLineGraphView::setLineWidth(double width)
{
    m_lineWidth = width;
    invalidate();
}

void MWLineGraphView::setAreaFillColor(const QColor &color)
{
    m_areaFillColor = color;
    invalidate();
}

void MWLineGraphView::setAreaBaseValue(double value)
{
    m_areaBaseValue = value;
    invalidate();
}

void MWLineGraphView::reloadData()
{
    invalidate();
}

void MWLineGraphView::reloadDataScrolled(int count)
{
    if (m_imageValid)
        m_pendingScroll += count;
    // update() on a hidden widget does nothing: the image waits for the
    // next paint, and a show draws it all.
    update();
}

void MWLineGraphView::invalidate()
{
    m_imageValid = false;
    m_pendingScroll = 0;
    update();
}

QRectF MWLineGraphView::plotArea() const
{
    return QRectF(rect()).marginsRemoved(m_padding);
}

QPointF MWLineGraphView::pointFor(double x, double y) const
{
    const QRectF area = plotArea();
    const double xLength = m_xRange.length != 0 ? m_xRange.length : 1;
    const double yLength = m_yRange.length != 0 ? m_yRange.length : 1;
    return {area.left() + (x - m_xRange.location) / xLength * area.width(),
        area.bottom() - (y - m_yRange.location) / yLength * area.height()};
}

void MWLineGraphView::render(const QRectF &clip)
{
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(clip, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int count = m_dataSource ? m_dataSource->numberOfRecords() : 0;
    if (count <= 0)
        return;

    QPolygonF all;
    all.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double x = m_dataSource->numberForPlot(MWLineGraphDataSource::X, i);
        const double y = m_dataSource->numberForPlot(MWLineGraphDataSource::Y, i);
        if (std::isfinite(x) && std::isfinite(y))
            all.append(pointFor(x, y));
    }
    // Qt's raster engine hands a fill of many spans to a pool of threads,
    // waking them all for the few pixels a live graph adds each second:
    // drawn in tiles of a few pixel rows and columns, each piece stays on
    // this thread. The tiles meet on whole device pixels, so the picture
    // is the same.
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF drawn = clip.intersected(plotArea());
    const double ratio = m_image.devicePixelRatio();
    const double columns = kTileColumns / ratio;
    const double rows = kTileRows / ratio;
    for (double left = std::floor(drawn.left() / columns) * columns; left < drawn.right(); left += columns) {
        const QRectF strip = drawn.intersected(QRectF(left, drawn.top(), columns, drawn.height()));
        for (double top = std::floor(strip.top() / rows) * rows; top < strip.bottom(); top += rows)
            drawPiece(painter, all, strip.intersected(QRectF(strip.left(), top, strip.width(), rows)));
    }
}

void MWLineGraphView::drawPiece(QPainter &painter, const QPolygonF &all, const QRectF &clip) const
{
    // Only the points whose segments can touch the clip, starting far
    // enough before it that the piece's own start and its closing edge lie
    // outside.
    const double reach = m_lineWidth + kSmoothing * 2;
    qsizetype first = 0;
    while (first + 1 < all.size() && all.at(first + 1).x() < clip.left() - reach)
        ++first;
    qsizetype last = all.size() - 1;
    while (last - 1 > first && all.at(last - 1).x() > clip.right() + reach)
        --last;
    const QPolygonF points = all.mid(first, last - first + 1);
    if (points.isEmpty() || clip.isEmpty())
        return;

    painter.setClipRect(clip);
    if (m_areaFillColor.isValid()) {
        const double base = pointFor(0, m_areaBaseValue).y();
        QPolygonF area = points;
        area.append(QPointF(points.last().x(), base));
        area.append(QPointF(points.first().x(), base));
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_areaFillColor);
        painter.drawPolygon(area);
    }
    if (m_lineColor.alpha() > 0 && m_lineWidth > 0) {
        painter.setPen(QPen(m_lineColor, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    }
}

bool MWLineGraphView::scrollImage(int records)
{
    // Only a shift by whole pixels keeps every pixel as a full drawing
    // would make it.
    const double ratio = m_image.devicePixelRatio();
    const double step = plotArea().width() / m_xRange.length * double(records) * ratio;
    const double wholeStep = std::round(step);
    if (std::abs(step - wholeStep) > 1e-6 || wholeStep <= 0 || wholeStep >= double(m_image.width()))
        return false;

    const int shift = int(wholeStep);
    const qsizetype bytesPerPixel = 4;
    const qsizetype kept = qsizetype(m_image.width() - shift) * bytesPerPixel;
    for (int y = 0; y < m_image.height(); ++y) {
        uchar *line = m_image.scanLine(y);
        std::memmove(line, line + qsizetype(shift) * bytesPerPixel, size_t(kept));
    }

    // Redraw from the point that was the newest (its end cap becomes a
    // join) to the right-hand edge.
    const int count = m_dataSource ? m_dataSource->numberOfRecords() : 0;
    const double previousNewest = count > records
        ? pointFor(m_dataSource->numberForPlot(MWLineGraphDataSource::X, count - 1 - records), 0).x()
        : 0;
    const double left = previousNewest - m_lineWidth / 2 - kSmoothing;
    render(QRectF(QPointF(left, 0), QPointF(width(), height())));
    return true;
}

void MWLineGraphView::draw(QPainter &painter)
{
    const double ratio = painter.device()->devicePixelRatio();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_imageValid = false;
    }
    m_lastDrawWasScrolled = m_imageValid && m_pendingScroll > 0 && scrollImage(m_pendingScroll);
    if (!m_imageValid || (m_pendingScroll > 0 && !m_lastDrawWasScrolled))
        render(QRectF(rect()));
    m_imageValid = true;
    m_pendingScroll = 0;
    painter.drawImage(QPointF(0, 0), m_image);
}

void MWLineGraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter);
}

void MWLineGraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    invalidate();
}

#include "moc_MWLineGraphView.cpp"
