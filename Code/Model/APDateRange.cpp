#include "APDateRange.h"

#include "APIcu.h"
#include "MWDateUtilities.h"
#include "PLClock.h"

#include <limits>

namespace {
// Days back to the page `offset` pages away. A page number so large that the
// days no longer fit stays at the oldest day they reach, instead of wrapping
// round into the future.
int daysBack(int offset, int daysPerPage)
{
    constexpr qint64 most = std::numeric_limits<int>::max();
    return int(qBound(-most, qint64(offset) * daysPerPage, most));
}

// Month and year pages go back no further than this, well inside what the
// calendar can reckon with; older pages stay at the oldest.
constexpr int kMostYearsBack = 5'000'000;
int pagesBack(int offset, int most)
{
    return qBound(-most, offset, most);
}
} // namespace

APDateRange::APDateRange() = default;

APDateRange::APDateRange(const QDateTime &startDate, const QDateTime &endDate)
    : m_startDate(startDate)
    , m_endDate(endDate)
{ }

// A copy makes its own formatter when it first formats.
APDateRange::APDateRange(const APDateRange &other)
    : m_startDate(other.m_startDate)
    , m_endDate(other.m_endDate)
{ }

APDateRange &APDateRange::operator=(const APDateRange &other)
{
    m_startDate = other.m_startDate;
    m_endDate = other.m_endDate;
    return *this;
}

APDateRange::~APDateRange() = default;

APDateRange APDateRange::dateRangeForDayWithOffset(int offset)
{
    const QDateTime day = mw_dateByRemovingDays(PLClock::now(), offset);
    return APDateRange(day, mw_endOfDay(day));
}

APDateRange APDateRange::dateRangeForWeekWithOffset(int offset)
{
    const QDateTime lastDay = mw_dateByRemovingDays(PLClock::now(), daysBack(offset, 8));
    return APDateRange(mw_dateByRemovingDays(lastDay, 7), mw_endOfDay(lastDay));
}

// Calendar months and years, not 30 or 365 days: every month and year has
// its page, and no page shows the same one twice.
APDateRange APDateRange::dateRangeForMonthWithOffset(int offset)
{
    const QDateTime day = mw_dateByAddingMonths(PLClock::now(), -pagesBack(offset, kMostYearsBack * 12));
    return APDateRange(mw_beginningOfMonth(day), mw_endOfDay(mw_endOfMonth(day)));
}

APDateRange APDateRange::dateRangeForYearWithOffset(int offset)
{
    const QDateTime day = mw_dateByAddingYears(PLClock::now(), -pagesBack(offset, kMostYearsBack));
    return APDateRange(mw_beginningOfYear(day), mw_endOfDay(mw_endOfYear(day)));
}

void APDateRange::makeDateFormatterIfNeeded(const QString &format) const
{
    if (!m_dateFormatter)
        m_dateFormatter = APIcu::makeFormatter(format);
    else
        m_dateFormatter->applyPattern(APIcu::toUnicode(format));
}

QString APDateRange::startDateStringWithFormat(const QString &format) const
{
    makeDateFormatterIfNeeded(format);
    return APIcu::format(*m_dateFormatter, m_startDate);
}

QString APDateRange::rangeStringWithFormat(const QString &format) const
{
    makeDateFormatterIfNeeded(format);
    return QStringLiteral("%1 - %2").arg(
        APIcu::format(*m_dateFormatter, m_startDate), APIcu::format(*m_dateFormatter, m_endDate));
}
