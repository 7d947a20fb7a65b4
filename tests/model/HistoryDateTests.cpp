// Runs with TZ=Europe/Berlin: clocks go forward on 31 March 2024 and back on
// 27 October 2024.
#include "APDateEnumerator.h"
#include "APDateRange.h"
#include "MWDateUtilities.h"
#include "PLClock.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Built without a zone argument, so the value is local wall time under the Berlin setting above.
QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Pins PLClock so the range functions see a chosen instant; TearDown clears the pin so later tests
// get the live clock back.
class HistoryDates : public ::testing::Test
{
protected:
    // setFixedNow takes fractional seconds since the epoch, hence the division of milliseconds.
    void setNow(const QDateTime &now) { PLClock::setFixedNow(double(now.toMSecsSinceEpoch()) / 1000.0); }
    void TearDown() override { PLClock::setFixedNow(std::nullopt); }
};

TEST_F(HistoryDates, PageRangesOnOrdinaryDays)
{
    // Each row gives the page function, the page offset, and the first and last second the page
    // must cover.
    struct Case
    {
        const char *name;
        QDateTime now;
        APDateRange (*make)(int);
        int offset;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {"day 0", local(2024, 6, 12, 15, 30), APDateRange::dateRangeForDayWithOffset, 0, local(2024, 6, 12),
            local(2024, 6, 12, 23, 59, 59)},
        {"day 1", local(2024, 6, 12, 15, 30), APDateRange::dateRangeForDayWithOffset, 1, local(2024, 6, 11),
            local(2024, 6, 11, 23, 59, 59)},
        {"week 0", local(2024, 6, 12, 15, 30), APDateRange::dateRangeForWeekWithOffset, 0, local(2024, 6, 5),
            local(2024, 6, 12, 23, 59, 59)},
        {"week 1", local(2024, 6, 12, 15, 30), APDateRange::dateRangeForWeekWithOffset, 1, local(2024, 5, 28),
            local(2024, 6, 4, 23, 59, 59)},
        {"month 1 on 15 March", local(2024, 3, 15, 12), APDateRange::dateRangeForMonthWithOffset, 1,
            local(2024, 2, 1), local(2024, 2, 29, 23, 59, 59)},
        {"month 1 on 31 March is February", local(2024, 3, 31, 12), APDateRange::dateRangeForMonthWithOffset,
            1, local(2024, 2, 1), local(2024, 2, 29, 23, 59, 59)},
        {"year 0", local(2023, 7, 1, 12), APDateRange::dateRangeForYearWithOffset, 0, local(2023, 1, 1),
            local(2023, 12, 31, 23, 59, 59)},
        {"year 1 on 31 Dec of a leap year", local(2024, 12, 31, 12), APDateRange::dateRangeForYearWithOffset,
            1, local(2023, 1, 1), local(2023, 12, 31, 23, 59, 59)},
    };
    // SCOPED_TRACE puts the row name into any failure, since all rows share one loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNow(c.now);
        const APDateRange range = c.make(c.offset);
        // Streaming the ISO text prints the actual value when the comparison fails.
        EXPECT_EQ(range.startDate(), c.start) << qPrintable(range.startDate().toString(Qt::ISODate));
        EXPECT_EQ(range.endDate(), c.end) << qPrintable(range.endDate().toString(Qt::ISODate));
    }
}

// Month and year pages step back by calendar months and years, from any
// day: every month is reached once, none is shown twice, and consecutive
// pages meet without a gap. Week pages are eight days that meet the same way.
TEST_F(HistoryDates, ConsecutivePagesMeetWithoutGapOrRepeat)
{
    // starts holds the expected midnight start of pages 0, 1, 2 and so on, newest first.
    struct Case
    {
        const char *name;
        QDateTime now;
        APDateRange (*make)(int);
        QList<QDate> starts; // pages 0, 1, 2, …
    } cases[] = {
        {"months from 31 March", local(2024, 3, 31, 12), APDateRange::dateRangeForMonthWithOffset,
            {QDate(2024, 3, 1), QDate(2024, 2, 1), QDate(2024, 1, 1), QDate(2023, 12, 1), QDate(2023, 11, 1),
                QDate(2023, 10, 1), QDate(2023, 9, 1)}},
        {"months from 31 May", local(2025, 5, 31, 23, 30), APDateRange::dateRangeForMonthWithOffset,
            {QDate(2025, 5, 1), QDate(2025, 4, 1), QDate(2025, 3, 1), QDate(2025, 2, 1)}},
        {"months from 1 March", local(2025, 3, 1, 0, 15), APDateRange::dateRangeForMonthWithOffset,
            {QDate(2025, 3, 1), QDate(2025, 2, 1), QDate(2025, 1, 1)}},
        {"years from 31 December of a leap year", local(2028, 12, 31, 18),
            APDateRange::dateRangeForYearWithOffset,
            {QDate(2028, 1, 1), QDate(2027, 1, 1), QDate(2026, 1, 1)}},
        {"years from 29 February", local(2028, 2, 29, 9), APDateRange::dateRangeForYearWithOffset,
            {QDate(2028, 1, 1), QDate(2027, 1, 1), QDate(2026, 1, 1), QDate(2025, 1, 1), QDate(2024, 1, 1)}},
        {"weeks of eight days", local(2024, 3, 31, 12), APDateRange::dateRangeForWeekWithOffset,
            {QDate(2024, 3, 24), QDate(2024, 3, 16), QDate(2024, 3, 8), QDate(2024, 2, 29)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNow(c.now);
        for (int page = 0; page < int(c.starts.size()); ++page) {
            SCOPED_TRACE(page);
            const APDateRange range = c.make(page);
            EXPECT_EQ(range.startDate(), QDateTime(c.starts[page], QTime(0, 0)));
            if (page > 0) {
                // Ends fall on 23:59:59, so one second later must be exactly the next newer page's
                // start. For weeks, page 1 ends 23 March 23:59:59 and page 0 starts 24 March
                // 00:00, eight days after 16 March.
                EXPECT_EQ(range.endDate().addSecs(1), c.make(page - 1).startDate());
            }
        }
    }
}

// A day of 25 or 23 hours is still one whole day: the end never lands
// before the start, and the day before is never skipped.
TEST_F(HistoryDates, DaylightSavingDaysAreWholeDays)
{
    // seconds is real elapsed time: 27 October runs 00:00 summer time to 23:59:59 winter time, 25
    // h less one second.
    struct Case
    {
        const char *name;
        QDateTime now;
        int offset;
        QDate day;
        // The "day after" rows rule out stepping back a fixed 86400 s. From 1 April 00:30 that
        // would reach 30 March 23:30, since 31 March has only 23 hours.
        qint64 seconds; // from start to end
    } cases[] = {
        {"clocks go back, page 0", local(2024, 10, 27, 15), 0, QDate(2024, 10, 27), 25 * 3600 - 1},
        {"clocks go back, seen from the day after just past midnight", local(2024, 10, 28, 0, 30), 1,
            QDate(2024, 10, 27), 25 * 3600 - 1},
        {"clocks go forward, page 0", local(2024, 3, 31, 15), 0, QDate(2024, 3, 31), 23 * 3600 - 1},
        {"clocks go forward, seen from the day after just past midnight", local(2024, 4, 1, 0, 30), 1,
            QDate(2024, 3, 31), 23 * 3600 - 1},
        {"day after the change", local(2024, 10, 28, 23, 30), 0, QDate(2024, 10, 28), 24 * 3600 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setNow(c.now);
        const APDateRange range = APDateRange::dateRangeForDayWithOffset(c.offset);
        EXPECT_EQ(range.startDate(), QDateTime(c.day, QTime(0, 0)));
        EXPECT_EQ(range.endDate(), QDateTime(c.day, QTime(23, 59, 59)));
        // secsTo counts real seconds, so this checks the end sits on the same calendar day after
        // the clock change.
        EXPECT_EQ(range.startDate().secsTo(range.endDate()), c.seconds);
    }
}

// However far back a page lies, it lies in the past: page numbers whose days
// overflow stay at the oldest page.
TEST_F(HistoryDates, FarPagesNeverWrapIntoTheFuture)
{
    // One fixed instant for every row; only the page number varies.
    const QDateTime now = local(2024, 6, 12, 15, 30);
    setNow(now);
    struct Case
    {
        const char *name;
        APDateRange (*make)(int);
        int offset;
    } cases[] = {
        {"day", APDateRange::dateRangeForDayWithOffset, std::numeric_limits<int>::max()},
        {"week", APDateRange::dateRangeForWeekWithOffset, 300000000},
        {"month", APDateRange::dateRangeForMonthWithOffset, 80000000},
        {"year", APDateRange::dateRangeForYearWithOffset, 6000000},
        {"year, largest page", APDateRange::dateRangeForYearWithOffset, std::numeric_limits<int>::max()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const APDateRange range = c.make(c.offset);
        // ASSERT ends this row at once, so the ordering checks below only see a real date.
        ASSERT_TRUE(range.startDate().isValid());
        EXPECT_LT(range.startDate(), range.endDate());
        // An end before 1 January of year 1 shows the page stayed far in the past rather than
        // wrapping forward.
        EXPECT_LT(range.endDate(), local(1, 1, 1)) << qPrintable(range.endDate().toString(Qt::ISODate));
    }
}

TEST_F(HistoryDates, DateHelpers)
{
    // The day the clocks go back, so each helper is checked on a 25-hour day.
    const QDateTime fallBack = local(2024, 10, 27, 14, 5, 6);
    EXPECT_EQ(mw_normalizedToMidnight(fallBack), local(2024, 10, 27));
    EXPECT_EQ(mw_endOfDay(local(2024, 10, 27)), local(2024, 10, 27, 23, 59, 59));
    // Adds a calendar day; 24 hours from 27 October midnight would give 23:00 the same day.
    EXPECT_EQ(mw_dateByAddingDays(local(2024, 10, 27, 0, 0), 1), local(2024, 10, 28));
    EXPECT_EQ(mw_dateByRemovingDays(local(2024, 4, 1, 0, 30), 1), local(2024, 3, 31));
    // February 2024 has 29 days, so 30 days back from 1 March reach 31 January, and 10:00 drops to
    // midnight.
    EXPECT_EQ(mw_dateByRemovingDays(local(2024, 3, 1, 10), 30), local(2024, 1, 31));
    EXPECT_EQ(mw_beginningOfMonth(fallBack), local(2024, 10, 1));
    // Month and year ends come back as midnight of the last day, unlike mw_endOfDay's 23:59:59.
    EXPECT_EQ(mw_endOfMonth(local(2024, 2, 10)), local(2024, 2, 29));
    EXPECT_EQ(mw_endOfMonth(local(2023, 12, 31, 23)), local(2023, 12, 31));
    EXPECT_EQ(mw_beginningOfYear(fallBack), local(2024, 1, 1));
    // Month and year steps clamp to the last day of a shorter month and drop the time, as 31 March
    // less one month gives 29 February.
    EXPECT_EQ(mw_dateByAddingMonths(local(2024, 3, 31, 12), -1), local(2024, 2, 29));
    EXPECT_EQ(mw_dateByAddingMonths(local(2024, 1, 31, 12), 13), local(2025, 2, 28));
    EXPECT_EQ(mw_dateByAddingYears(local(2028, 2, 29, 12), -1), local(2027, 2, 28));
    EXPECT_EQ(mw_endOfYear(fallBack), local(2024, 12, 31));
    // An invalid date stays invalid.
    EXPECT_FALSE(mw_endOfDay(QDateTime()).isValid());
}

TEST_F(HistoryDates, EnumerationStepsFixedSecondsAndExcludesTheEnd)
{
    // Collects every date the callback receives and never sets the stop flag.
    auto collect = [](const QDateTime &start, const QDateTime &end, double interval) {
        QList<QDateTime> dates;
        APDateEnumerator::enumerateFromStartDate(
            start, end, interval, [&dates](const QDateTime &d, bool *) { dates << d; });
        return dates;
    };
    // Steps of 3600 s from midnight: the 25th would be next midnight, past the end, so 23:00 is
    // last.
    const QList<QDateTime> hours = collect(local(2024, 6, 12), local(2024, 6, 12, 23, 59, 59), 3600);
    ASSERT_EQ(hours.size(), 24);
    EXPECT_EQ(hours.first(), local(2024, 6, 12));
    EXPECT_EQ(hours.last(), local(2024, 6, 12, 23));
    // Eight daily steps, 5 to 12 June, as an eight-day week page has.
    EXPECT_EQ(collect(local(2024, 6, 5), local(2024, 6, 12, 23, 59, 59), 86400).size(), 8);
    // The day the clocks go back: 25 steps, two of them at 02:00.
    EXPECT_EQ(collect(local(2024, 10, 27), local(2024, 10, 27, 23, 59, 59), 3600).size(), 25);
    // The steps are fixed seconds, not wall hours, so the 23-hour day gives 23 calls.
    EXPECT_EQ(collect(local(2024, 3, 31), local(2024, 3, 31, 23, 59, 59), 3600).size(), 23);
    // The end is exclusive; an empty or reversed span and a bad step make no calls.
    EXPECT_EQ(collect(local(2024, 6, 12), local(2024, 6, 12, 2), 3600).size(), 2);
    EXPECT_TRUE(collect(local(2024, 6, 12), local(2024, 6, 12), 3600).isEmpty());
    EXPECT_TRUE(collect(local(2024, 6, 12, 1), local(2024, 6, 12), 3600).isEmpty());
    EXPECT_TRUE(collect(local(2024, 6, 12), local(2024, 6, 13), 0).isEmpty());

    // Setting *stop on the third call ends the walk, so calls stays at 3 of the 24 steps.
    int calls = 0;
    APDateEnumerator::enumerateWithDateRange(
        APDateRange(local(2024, 6, 12), local(2024, 6, 13)), 3600, [&calls](const QDateTime &, bool *stop) {
            if (++calls == 3)
                *stop = true;
        });
    EXPECT_EQ(calls, 3);
}

// ICU rules: a doubled quote gives a literal apostrophe, and EEE is the short weekday; 1 March
// 2024 was a Friday.
TEST_F(HistoryDates, LabelsUseIcuPatterns)
{
    const APDateRange week(local(2024, 3, 1), local(2024, 3, 8, 23, 59, 59));
    EXPECT_EQ(week.rangeStringWithFormat(QStringLiteral("MM/dd/yy")), QStringLiteral("03/01/24 - 03/08/24"));
    EXPECT_EQ(week.startDateStringWithFormat(QStringLiteral("EEE, MMM d, ''yy")),
        QStringLiteral("Fri, Mar 1, '24"));
    EXPECT_EQ(week.startDateStringWithFormat(QStringLiteral("MMM yyyy")), QStringLiteral("Mar 2024"));
    // A copied range must format from the same start date as the original.
    const APDateRange copy = week;
    EXPECT_EQ(copy.startDateStringWithFormat(QStringLiteral("yyyy")), QStringLiteral("2024"));
}

} // namespace
