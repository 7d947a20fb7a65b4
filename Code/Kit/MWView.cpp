/*
 * A widget that paints its own background. It draws a rounded path filled with a colour scaled by
 * an alpha value, an optional border, an optional blurred shadow under the fill and border, and a
 * background image on top. Setters store the value and schedule a repaint. event() gives an
 * attached view controller a turn at input events the widget left unaccepted, before they go on to
 * the parent.
 */
#include "MWView.h"

#include "MWViewController.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Events that travel from a child to its parent when the child ignores them;
// only these take the detour through the controller.
bool propagates(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Gesture:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

// A cheap blur for shadows: three box passes approximate a gaussian.
void boxBlur(QImage &image, int radius)
{
    // A radius of 0 or less leaves the image unchanged; drawBackground passes half the shadow's
    // blur.
    if (radius <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    auto pass = [&](bool horizontal) {
        // Each pass reads from a copy, so averaged pixels never feed into their neighbours within
        // the same pass.
        QImage source = image.copy();
        const int lines = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0};
                int count = 0;
                // The window is clipped at the edges and count records how many pixels it held;
                // for example, radius 2 at i = 0 averages pixels 0 to 2, so count is 3.
                for (int k = std::max(0, i - radius); k <= std::min(length - 1, i + radius); ++k) {
                    const QRgb p = horizontal ? source.pixel(k, line) : source.pixel(line, k);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                    ++count;
                }
                const QRgb out = qRgba(sum[0] / count, sum[1] / count, sum[2] / count, sum[3] / count);
                if (horizontal)
                    image.setPixel(i, line, out);
                else
                    image.setPixel(line, i, out);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}
} // namespace

MWView::MWView(QWidget *parent)
    : QWidget(parent)
{ }

MWView::~MWView() = default;

void MWView::setViewController(MWViewController *controller)
{
    // One controller at a time: a new one takes the old one's place, so an
    // event never visits two controllers.
    m_viewController = controller;
}

void MWView::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor && color.isValid() == m_backgroundColor.isValid())
        return;
    m_backgroundColor = color;
    update();
}

void MWView::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image;
    update();
}

void MWView::setShadow(const std::optional<MWShadow> &shadow)
{
    m_shadow = shadow;
    update();
}

void MWView::setAlphaValue(double alpha)
{
    m_alphaValue = std::clamp(alpha, 0.0, 1.0);
    update();
}

bool MWView::event(QEvent *event)
{
    // QWidget handles the event first; it goes on only with a controller set, only if it is a
    // propagating type, and only if it was left unaccepted.
    const bool handled = QWidget::event(event);
    if (!m_viewController || !propagates(event->type()) || event->isAccepted())
        return handled;
    // The view left it alone: the controller comes next, the parent after it.
    event->accept();
    if (m_viewController->event(event) && event->isAccepted())
        return true;
    // Ignored again, so Qt passes it on to the parent widget as if the view had never taken it.
    event->ignore();
    return handled;
}

void MWView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBackground(painter, QRectF(rect()));
}

void MWView::drawBackground(QPainter &painter, const QRectF &bounds) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);

    const bool fills = m_backgroundColor.isValid();
    const bool strokes = m_borderColor.isValid() && m_borderWidth != 0;
    QColor fill = m_backgroundColor;
    // Example: a colour at alpha 0.8 with alphaValue 0.5 fills at 0.4; the border colour is not
    // scaled.
    if (fills)
        fill.setAlphaF(float(fill.alphaF() * m_alphaValue));

    if (m_shadow && (fills || strokes)) {
        // The shadow falls under the fill and the outline only, never the image.
        const int blur = int(std::ceil(m_shadow->blurRadius));
        // The area grows by twice the blur on every side, so the blurred edge is not cut off at
        // the image's bounds.
        const QRect area = bounds.toAlignedRect().adjusted(-blur * 2, -blur * 2, blur * 2, blur * 2);
        QImage shape(area.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter p(&shape);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-area.topLeft());
            if (fills)
                p.fillPath(path, Qt::black);
            if (strokes)
                p.strokePath(path, QPen(Qt::black, m_borderWidth));
            // SourceIn keeps the shape's coverage and replaces its colour with the shadow colour,
            // alpha included.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(QRectF(area), m_shadow->color);
        }
        boxBlur(shape, blur / 2);
        painter.drawImage(QPointF(area.topLeft()) + m_shadow->offset, shape);
    }
    if (fills)
        painter.fillPath(path, fill);
    if (strokes)
        painter.strokePath(path, QPen(m_borderColor, m_borderWidth));
    if (!m_backgroundImage.isNull()) {
        painter.save();
        // The image follows alphaValue through the painter's opacity; save and restore keep that
        // opacity and the mode out of later drawing.
        painter.setOpacity(m_alphaValue);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(bounds, m_backgroundImage);
        painter.restore();
    }
}

#include "moc_MWView.cpp"
