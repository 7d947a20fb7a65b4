#pragma once

#include "APChartInterval.h"
#include "APChartItem.h"
#include "APDateRange.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What one page of the power history shows for each time segment: its date
// range, bucket size, bar titles, date range label and totals. The history
// window and `Ampora --history` both build their pages from here.
class APHistoryPage
{
public:
    enum Segment { Day = 0, Week = 1, Month = 2, Year = 3 };

    static constexpr std::array<Segment, 4> allSegments {Day, Week, Month, Year};

    // "day", "week", "month", "year".
    static std::optional<Segment> segmentNamed(const QString &name);
    static QString nameOfSegment(Segment segment);
    // All the names above, in that order.
    static QStringList segmentNames();

    static APDateRange dateRange(Segment segment, int page);
    // The calculator's bucket size: hours for a day, months for a year, days otherwise.
    static APChartInterval snapshotInterval(Segment segment);
    // The start of the bar that holds `date` (an item's date, which is
    // the moment of its first record): its local hour, day or month.
    static QDateTime barDate(Segment segment, const QDateTime &date);
    // ICU patterns.
    static QString barTitleFormat(Segment segment);
    static QString popoverTitleFormat(Segment segment);
    // "Sun, Oct 27, '24", "03/01/24 - 03/08/24", "Oct 2024", "2024"; "---" without a range.
    static QString dateRangeLabel(const std::optional<APDateRange> &range, std::optional<Segment> segment);

    // Seconds on battery, charging and fully charged over all items.
    static std::array<double, 3> totals(const QList<APChartItem> &items);
    // The three totals as duration texts ("3h 20m", "0s").
    static std::array<QString, 3> totalTexts(const QList<APChartItem> &items);
};
