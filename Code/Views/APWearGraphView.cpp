/*
 * Draws a wear report's monthly health as a line chart and lets the user pick a month. setReport
 * stores the report, drops the highlight and rebuilds the accessible description. Each paint
 * recomputes the axis ranges through APWearGraphGeometry, then draws the grid, month labels,
 * reference lines with captions, the health path, the dotted forecast, the points and a focus
 * ring. Mouse movement, leaving the widget and Left/Right all end in setHighlightedPoint, which
 * emits highlightedPointChanged only when the index changes. pointPosition and rectOfPoint use the
 * same geometry as painting, so an anchor lands on the drawn dot.
 */
#include "APWearGraphView.h"

#include "APIcu.h"
#include "APWearGraphGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double kLeftMargin = 44;
constexpr double kRightMargin = 14;
constexpr double kTopMargin = 12;
constexpr double kBottomMargin = 24;
constexpr double kPointRadius = 3;
constexpr int kLabelFontPixels = 11;

bool isDark(const QPalette &palette)
{
    // A window colour with lightness below half the scale counts as a dark appearance.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor healthColor(bool dark)
{
    return dark ? QColor(0x5a, 0xa9, 0xf5) : QColor(0x1f, 0x6f, 0xd0);
}

QColor thresholdColor(bool dark)
{
    return dark ? QColor(0xff, 0x7b, 0x72) : QColor(0xc6, 0x28, 0x28);
}

QString monthLabel(int monthIndex, const QString &pattern)
{
    const auto formatter = APIcu::makeFormatter(pattern);
    // The index splits into year = index / 12 and month = index % 12 + 1. For example, 24290 gives
    // March 2024.
    return APIcu::format(*formatter, QDateTime(QDate(monthIndex / 12, monthIndex % 12 + 1, 1), QTime(12, 0)));
}

} // namespace

APWearGraphView::APWearGraphView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Battery wear"));
    // Called here so that the description exists even before any report is set.
    updateAccessibleText();
}

void APWearGraphView::setReport(const APWearReport &report)
{
    m_report = report;
    // The old index may not exist in the new report's points.
    m_highlighted.reset();
    updateAccessibleText();
    update();
}

QString APWearGraphView::describe(const APWearPoint &point)
{
    QString text = QStringLiteral("%1: health %2%, full charge %3 mAh of %4 mAh")
                       .arg(monthLabel(point.monthIndex(), QStringLiteral("LLLL y")))
                       .arg(point.health, 0, 'f', 1)
                       .arg(std::lround(point.fullCharge))
                       .arg(point.designCapacity);
    if (point.cycles)
        text += QStringLiteral(", %1 cycles").arg(*point.cycles);
    return text;
}

QString APWearGraphView::monthName(int monthIndex)
{
    return monthLabel(monthIndex, QStringLiteral("LLLL y"));
}

QString APWearGraphView::describe(const APWearForecast &forecast)
{
    // Without both a loss rate and a month, the forecast's reason is the whole sentence.
    if (!forecast.lossPerYear || !forecast.monthIndex)
        return forecast.reason;
    return QStringLiteral("Losing %1 points a year: %2% expected in %3")
        .arg(*forecast.lossPerYear, 0, 'f', 1)
        .arg(forecast.thresholdPercent, 0, 'f', 0)
        .arg(monthLabel(*forecast.monthIndex, QStringLiteral("LLLL y")));
}

void APWearGraphView::updateAccessibleText()
{
    // The forecast comes first, then each month in turn, joined into one description.
    QStringList lines {describe(m_report.forecast)};
    for (const APWearPoint &point : std::as_const(m_report.points))
        lines.append(describe(point));
    setAccessibleDescription(lines.join(QStringLiteral(". ")));
}

void APWearGraphView::setHighlightedPoint(std::optional<qsizetype> index)
{
    // Indices outside the points become no highlight, so callers may pass any index.
    if (index && (*index < 0 || *index >= m_report.points.size()))
        index.reset();
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    update();
    Q_EMIT highlightedPointChanged(m_highlighted);
}

QRectF APWearGraphView::plotRect() const
{
    return QRectF(rect()).adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

QPointF APWearGraphView::pointPosition(qsizetype index) const
{
    // Recomputes the ranges on each call, matching paintEvent exactly; points.at needs an index
    // that rectOfPoint has already checked.
    const auto [first, last] = APWearGraphGeometry::monthRange(m_report.points, m_report.forecast);
    const auto [low, high]
        = APWearGraphGeometry::healthRange(m_report.points, m_report.forecast.thresholdPercent);
    const APWearPoint &point = m_report.points.at(index);
    return APWearGraphGeometry::position(
        plotRect(), first, last, low, high, point.monthIndex(), point.health);
}

QRectF APWearGraphView::rectOfPoint(qsizetype index) const
{
    if (index < 0 || index >= m_report.points.size())
        return {};
    const QPointF center = pointPosition(index);
    return {center.x() - kPointRadius, center.y() - kPointRadius, 2 * kPointRadius, 2 * kPointRadius};
}

void APWearGraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark(palette());
    const QColor text = palette().color(QPalette::WindowText);
    QColor grid = text;
    grid.setAlphaF(0.15f);
    QFont font = this->font();
    font.setPixelSize(kLabelFontPixels);
    painter.setFont(font);

    const QList<APWearPoint> &points = m_report.points;
    // With no points there are no axes to compute, since monthRange would give {0, 0} and
    // points.last() would be invalid. Only the forecast's reason is shown.
    if (points.isEmpty()) {
        painter.setPen(text);
        painter.drawText(rect(), Qt::AlignCenter, m_report.forecast.reason);
        return;
    }

    const QRectF plot = plotRect();
    const auto [first, last] = APWearGraphGeometry::monthRange(points, m_report.forecast);
    const double threshold = m_report.forecast.thresholdPercent;
    const auto [low, high] = APWearGraphGeometry::healthRange(points, threshold);
    // Structured bindings are copied into named captures, because a C++17 lambda cannot capture
    // them directly.
    auto at = [&, first = first, last = last, low = low, high = high](double month, double health) {
        return APWearGraphGeometry::position(plot, first, last, low, high, month, health);
    };

    // Grid and health labels.
    const double step = APWearGraphGeometry::healthStep(low, high);
    // The small tolerance keeps the top line at high despite rounding in the sum. With a step of
    // 20 from 35 to 105, lines fall at 35, 55, 75 and 95.
    for (double health = low; health <= high + 1e-9; health += step) {
        const double y = at(first, health).y();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("%1%").arg(health, 0, 'f', 0));
    }
    // Month labels.
    const QFontMetricsF metrics(font);
    // A sample label's width plus 12 pixels of gap is the minimum spacing passed to
    // labelledMonths.
    const double labelWidth = metrics.horizontalAdvance(QStringLiteral("Mmm 0000")) + 12;
    for (int month : APWearGraphGeometry::labelledMonths(first, last, plot.width(), labelWidth)) {
        const double x = at(month, low).x();
        const QString label = monthLabel(month, QStringLiteral("MMM y"));
        const double w = metrics.horizontalAdvance(label);
        // Keeps labels at the first and last months from running past the widget's edges.
        const double left = std::clamp(x - w / 2, 0.0, double(width()) - w);
        painter.setPen(text);
        painter.drawText(QPointF(left, plot.bottom() + 4 + metrics.ascent()), label);
    }

    // Design capacity and threshold, each with a caption at its right end.
    QColor design = text;
    design.setAlphaF(0.5f);
    // The threshold's caption goes under its line, where the forecast never runs.
    auto caption = [&](double health, const QColor &color, const QString &label, bool below) {
        const QPointF end = at(last, health);
        // Above the line, the text box ends 1 pixel over it; below, it starts 1 pixel under it.
        const double top = below ? end.y() + 1 : end.y() - metrics.height() - 1;
        painter.setPen(color);
        painter.drawText(QRectF(plot.left(), top, plot.width() - 2, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, label);
    };
    painter.setPen(QPen(design, 1));
    painter.drawLine(at(first, 100.0), at(last, 100.0));
    caption(100.0, text, QStringLiteral("Design capacity"), false);
    painter.setPen(QPen(thresholdColor(dark), 1.5, Qt::DashLine));
    painter.drawLine(at(first, threshold), at(last, threshold));
    caption(threshold, thresholdColor(dark), QStringLiteral("Threshold %1%").arg(threshold, 0, 'f', 0), true);

    // Health, then the forecast from the last month on.
    const QColor line = healthColor(dark);
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = at(points[i].monthIndex(), points[i].health);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    const APWearForecast &forecast = m_report.forecast;
    // The forecast is drawn only when it has a rate and a month, and that month lies after the
    // last point.
    if (forecast.lossPerYear && forecast.monthIndex && *forecast.monthIndex > points.last().monthIndex()) {
        // Health per month along the fitted line: losing 2.4 points a year gives -0.2.
        const double slope = -*forecast.lossPerYear / 12.0;
        const int from = points.last().monthIndex();
        const int to = std::min(last, *forecast.monthIndex);
        // The fitted line through the last month, not the last month's own
        // value: the dotted line ends on the threshold where the forecast says.
        const double reach = threshold - slope * (*forecast.monthIndex - to);
        // Continuing that example: start = 84 + 0.2 × 60 = 96, the fitted value at the last point,
        // which may differ from that point's own health.
        const double start = reach - slope * (to - from);
        painter.setPen(QPen(line, 2, Qt::DotLine, Qt::RoundCap));
        painter.drawLine(at(from, start), at(to, reach));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The highlighted month's dot grows from radius 3 to 5.
        const double radius = m_highlighted == i ? kPointRadius + 2 : kPointRadius;
        painter.drawEllipse(at(points[i].monthIndex(), points[i].health), radius, radius);
    }
    // The focus ring is drawn only with keyboard focus, 4 pixels outside the point's rectangle.
    if (hasFocus() && m_highlighted) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(rectOfPoint(*m_highlighted).adjusted(-4, -4, 4, 4));
    }
}

void APWearGraphView::mouseMoveEvent(QMouseEvent *event)
{
    // Each point's x, from the same geometry as the drawing, compared against the pointer in
    // pointNear.
    QList<double> xs;
    for (qsizetype i = 0; i < m_report.points.size(); ++i)
        xs.append(pointPosition(i).x());
    const auto [first, last] = APWearGraphGeometry::monthRange(m_report.points, m_report.forecast);
    // Pixels per month; the max guards the empty report, whose range is {0, 0}.
    const double monthWidth = plotRect().width() / std::max(1, last - first);
    setHighlightedPoint(APWearGraphGeometry::pointNear(xs, event->position().x(), monthWidth));
}

void APWearGraphView::leaveEvent(QEvent *)
{
    setHighlightedPoint(std::nullopt);
}

void APWearGraphView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_report.points.size();
    // Other keys, and any key with no points, go to QWidget, so the event travels on as usual.
    if (count == 0 || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    moveHighlight(event->key() == Qt::Key_Left ? -1 : 1);
}

void APWearGraphView::moveHighlight(int step)
{
    const qsizetype count = m_report.points.size();
    if (count == 0 || step == 0)
        return;
    // With no highlight, the start lies just outside the end being moved toward. Right starts at
    // -1 and lands on the first point; Left starts at count and lands on the last. Larger steps
    // are clamped at either end.
    const qsizetype from = m_highlighted ? *m_highlighted : (step < 0 ? count : -1);
    setHighlightedPoint(std::clamp(from + step, qsizetype(0), count - 1));
}

#include "moc_APWearGraphView.cpp"
