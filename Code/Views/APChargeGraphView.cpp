/*
 * Draws one page of charge records as a line chart and lets the pointer or keyboard pick a point.
 * setPoints stores the points, range and span, works out the axis marks with their localized
 * labels and the spoken summary, and clears the highlight. position() maps a time in seconds and a
 * charge in percent into the plot area, and paintEvent, rectOfPoint and pointNear all go through
 * it. Every change of the pick runs through setHighlightedPoint, which refreshes the accessible
 * description, repaints and emits highlightedPointChanged.
 */
#include "APChargeGraphView.h"

#include "APIcu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <unicode/dtptngen.h>

namespace {

// The left margin holds the level labels, drawn right-aligned in its width less 6 pixels; the
// bottom margin holds the time labels.
constexpr double kLeftMargin = 44;
constexpr double kRightMargin = 14;
constexpr double kTopMargin = 12;
constexpr double kBottomMargin = 24;
constexpr double kPointRadius = 3;
// How far from a point the pointer may be and still pick it.
constexpr double kPickDistance = 12;
constexpr int kLabelFontPixels = 11;

bool isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 splits light windows from dark ones.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor lineColor(bool dark)
{
    return dark ? QColor(0x4c, 0xd9, 0x64) : QColor(0x1e, 0x8e, 0x3e);
}

double seconds(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

QString timeLabel(const QString &skeleton, const QDateTime &date)
{
    UErrorCode status = U_ZERO_ERROR;
    // A generator is created for each label, for ICU's default locale.
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    QString pattern = skeleton;
    if (U_SUCCESS(status)) {
        // The skeleton names fields without order or punctuation; the generator returns the
        // locale's pattern for them, such as an hour in that locale's 12- or 24-hour style for
        // "j".
        const icu::UnicodeString best = generator->getBestPattern(APIcu::toUnicode(skeleton), status);
        if (U_SUCCESS(status) && !best.isEmpty())
            pattern = APIcu::fromUnicode(best);
    }
    const auto formatter = APIcu::makeFormatter(pattern);
    // When ICU fails, the skeleton itself serves as the pattern; without a formatter the label is
    // an ISO date.
    return formatter ? APIcu::format(*formatter, date) : date.toString(Qt::ISODate);
}

// The marks of the time axis: every three hours on a day page, every
// midnight on a week page, in local time.
QList<QDateTime> axisMarks(const APDateRange &range, APChargeHistory::Span span)
{
    QList<QDateTime> marks;
    const QDateTime start = range.startDate().toLocalTime();
    const QDateTime end = range.endDate().toLocalTime();
    if (span == APChargeHistory::Day) {
        // Rounds the start down to a multiple of three hours: a start at 10:40 gives 09:00, which
        // is skipped as before the start, and marks follow at 12:00 and 15:00.
        QDateTime mark(start.date(), QTime(start.time().hour() / 3 * 3, 0));
        for (; mark <= end; mark = mark.addSecs(3 * 3600))
            if (mark >= start)
                marks << mark;
    } else {
        // Midnights from the start's date on; a start after midnight drops that day's own mark.
        for (QDate day = start.date(); QDateTime(day, QTime(0, 0)) <= end; day = day.addDays(1))
            if (QDateTime(day, QTime(0, 0)) >= start)
                marks << QDateTime(day, QTime(0, 0));
    }
    return marks;
}

} // namespace

APChargeGraphView::APChargeGraphView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Charge level"));
    updateAccessibleText();
}

void APChargeGraphView::setPoints(
    const QList<APChargePoint> &points, const APDateRange &range, APChargeHistory::Span span)
{
    m_points = points;
    m_range = range;
    m_span = span;
    m_marks.clear();
    // "j" is ICU's skeleton for the hour in the locale's preferred cycle, "EEEd" for weekday and
    // day of month.
    const QString skeleton = m_span == APChargeHistory::Day ? QStringLiteral("j") : QStringLiteral("EEEd");
    for (const QDateTime &mark : axisMarks(m_range, m_span))
        m_marks.append({seconds(mark), timeLabel(skeleton, mark)});
    m_summary.clear();
    if (const auto extremes = APChargeHistory::chargeRange(m_points))
        m_summary << QStringLiteral("Lowest %1, highest %2")
                         .arg(APChargeHistory::chargeText(extremes->first),
                             APChargeHistory::chargeText(extremes->second));
    else
        m_summary << QStringLiteral("Nothing was recorded in this time");
    m_summary += APChargeHistory::readings(m_points, m_span);
    // The signal is sent only when a highlight existed, since otherwise the reset changes nothing.
    const bool hadHighlight = m_highlighted.has_value();
    m_highlighted.reset();
    updateAccessibleText();
    update();
    if (hadHighlight)
        Q_EMIT highlightedPointChanged(m_highlighted);
}

void APChargeGraphView::updateAccessibleText()
{
    QStringList lines = m_summary;
    if (m_highlighted) {
        const APChargePoint &point = m_points.at(*m_highlighted);
        // The picked point's reading comes first, ahead of the page summary.
        lines.prepend(APChargeHistory::pointTimeText(m_span, point.date) + QStringLiteral(": ")
            + APChargeHistory::chargeText(point.charge));
    }
    setAccessibleDescription(lines.join(QStringLiteral(". ")));
}

void APChargeGraphView::setHighlightedPoint(std::optional<qsizetype> index)
{
    // An index outside the points counts as no highlight, so callers may pass any value.
    if (index && (*index < 0 || *index >= m_points.size()))
        index.reset();
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    updateAccessibleText();
    update();
    Q_EMIT highlightedPointChanged(m_highlighted);
}

void APChargeGraphView::moveHighlight(qsizetype step)
{
    const qsizetype count = m_points.size();
    if (count == 0 || step == 0)
        return;
    // Without a highlight, start just beyond the end the step moves away from: with 5 points, step
    // -1 goes from 5 to 4, the last, and step 1 from -1 to 0.
    const qsizetype from = m_highlighted ? *m_highlighted : (step < 0 ? count : -1);
    // Clamping stops at either end rather than wrapping.
    setHighlightedPoint(std::clamp(from + step, qsizetype(0), count - 1));
}

QRectF APChargeGraphView::plotRect() const
{
    return QRectF(rect()).adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

QPointF APChargeGraphView::position(double date, double charge) const
{
    const QRectF plot = plotRect();
    const double start = seconds(m_range.startDate());
    // At least one second, so an empty range never divides by zero.
    const double length = std::max(1.0, seconds(m_range.endDate()) - start);
    // Example: on a day page a point six hours in lands a quarter of the plot's width from its
    // left; 75 % on a plot 200 pixels tall sits 150 above its bottom.
    return {plot.left() + (date - start) / length * plot.width(),
        plot.bottom() - std::clamp(charge, 0.0, 100.0) / 100.0 * plot.height()};
}

QRectF APChargeGraphView::rectOfPoint(qsizetype index) const
{
    // An empty rectangle for an index with no point.
    if (index < 0 || index >= m_points.size())
        return {};
    const QPointF center = position(m_points[index].date, m_points[index].charge);
    return {center.x() - kPointRadius, center.y() - kPointRadius, 2 * kPointRadius, 2 * kPointRadius};
}

std::optional<qsizetype> APChargeGraphView::pointNear(double x) const
{
    if (m_points.isEmpty())
        return std::nullopt;
    // The points are in date order, so their x positions are sorted.
    const auto after = std::lower_bound(m_points.begin(), m_points.end(), x,
        [this](const APChargePoint &point, double value) { return position(point.date, 0).x() < value; });
    std::optional<qsizetype> best;
    // Only the points on either side of x can be nearest; at 100 and 110 with the pointer at 104
    // the first wins, at 105 the tie goes to the later one, and exactly kPickDistance away still
    // counts.
    double bestDistance = kPickDistance;
    for (auto it : {after - 1, after}) {
        if (it < m_points.begin() || it >= m_points.end())
            continue;
        const double distance = std::fabs(position(it->date, 0).x() - x);
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = it - m_points.begin();
        }
    }
    return best;
}

QList<std::pair<qsizetype, qsizetype>> APChargeGraphView::runs() const
{
    QList<std::pair<qsizetype, qsizetype>> result;
    for (qsizetype i = 0; i < m_points.size(); ++i) {
        // A point with gapBefore starts a new run: with gapBefore on index 3 of 5 points the runs
        // are (0, 2) and (3, 4).
        if (i == 0 || m_points[i].gapBefore)
            result.append({i, i});
        else
            result.last().second = i;
    }
    return result;
}

void APChargeGraphView::paintEvent(QPaintEvent *)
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
    const QFontMetricsF metrics(font);
    const QRectF plot = plotRect();

    // Levels.
    for (int level = 0; level <= 100; level += 25) {
        // The date is irrelevant here; only y is used.
        const double y = position(0, level).y();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("%1%").arg(level));
    }
    // Times.
    for (const auto &[date, label] : m_marks) {
        const double x = position(date, 0).x();
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        const double w = metrics.horizontalAdvance(label);
        // Centred under its mark but kept within the widget's width.
        const double left = std::clamp(x - w / 2, 0.0, double(width()) - w);
        painter.setPen(text);
        painter.drawText(QPointF(left, plot.bottom() + 4 + metrics.ascent()), label);
    }

    // No highlight can exist without points, so nothing more is drawn.
    if (m_points.isEmpty()) {
        painter.setPen(text);
        painter.drawText(plot, Qt::AlignCenter, QStringLiteral("Nothing was recorded in this time"));
        return;
    }

    // Each run of records as a line over a light fill; a lone record as a dot.
    const QColor line = lineColor(dark);
    QColor fill = line;
    fill.setAlphaF(dark ? 0.22f : 0.16f);
    for (const auto &[first, last] : runs()) {
        const QPointF start = position(m_points[first].date, m_points[first].charge);
        if (first == last) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(line);
            painter.drawEllipse(start, 2.0, 2.0);
            continue;
        }
        QPainterPath path(start);
        for (qsizetype i = first + 1; i <= last; ++i)
            path.lineTo(position(m_points[i].date, m_points[i].charge));
        QPainterPath area = path;
        // The fill closes each run down to the 0 % line beneath its first and last points.
        area.lineTo(position(m_points[last].date, 0));
        area.lineTo(position(m_points[first].date, 0));
        area.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(area);
        painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

    if (m_highlighted) {
        const QPointF at = rectOfPoint(*m_highlighted).center();
        QColor marker = text;
        marker.setAlphaF(0.45f);
        painter.setPen(QPen(marker, 1, Qt::DashLine));
        painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
        // A ring in the window colour keeps the picked dot apart from the line under it.
        painter.setPen(QPen(palette().color(QPalette::Window), 2));
        painter.setBrush(line);
        painter.drawEllipse(at, kPointRadius + 2, kPointRadius + 2);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, kPointRadius + 6, kPointRadius + 6);
        }
    } else if (hasFocus()) {
        // Without a pick, a dotted frame round the plot shows that the graph has focus.
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(plot.adjusted(-2, -2, 2, 2));
    }
}

bool APChargeGraphView::event(QEvent *event)
{
    // With the focus here, the arrows walk the line instead of paging the
    // window.
    if (event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!m_points.isEmpty()) {
                // Accepting the override makes Qt deliver the key to keyPressEvent instead of
                // trying it as a shortcut; with no points the key is left to shortcuts.
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void APChargeGraphView::mouseMoveEvent(QMouseEvent *event)
{
    // Only x matters; away from every point pointNear returns none and the highlight clears.
    setHighlightedPoint(pointNear(event->position().x()));
}

void APChargeGraphView::leaveEvent(QEvent *)
{
    setHighlightedPoint(std::nullopt);
}

void APChargeGraphView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_points.size();
    // A tenth of the line at a time for the page keys.
    const qsizetype page = std::max<qsizetype>(1, count / 10);
    // With no points every key maps to 0, which falls to the default branch and reaches QWidget.
    switch (count == 0 ? 0 : event->key()) {
    case Qt::Key_Left:
        moveHighlight(-1);
        break;
    case Qt::Key_Right:
        moveHighlight(1);
        break;
    case Qt::Key_PageUp:
        moveHighlight(-page);
        break;
    case Qt::Key_PageDown:
        moveHighlight(page);
        break;
    case Qt::Key_Home:
        setHighlightedPoint(0);
        break;
    case Qt::Key_End:
        setHighlightedPoint(count - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

#include "moc_APChargeGraphView.cpp"
