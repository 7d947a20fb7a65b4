#pragma once

#include <QDateTime>

// Calendar helpers on dates, in the default time zone and the user's
// calendar. All return new dates. Day arithmetic follows calendar days, so a
// day of 23 or 25 hours is still exactly one day.

// 00:00 of the date's calendar day.
QDateTime mw_normalizedToMidnight(const QDateTime &date);
// Midnight of the calendar day `days` days later (earlier for negative).
QDateTime mw_dateByAddingDays(const QDateTime &date, int days);
QDateTime mw_dateByRemovingDays(const QDateTime &date, int days);
// One second before the next day's midnight: 23:59:59 on every day,
// however long the day is.
QDateTime mw_endOfDay(const QDateTime &date);
// The first and the last day of the date's month and year, at 00:00.
QDateTime mw_beginningOfMonth(const QDateTime &date);
QDateTime mw_endOfMonth(const QDateTime &date);
QDateTime mw_beginningOfYear(const QDateTime &date);
QDateTime mw_endOfYear(const QDateTime &date);
