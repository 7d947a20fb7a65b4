/*
 * Maps each history segment (day, week, month or year) to its name, its page of dates, its bucket
 * size, the point a bar's date snaps to and the ICU patterns of its labels. It also sums the first
 * three values of a page's bars and writes them as times. Each mapping is a switch or choice on
 * the segment, with no shared state.
 */
#include "APHistoryPage.h"

#include "MWDateUtilities.h"
#include "MWTimeFormatter.h"

std::optional<APHistoryPage::Segment> APHistoryPage::segmentNamed(const QString &name)
{
    // Names are matched exactly against allSegments in turn, so an unknown or differently cased
    // name gives none.
    for (Segment segment : allSegments)
        if (name == nameOfSegment(segment))
            return segment;
    return std::nullopt;
}

QStringList APHistoryPage::segmentNames()
{
    QStringList names;
    for (Segment segment : allSegments)
        names << nameOfSegment(segment);
    return names;
}

QString APHistoryPage::nameOfSegment(Segment segment)
{
    switch (segment) {
    case Day:
        return QStringLiteral("day");
    case Week:
        return QStringLiteral("week");
    case Month:
        return QStringLiteral("month");
    case Year:
        return QStringLiteral("year");
    }
    return QString();
}

APDateRange APHistoryPage::dateRange(Segment segment, int page)
{
    switch (segment) {
    case Day:
        return APDateRange::dateRangeForDayWithOffset(page);
    case Week:
        return APDateRange::dateRangeForWeekWithOffset(page);
    case Month:
        return APDateRange::dateRangeForMonthWithOffset(page);
    case Year:
        return APDateRange::dateRangeForYearWithOffset(page);
    }
    return APDateRange();
}

APChartInterval APHistoryPage::snapshotInterval(Segment segment)
{
    // Day pages count by hour and year pages by month; week and month pages count by day.
    return segment == Day ? APChartIntervalHour : segment == Year ? APChartIntervalMonth : APChartIntervalDay;
}

// A bar's date snaps to the start of its bucket, matching snapshotInterval: 3:41 PM becomes 3:00
// PM on a day page and the first of the month on a year page.
QDateTime APHistoryPage::barDate(Segment segment, const QDateTime &date)
{
    switch (segment) {
    case Day:
        return mw_beginningOfHour(date);
    case Week:
    case Month:
        return mw_normalizedToMidnight(date);
    case Year:
        return mw_beginningOfMonth(date);
    }
    return date;
}

QString APHistoryPage::barTitleFormat(Segment segment)
{
    // On a day page "ha" writes a bar at 15:00 as "3PM".
    return segment == Day ? QStringLiteral("ha")
        : segment == Year ? QStringLiteral("MMM")
                          : QStringLiteral("MM/dd");
}

QString APHistoryPage::popoverTitleFormat(Segment segment)
{
    switch (segment) {
    case Day:
        return QStringLiteral("ha");
    case Year:
        return QStringLiteral("MMM yyyy");
    default:
        return QStringLiteral("MMM d, yyyy");
    }
}

QString APHistoryPage::dateRangeLabel(const std::optional<APDateRange> &range, std::optional<Segment> segment)
{
    // With either the range or the segment missing, the label is "---".
    if (!range || !segment)
        return QStringLiteral("---");
    switch (*segment) {
    case Day:
        return range->startDateStringWithFormat(QStringLiteral("EEE, MMM d, ''yy"));
    case Week:
        return range->rangeStringWithFormat(QStringLiteral("MM/dd/yy"));
    case Month:
        return range->startDateStringWithFormat(QStringLiteral("MMM yyyy"));
    case Year:
        return range->startDateStringWithFormat(QStringLiteral("yyyy"));
    }
    return QStringLiteral("---");
}

std::array<double, 3> APHistoryPage::totals(const QList<APChartItem> &items)
{
    // Only the first three values of each bar are summed. A bar with fewer adds nothing to the
    // rest, and an empty list gives three zeros.
    std::array<double, 3> sums {0, 0, 0};
    for (const APChartItem &item : items) {
        const QList<double> values = item.values();
        // Each value read in single precision, the sum kept in double: the
        // window's totals are worked out the same way.
        for (int j = 0; j < 3 && j < values.size(); ++j)
            sums[size_t(j)] += double(float(values.at(j)));
    }
    return sums;
}

std::array<QString, 3> APHistoryPage::totalTexts(const QList<APChartItem> &items)
{
    const MWTimeFormatter formatter;
    const std::array<double, 3> sums = totals(items);
    return {formatter.stringFromTimeInterval(sums[0]), formatter.stringFromTimeInterval(sums[1]),
        formatter.stringFromTimeInterval(sums[2])};
}
