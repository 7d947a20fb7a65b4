/*
 * Paints a module's header band: it clears the exposed area to transparent, then draws a 30-point
 * gradient that is slightly lighter at the top, with hairlines, in darker colours when the window
 * is dark.
 */
#include "APSectionHeaderView.h"

#include "MWAppearancePalette.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

APSectionHeaderView::APSectionHeaderView(QWidget *parent)
    : QWidget(parent)
{
    // With no system background and no auto-fill, Qt paints nothing behind the view, so paintEvent
    // alone decides every pixel.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void APSectionHeaderView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source mode writes the transparency instead of blending it, wiping what was there;
    // SourceOver is restored so the band then blends normally.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawBand(painter, QRectF(rect()));
}

void APSectionHeaderView::drawBand(QPainter &painter, const QRectF &bounds) const
{
    const QRectF band(0, 0, bounds.width(), bandHeight);
    // On a dark window the band darkens likewise, so its title stays readable.
    const bool dark = mw_isDark(this);
    QLinearGradient gradient(0, bandHeight, 0, 0);
    gradient.setColorAt(0, dark ? QColor(0x33, 0x33, 0x36) : QColor::fromRgbF(0.98f, 0.98f, 0.98f, 1));
    gradient.setColorAt(1, dark ? QColor(0x3a, 0x3a, 0x3d) : QColor::fromRgbF(1, 1, 1, 1));
    painter.fillRect(band, gradient);

    // Wider than the view, so only the top and bottom hairlines show.
    QPen pen(dark ? QColor::fromRgbF(0, 0, 0, 0.6f) : QColor::fromRgbF(0.502f, 0.502f, 0.502f, 0.5f), 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(bounds.x() - 1, bounds.y(), bounds.width() + 2, 29.5));
}

#include "moc_APSectionHeaderView.cpp"
