/*
 * Draws a rounded track with a bar filled to a fraction and an optional marker notch, and reports
 * the same figures to assistive technology. setDoubleValue and setMarker store their state,
 * rebuild the accessible description through describe and schedule a repaint. paintEvent passes
 * the whole widget rectangle to draw, which works with any painter and takes the bar colour from
 * currentFillColor. The first constructed view installs an accessibility factory that presents
 * every APProgressView as a read-only progress bar, valued in whole percent.
 */
#include "APProgressView.h"

#include "MWAppearancePalette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
int percentOf(double value)
{
    // Clamps to [0, 1] first and rounds half away from zero, so 0.456 gives 46, 1.3 gives 100 and
    // -0.2 gives 0.
    return int(std::lround(std::clamp(value, 0.0, 1.0) * 100));
}

// A read-only progress bar to assistive technology: the value, 0–100,
// beside the name.
class APProgressViewAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit APProgressViewAccessible(APProgressView *view)
        : QAccessibleWidget(view, QAccessible::ProgressBar)
    { }

    // Hands out this object for the value interface, so assistive technology can read currentValue
    // and its bounds; every other interface type goes to the base widget implementation.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QStringLiteral("%1%").arg(percentOf(view()->doubleValue()));
        return QAccessibleWidget::text(t);
    }

    // Reports the rounded whole percent, matching the Value text, rather than the raw fraction.
    QVariant currentValue() const override { return percentOf(view()->doubleValue()); }
    // Writes from assistive technology are dropped, which keeps the bar read-only.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The factory only builds this wrapper around an APProgressView, so the downcast of widget()
    // holds.
    APProgressView *view() const { return static_cast<APProgressView *>(widget()); }
};

QAccessibleInterface *progressAccessibleFactory(const QString &className, QObject *object)
{
    // Returning nullptr for any other object leaves it to other factories or Qt's default
    // handling.
    if (className == QLatin1String("APProgressView") && object && object->isWidgetType())
        return new APProgressViewAccessible(static_cast<APProgressView *>(object));
    return nullptr;
}
} // namespace

APProgressView::APProgressView(QWidget *parent)
    : QWidget(parent)
{
    // A function-local static is initialised once, so the factory is installed on the first
    // construction and never again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(progressAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The rounded track leaves the widget's corners unpainted, so they must show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Level"));
}

APProgressView::~APProgressView() = default;

void APProgressView::setDoubleValue(double value)
{
    // Taken before the store so that an accessibility event fires only when the rounded percent
    // changes: 0.501 to 0.503 stays at 50 and sends none. The description and the repaint still
    // happen on every call.
    const int before = percentOf(m_doubleValue);
    m_doubleValue = value;
    describe();
    // Skips building the event when no assistive technology is listening.
    if (QAccessible::isActive() && percentOf(value) != before) {
        QAccessibleValueChangeEvent event(this, percentOf(value));
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void APProgressView::setMarker(std::optional<double> fraction)
{
    // Equal optionals, both empty or holding the same fraction, skip the description and the
    // repaint.
    if (fraction == m_marker)
        return;
    m_marker = fraction;
    describe();
    update();
}

void APProgressView::describe()
{
    // A value of 0.8 with a marker at 0.8 reads "80%, charge limit 80%".
    QString text = QStringLiteral("%1%").arg(percentOf(m_doubleValue));
    if (m_marker)
        text += QStringLiteral(", charge limit %1%").arg(percentOf(*m_marker));
    setAccessibleDescription(text);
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
    // std::map walks its thresholds in ascending order, so the loop ends holding the colour of the
    // last threshold not above the value. With {0: red, 0.2f: orange, 0.4f: green}, 0.3 gives
    // orange. A value below every threshold, or an empty map, gives no colour and so no bar, and
    // fillColor is ignored while any map is set.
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
    // Half the height, rounded, makes semicircular ends: a track 8 high gets radius 4.
    const double r = std::round(bounds.height() * 0.5);
    QPainterPath track;
    track.addRoundedRect(bounds, r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(track, trackColor());
    // Clipping to the track keeps the bar inside the rounded ends, including when a value above 1
    // makes the bar wider than the track.
    painter.setClipPath(track);
    // A zero or negative value draws no bar, which also avoids a rectangle of negative width.
    if (m_doubleValue > 0) {
        if (const std::optional<QColor> color = currentFillColor()) {
            QPainterPath bar;
            bar.addRoundedRect(
                QRectF(bounds.x(), bounds.y(), bounds.width() * m_doubleValue, bounds.height()), r, r);
            painter.fillPath(bar, *color);
        }
    }
    // A marker at or beyond either end would sit on the track's edge, so it is not drawn.
    if (m_marker && *m_marker > 0 && *m_marker < 1) {
        // A notch the height of the track, in the text colour so that it
        // shows on the bar and on the track alike, in light and dark.
        const double x = std::round(bounds.x() + bounds.width() * *m_marker);
        const QColor ink = mw_isDark(this) ? QColor::fromRgbF(0.95f, 0.95f, 0.95f, 0.9f)
                                           : QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.75f);
        // Without the track clip the notch keeps its full height even inside the rounded ends.
        painter.setClipping(false);
        painter.fillRect(QRectF(x - 1, bounds.y(), 2, bounds.height()), ink);
    }
    // Undoes the antialiasing hint and the clip, leaving the caller's painter as it was passed in.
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
