#include "APProgressView.h"

#include "MWAppearancePalette.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

APProgressView::APProgressView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Level"));
}

APProgressView::~APProgressView() = default;

void APProgressView::setDoubleValue(double value)
{
    m_doubleValue = value;
    setAccessibleDescription(QStringLiteral("%1%").arg(std::lround(std::max(0.0, value) * 100)));
    update();
}

void APProgressView::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void APProgressView::setFillColors(const std::optional<FillColors> &colors)
{
    m_fillColors = colors;
    update();
}

std::optional<QColor> APProgressView::currentFillColor() const
{
    if (m_fillColors) {
        std::optional<QColor> chosen;
        for (const auto &[threshold, color] : *m_fillColors) {
            if (double(threshold) > m_doubleValue)
                break;
            chosen = color;
        }
        return chosen;
    }
    if (m_fillColor.isValid())
        return m_fillColor;
    return std::nullopt;
}

QColor APProgressView::trackColor() const
{
    return mw_isDark(this) ? QColor::fromRgbF(0.3f, 0.3f, 0.32f) : QColor::fromRgbF(0.85f, 0.85f, 0.85f);
}

void APProgressView::draw(QPainter &painter, const QRectF &bounds) const
{
    const double r = std::round(bounds.height() * 0.5);
    QPainterPath track;
    track.addRoundedRect(bounds, r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(track, trackColor());
    painter.setClipPath(track);
    if (m_doubleValue > 0) {
        if (const std::optional<QColor> color = currentFillColor()) {
            QPainterPath bar;
            bar.addRoundedRect(
                QRectF(bounds.x(), bounds.y(), bounds.width() * m_doubleValue, bounds.height()), r, r);
            painter.fillPath(bar, *color);
        }
    }
    painter.restore();
}

QSize APProgressView::sizeHint() const
{
    return QSize(200, 8);
}

void APProgressView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, QRectF(rect()));
}

#include "moc_APProgressView.cpp"
