#pragma once

#include <QDateTime>

// Calendar helpers on dates, in the default time zone and the user's
// calendar. All return new dates. Day arithmetic follows calendar days, so a
// day of 23 or 25 hours is still exactly one day.

// 00:00 of the date's calendar day.
QDateTime mw_normalizedToMidnight(const QDateTime &date);
// The start of the date's local hour: minutes and seconds zero on the
// local clock, whatever the zone's offset (+5:30, +5:45 and the like).
QDateTime mw_beginningOfHour(const QDateTime &date);
// Midnight of the calendar day `days` days later (earlier for negative).
QDateTime mw_dateByAddingDays(const QDateTime &date, int days);
QDateTime mw_dateByRemovingDays(const QDateTime &date, int days);
// Midnight of the same day `months` calendar months (or `years` years)
// later, earlier for negative; a day the target month lacks becomes its
// last (31 March less one month is the last day of February).
QDateTime mw_dateByAddingMonths(const QDateTime &date, int months);
QDateTime mw_dateByAddingYears(const QDateTime &date, int years);
// One second before the next day's midnight: 23:59:59 on every day,
// however long the day is.
QDateTime mw_endOfDay(const QDateTime &date);
// The first and the last day of the date's month and year, at 00:00.
QDateTime mw_beginningOfMonth(const QDateTime &date);
QDateTime mw_endOfMonth(const QDateTime &date);
QDateTime mw_beginningOfYear(const QDateTime &date);
QDateTime mw_endOfYear(const QDateTime &date);
