#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <unicode/smpdtfmt.h>

// How the print-and-exit commands write numbers, dates and durations for
// people: in the user's locale, one style for every figure.
class APCommandLineFormat
{
public:
    // "2,850" in English, "2.850" in German.
    static QString number(double value, int decimals);
    // "3 h 12 min", "2 d 4 h 0 min", "45 min", "< 1 min", "0 min".
    static QString duration(double seconds);

    // A formatter for an ICU skeleton ("yMMMEd", "jm", "yMMMM") in the
    // user's locale and time zone; falls back to the skeleton's letters
    // as a pattern when the locale has no better one.
    static std::unique_ptr<icu::SimpleDateFormat> dateFormatter(const QString &skeleton);
    static QString date(icu::SimpleDateFormat &formatter, const QDateTime &date);
    // "Mar 1 – 8, 2024": both ends in the user's form, what they share said once.
    static QString dateInterval(const QString &skeleton, const QDateTime &from, const QDateTime &to);
};
