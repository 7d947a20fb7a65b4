/*
 * Paints the widget as a vertical gradient, from a grey at the bottom edge (darker in dark mode)
 * to transparent at 65 % of the height. paintEvent passes the whole rect to draw.
 */
#include "STGradientLineView.h"

#include "MWAppearancePalette.h"

#include <QLinearGradient>
#include <QPainter>

STGradientLineView::STGradientLineView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks pass through to the widgets beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void STGradientLineView::draw(QPainter &painter, const QRectF &bounds) const
{
    // Runs bottom to top, so stop 0 is the bottom edge.
    QLinearGradient gradient(bounds.bottomLeft(), bounds.topLeft());
    gradient.setColorAt(
        0, mw_isDark(this) ? QColor::fromRgbF(0.12f, 0.12f, 0.13f) : QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    // The single-precision stop (just under 0.65) is the one the line was
    // drawn with.
    gradient.setColorAt(double(0.65f), Qt::transparent);
    painter.fillRect(bounds, gradient);
}

void STGradientLineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, QRectF(rect()));
}

#include "moc_STGradientLineView.cpp"
