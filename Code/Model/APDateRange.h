#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// A start and an end date, both inclusive, with the page constructors of the
// power history (the offset counts pages back from the present) and label
// formatting in the default time zone.
class APDateRange
{
public:
    APDateRange();
    APDateRange(const QDateTime &startDate, const QDateTime &endDate);
    APDateRange(const APDateRange &other);
    APDateRange &operator=(const APDateRange &other);
    ~APDateRange();

    // One calendar day, 00:00:00 to 23:59:59.
    static APDateRange dateRangeForDayWithOffset(int offset);
    // Eight calendar days ending today; pages step back by eight days.
    static APDateRange dateRangeForWeekWithOffset(int offset);
    // The calendar month `offset` months before the current one.
    static APDateRange dateRangeForMonthWithOffset(int offset);
    // The calendar year `offset` years before the current one.
    static APDateRange dateRangeForYearWithOffset(int offset);

    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    QDateTime endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }

    // `format` is an ICU date pattern.
    QString startDateStringWithFormat(const QString &format) const;
    // "<start> - <end>", both in `format`.
    QString rangeStringWithFormat(const QString &format) const;

private:
    void makeDateFormatterIfNeeded(const QString &format) const;

    QDateTime m_startDate;
    QDateTime m_endDate;
    mutable std::unique_ptr<icu::SimpleDateFormat> m_dateFormatter;
};
