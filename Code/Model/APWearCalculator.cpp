/*
 * Turns dated capacity snapshots into monthly wear points and forecasts when health will reach a
 * threshold. add() keeps one open Month bounded by [m_monthStart, m_monthEnd) from the local ICU
 * calendar. A snapshot outside that range, or one with another design capacity, closes the month
 * into a point whose capacity is the median of the month's readings, then opens the next month. A
 * change of design capacity also opens a new series. series() closes the open month first.
 * forecast() fits a Theil–Sen line over the current series, and calculate() streams every stored
 * snapshot through add().
 */
#include "APWearCalculator.h"

#include "APIcu.h"
#include "APSnapshotPredicate.h"
#include "APSnapshotStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unicode/calendar.h>

namespace {

// Inverts APWearPoint::monthIndex(). For example, 24314 gives year 2026 and month 24314 % 12 + 1 =
// 3, which is "2026-03".
QString monthText(int monthIndex)
{
    const int year = monthIndex / 12;
    const int month = monthIndex % 12 + 1;
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// For an even count, the lower middle is the largest value left of the nth_element split. For
// example, {4,1,3,2} has an upper middle of 3 and a lower middle of 2, giving 2.5. Callers pass at
// least one value: closeMonth() skips empty months, and forecast() needs three or more points.
double median(std::vector<double> values)
{
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + std::ptrdiff_t(middle));
    return (lower + upper) / 2.0;
}

} // namespace

QString APWearPoint::monthText() const
{
    return ::monthText(monthIndex());
}

QString APWearForecast::monthText() const
{
    return monthIndex ? ::monthText(*monthIndex) : QString();
}

APWearCalculator::APWearCalculator()
    : m_calendar(APIcu::makeCalendar())
{ }

APWearCalculator::~APWearCalculator() = default;

// Snapshots whose full charge or design capacity is missing or zero are dropped before they can
// touch the month state.
void APWearCalculator::add(const APSnapshot &snapshot)
{
    if (!snapshot.maxCharge || !snapshot.maxCapacity || *snapshot.maxCharge == 0
        || *snapshot.maxCapacity == 0)
        return;
    const quint64 design = *snapshot.maxCapacity;
    // Read before m_designCapacity is overwritten below, since it compares against the previous
    // battery.
    const bool swapped = m_designCapacity && *m_designCapacity != design;
    // With no open month this branch always runs, so the first snapshot opens one. If startMonth()
    // fails, m_month stays empty and the snapshot is dropped.
    if (swapped || !m_month || snapshot.date >= m_monthEnd || snapshot.date < m_monthStart) {
        closeMonth();
        if (swapped || m_series.isEmpty())
            m_series.append(QList<APWearPoint>());
        m_designCapacity = design;
        startMonth(snapshot.date, design);
    }
    if (!m_month)
        return;
    m_month->fullCharges.push_back(*snapshot.maxCharge);
    if (snapshot.cycles)
        m_month->cycles = snapshot.cycles;
}

void APWearCalculator::startMonth(double date, quint64 designCapacity)
{
    if (!m_calendar)
        return;
    // The local calendar month holding the date, as [start, end).
    UErrorCode status = U_ZERO_ERROR;
    // Snapshot dates are in seconds, and ICU works in milliseconds.
    m_calendar->setTime(date * 1000.0, status);
    // UCAL_EXTENDED_YEAR counts years continuously across eras, so monthIndex() stays monotonic.
    const int year = m_calendar->get(UCAL_EXTENDED_YEAR, status);
    const int month = m_calendar->get(UCAL_MONTH, status) + 1;
    m_calendar->set(UCAL_DATE, 1);
    m_calendar->set(UCAL_HOUR_OF_DAY, 0);
    m_calendar->set(UCAL_MINUTE, 0);
    m_calendar->set(UCAL_SECOND, 0);
    m_calendar->set(UCAL_MILLISECOND, 0);
    const UDate start = m_calendar->getTime(status);
    m_calendar->add(UCAL_MONTH, 1, status);
    const UDate end = m_calendar->getTime(status);
    // The status accumulates over every call above. Any failure leaves the previous month closed
    // and m_month empty.
    if (U_FAILURE(status))
        return;
    m_monthStart = start / 1000.0;
    m_monthEnd = end / 1000.0;
    m_month = Month {year, month, designCapacity, {}, {}};
}

void APWearCalculator::closeMonth()
{
    if (!m_month)
        return;
    Month month = std::move(*m_month);
    m_month.reset();
    if (month.fullCharges.empty())
        return;
    std::vector<double> charges(month.fullCharges.begin(), month.fullCharges.end());
    APWearPoint point;
    point.year = month.year;
    point.month = month.month;
    point.fullCharge = median(std::move(charges));
    point.designCapacity = month.designCapacity;
    // For example, a median of 4500 mAh against a design of 5000 gives a health of 90.
    point.health = point.fullCharge / double(month.designCapacity) * 100.0;
    point.cycles = month.cycles;
    point.snapshots = int(month.fullCharges.size());
    m_series.last().append(point);
}

QList<QList<APWearPoint>> APWearCalculator::series()
{
    closeMonth();
    QList<QList<APWearPoint>> result;
    for (const QList<APWearPoint> &series : std::as_const(m_series))
        if (!series.isEmpty())
            result.append(series);
    return result;
}

APWearForecast APWearCalculator::forecast(const QList<APWearPoint> &points, double thresholdPercent)
{
    APWearForecast forecast;
    forecast.thresholdPercent = thresholdPercent;
    QList<APWearPoint> recent;
    if (!points.isEmpty()) {
        // The window is the last 12 month indices, whether or not each month has a point. For
        // example, a last point in 2026-03 keeps points from 2025-04 onward.
        const int first = points.last().monthIndex() - (kForecastMonths - 1);
        for (const APWearPoint &point : points)
            if (point.monthIndex() >= first)
                recent.append(point);
    }
    if (recent.size() < kMinimumForecastMonths) {
        forecast.reason = notEnoughHistoryText();
        return forecast;
    }

    // Takes slopes in health points per month over every pair, so n points give n(n−1)/2 slopes.
    // With snapshots in date order, one series never repeats a month, so the divisor is not zero.
    std::vector<double> slopes;
    for (qsizetype i = 0; i < recent.size(); ++i)
        for (qsizetype j = i + 1; j < recent.size(); ++j)
            slopes.push_back((recent[j].health - recent[i].health)
                / double(recent[j].monthIndex() - recent[i].monthIndex()));
    const double slope = median(std::move(slopes));
    std::vector<double> intercepts;
    for (const APWearPoint &point : std::as_const(recent))
        intercepts.push_back(point.health - slope * point.monthIndex());
    const double intercept = median(std::move(intercepts));

    forecast.lossPerYear = -slope * 12.0;
    // The slope is negative while the battery wears. For example, −0.25 a month is a loss of 3 a
    // year. Gains and losses under 0.1 a year report no wear.
    if (*forecast.lossPerYear < kMeasurableLossPerYear) {
        forecast.reason = noMeasurableWearText();
        return forecast;
    }
    // The first whole month whose fitted health is at or below the threshold.
    const double crossing = (thresholdPercent - intercept) / slope;
    // Crossings beyond ten thousand years either way give no date.
    if (!std::isfinite(crossing) || std::abs(crossing) > 12.0 * 10000.0) {
        forecast.reason = noMeasurableWearText();
        return forecast;
    }
    // The small offset keeps a crossing that rounding left just above a whole index, such as
    // 24354.0000000001, from moving a month later.
    forecast.monthIndex = int(std::ceil(crossing - 1e-9));
    return forecast;
}

APWearReport APWearCalculator::calculate(const APSnapshotStore *store, double thresholdPercent)
{
    APWearCalculator calculator;
    // Without a store the report has no points, and the forecast gives the not-enough-history
    // reason.
    if (store) {
        constexpr double lowest = std::numeric_limits<double>::lowest();
        constexpr double highest = std::numeric_limits<double>::max();
        store->find(APSnapshotPredicate::dateRange(lowest, highest), APSnapshotStore::Columns::Capacity,
            [&calculator](const APSnapshot &snapshot) { calculator.add(snapshot); });
    }
    APWearReport report;
    const QList<QList<APWearPoint>> all = calculator.series();
    if (!all.isEmpty())
        report.points = all.last();
    report.forecast = forecast(report.points, thresholdPercent);
    return report;
}
