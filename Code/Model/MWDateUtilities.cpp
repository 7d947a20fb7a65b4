/*
 * Implements the calendar helpers with ICU. sharedCalendar() gives a per-thread calendar set to
 * the date in the current default zone. midnightOf() lets a lambda move that calendar, reads the
 * era, year, month and day, then clears every field and sets those four again, which yields local
 * midnight. Most helpers are midnightOf() with a different adjustment. An invalid date or an ICU
 * failure returns the input unchanged.
 */
#include "MWDateUtilities.h"

#include "APIcu.h"

namespace {

// One calendar per thread (the calculator works on its own thread); every
// use takes the default time zone afresh, so a zone change shows at once.
icu::Calendar *sharedCalendar(UDate date)
{
    // Built once per thread. If makeCalendar() yields null, every later call on that thread
    // returns null too.
    thread_local std::unique_ptr<icu::Calendar> calendar = APIcu::makeCalendar();
    if (!calendar)
        return nullptr;
    // adoptTimeZone() takes ownership of the newly created zone.
    calendar->adoptTimeZone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date, status);
    return U_SUCCESS(status) ? calendar.get() : nullptr;
}

// The date's era, year, month and day (after `adjust` has had its say) at
// 00:00.
template <typename Adjust> QDateTime midnightOf(const QDateTime &date, Adjust adjust)
{
    if (!date.isValid())
        return date;
    icu::Calendar *calendar = sharedCalendar(APIcu::toUDate(date));
    if (!calendar)
        return date;
    // One status runs through the adjustment, the reads and getTime(), so a failure anywhere
    // returns the original date.
    UErrorCode status = U_ZERO_ERROR;
    adjust(*calendar, status);
    // The era is carried over because in calendars whose year numbering restarts per era, year
    // alone does not name the day.
    const int32_t era = calendar->get(UCAL_ERA, status);
    const int32_t year = calendar->get(UCAL_YEAR, status);
    const int32_t month = calendar->get(UCAL_MONTH, status);
    const int32_t day = calendar->get(UCAL_DATE, status);
    // clear() zeroes the hour, minute and second fields, so getTime() below gives 00:00 of the
    // rebuilt day.
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, year);
    calendar->set(UCAL_MONTH, month);
    calendar->set(UCAL_DATE, day);
    const UDate midnight = calendar->getTime(status);
    return U_SUCCESS(status) ? APIcu::fromUDate(midnight) : date;
}

} // namespace

QDateTime mw_normalizedToMidnight(const QDateTime &date)
{
    return midnightOf(date, [](icu::Calendar &, UErrorCode &) {});
}

QDateTime mw_beginningOfHour(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    icu::Calendar *calendar = sharedCalendar(APIcu::toUDate(date));
    if (!calendar)
        return date;
    // Only the minute-and-below fields are cleared and the local hour field is kept, which gives
    // the local hour start under zones offset by half or quarter hours.
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate hour = calendar->getTime(status);
    return U_SUCCESS(status) ? APIcu::fromUDate(hour) : date;
}

QDateTime mw_dateByAddingDays(const QDateTime &date, int days)
{
    return midnightOf(
        date, [days](icu::Calendar &calendar, UErrorCode &status) { calendar.add(UCAL_DATE, days, status); });
}

QDateTime mw_dateByRemovingDays(const QDateTime &date, int days)
{
    return mw_dateByAddingDays(date, -days);
}

QDateTime mw_dateByAddingMonths(const QDateTime &date, int months)
{
    return midnightOf(date,
        [months](icu::Calendar &calendar, UErrorCode &status) { calendar.add(UCAL_MONTH, months, status); });
}

QDateTime mw_dateByAddingYears(const QDateTime &date, int years)
{
    return midnightOf(date,
        [years](icu::Calendar &calendar, UErrorCode &status) { calendar.add(UCAL_YEAR, years, status); });
}

QDateTime mw_endOfDay(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    // The next midnight less one second gives 23:59:59 even on a 23- or 25-hour day.
    return mw_dateByAddingDays(date, 1).addSecs(-1);
}

QDateTime mw_beginningOfMonth(const QDateTime &date)
{
    return midnightOf(date, [](icu::Calendar &calendar, UErrorCode &) { calendar.set(UCAL_DATE, 1); });
}

QDateTime mw_endOfMonth(const QDateTime &date)
{
    return midnightOf(date, [](icu::Calendar &calendar, UErrorCode &status) {
        // getActualMaximum() gives the month's real length, for example 28 or 29 in February.
        calendar.set(UCAL_DATE, calendar.getActualMaximum(UCAL_DATE, status));
    });
}

QDateTime mw_beginningOfYear(const QDateTime &date)
{
    return midnightOf(date, [](icu::Calendar &calendar, UErrorCode &) { calendar.set(UCAL_DAY_OF_YEAR, 1); });
}

QDateTime mw_endOfYear(const QDateTime &date)
{
    return midnightOf(date, [](icu::Calendar &calendar, UErrorCode &status) {
        // Gives 365 or 366 in the Gregorian calendar, as the calendar defines the year.
        calendar.set(UCAL_DAY_OF_YEAR, calendar.getActualMaximum(UCAL_DAY_OF_YEAR, status));
    });
}
